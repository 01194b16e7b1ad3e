#pragma once

#include <QObject>

namespace parlevo::core {
class HubEventDispatcher;
class SessionStore;
} // namespace parlevo::core

namespace parlevo::chat {

class SocialStore;

// Applies the hub's people events to the social store: friends' presence
// and profiles at once, and any change of friendships, requests or blocks
// (also told by a friend notification) by reloading the overview in the
// background.
class SocialEventRouter : public QObject {
    Q_OBJECT

public:
    SocialEventRouter(core::HubEventDispatcher& events, core::SessionStore& session,
                      SocialStore& social, QObject* parent = nullptr);
};

} // namespace parlevo::chat
