#include "client/voice/FrameChannel.h"

#include <fcntl.h>
#include <unistd.h>

namespace parlevo::voice {

FrameChannel::FrameChannel() {
    if (::pipe(m_wake) == 0) {
        for (int fd : m_wake) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
}

FrameChannel::~FrameChannel() {
    for (int fd : m_wake) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool FrameChannel::postToProcessor(ProcessMessage& message) {
    if (!m_toProcessor.push(message)) {
        return false;
    }
    const char byte = 1;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
    return true;
}

bool FrameChannel::postToCallback(CallbackMessage message) {
    return m_toCallback.push(message);
}

void FrameChannel::drainWake() {
    // A short read has emptied the pipe; a byte written after it wakes the
    // processor again, so there is no need to read on until it fails.
    char bytes[64];
    while (::read(m_wake[0], bytes, sizeof bytes) == sizeof bytes) {
    }
}

} // namespace parlevo::voice
