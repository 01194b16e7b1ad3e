#pragma once

#include "client/core/records/NotificationRecords.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace parlevo::core {
class HubEventDispatcher;
class NotificationApi;
} // namespace parlevo::core

namespace parlevo::chat {

class NotificationStore;

// What becomes of a notification that arrives live.
enum class NotificationArrival {
    // The user's own doing.
    Ignored,
    // About the channel the user is looking at: read at once.
    ReadInChannel,
    // About the conversation the user is looking at: read at once, with the
    // rest of that conversation's.
    ReadInConversation,
    // Kept, counted and shown.
    Added,
};

NotificationArrival notificationArrival(const core::NotificationEntry& entry, const QString& userId,
                                        const std::optional<QString>& activeChannelId,
                                        const std::optional<QString>& activeConversationId);

// Applies the hub's notification events to the store: new ones are read at
// once where the user is looking, else kept and announced; the service's
// counts replace the local ones.
class NotificationEventRouter : public QObject {
    Q_OBJECT

public:
    struct Services {
        core::HubEventDispatcher& events;
        core::NotificationApi& api;
        NotificationStore& store;
        std::function<QString()> userId;
        std::function<std::optional<QString>()> activeChannelId;
        std::function<std::optional<QString>()> activeConversationId;
    };

    explicit NotificationEventRouter(Services services, QObject* parent = nullptr);

signals:
    // A notification kept for the user, for the desktop notification.
    void arrived(const core::NotificationEntry& entry);

private:
    void onCreated(const core::NotificationEntry& entry);

    Services m_services;
};

} // namespace parlevo::chat
