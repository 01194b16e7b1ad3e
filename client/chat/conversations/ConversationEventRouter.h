#pragma once

#include <QObject>

namespace parlevo::core {
class HubEventDispatcher;
class Localizer;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class ConversationStore;

// Applies the hub's conversation events to the conversation list: a
// conversation announced as changed (or named by a friendship) is read
// again in the background, and a call in another conversation is told with
// a toast. Unread marks come from the notifications.
class ConversationEventRouter : public QObject {
    Q_OBJECT

public:
    struct Services {
        core::HubEventDispatcher& events;
        core::SessionStore& session;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ConversationStore& conversations;
    };

    explicit ConversationEventRouter(Services services, QObject* parent = nullptr);
};

} // namespace parlevo::chat
