/*
 * Gives an engine handle id a single owner: moving transfers it, and destruction or reset() drops
 * it through the client. An id of zero means nothing is held.
 */
#pragma once

#include <QtGlobal>

#include <utility>

namespace parlevo::voice {

class LiveKitClient;

// An engine object the client holds; dropping it releases it in the engine.
class OwnedHandle {
public:
    OwnedHandle() = default;
    OwnedHandle(LiveKitClient* client, quint64 id)
        : m_client(client)
        , m_id(id) {}
    OwnedHandle(OwnedHandle&& other) noexcept
        : m_client(other.m_client)
        , m_id(std::exchange(other.m_id, 0)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        // Without this check a self-move would drop the handle it is meant to keep.
        if (this != &other) {
            reset();
            m_client = other.m_client;
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ~OwnedHandle() { reset(); }

    quint64 id() const { return m_id; }
    explicit operator bool() const { return m_id != 0; }
    void reset();

private:
    LiveKitClient* m_client = nullptr;
    quint64 m_id = 0;
};

} // namespace parlevo::voice
