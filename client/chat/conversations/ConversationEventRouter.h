#pragma once

#include <QObject>

namespace parlevo::core {
class HubEventDispatcher;
class Localizer;
class NotificationApi;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class ConversationStore;

// Applies the hub's conversation events to the conversation list: a
// conversation announced as changed (or named by a friendship) is read
// again in the background, a call in another conversation is told with a
// toast, and conversation notifications raise its unread mark unless the
// user is looking at it, in which case they are read at once.
class ConversationEventRouter : public QObject {
    Q_OBJECT

public:
    struct Services {
        core::HubEventDispatcher& events;
        core::SessionStore& session;
        core::NotificationApi& notifications;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ConversationStore& conversations;
    };

    explicit ConversationEventRouter(Services services, QObject* parent = nullptr);
};

} // namespace parlevo::chat
