/*
 * Zeroes the id while dropping the engine handle, so a repeated reset does nothing.
 */
#include "client/voice/livekit/OwnedHandle.h"

#include "client/voice/livekit/LiveKitClient.h"

namespace parlevo::voice {

void OwnedHandle::reset() {
    if (m_client && m_id != 0) {
        m_client->dropHandle(std::exchange(m_id, 0));
    }
}

} // namespace parlevo::voice
