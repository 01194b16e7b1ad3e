#pragma once

#include <QObject>

namespace parlevo::core {
class HubClient;
class HubEventDispatcher;
class SessionStore;
} // namespace parlevo::core

namespace parlevo::chat {

class ServerStore;

// Applies the hub's events about servers and their members to the server
// store: presence and profiles of members, the signed-in user's own mute,
// text mute and presence, timeouts, and servers the user lost.
class ServerEventRouter : public QObject {
    Q_OBJECT

public:
    ServerEventRouter(core::HubEventDispatcher& events, core::HubClient& hub,
                      core::SessionStore& session, ServerStore& servers, QObject* parent = nullptr);
};

} // namespace parlevo::chat
