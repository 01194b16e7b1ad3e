#pragma once

#include "client/core/records/NotificationRecords.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {
class ApiCatalogue;
class HubClient;
} // namespace parlevo::core

namespace parlevo::chat {

class ConversationStore;
class MessageStore;
class NavigationStore;
class NotificationStore;
class ServerStore;
class ServerStructureLoader;
class Workspace;

// Where a notification points: a conversation, or a server's channel and
// message.
struct NotificationPlace {
    QString notificationId;
    // About a friendship: a request, or its acceptance.
    std::optional<QString> friendshipId;
    bool friendRequest = false;
    std::optional<QString> conversationId;
    std::optional<QString> serverId;
    std::optional<QString> channelId;
    std::optional<QString> messageId;
};

// Opens the place a notification points to: from the notification centre
// (which reads it), or from a clicked operating-system notification (which
// reads nothing and loads what the client does not know yet).
class NotificationNavigator : public QObject {
    Q_OBJECT

public:
    struct Services {
        core::ApiCatalogue& api;
        core::HubClient& hub;
        ServerStore& servers;
        NavigationStore& navigation;
        ConversationStore& conversations;
        MessageStore& messages;
        NotificationStore& notifications;
        ServerStructureLoader& structure;
        // Opening a server and a channel as the user would.
        Workspace& workspace;
    };

    explicit NotificationNavigator(Services services, QObject* parent = nullptr);

    // An entry of the centre: read at once, then its conversation, or its
    // channel in a server the user still has (at the message when it names
    // one). Always runs to its end.
    QCoro::Task<> openFromCenter(NotificationPlace place);
    // A clicked operating-system notification. Always runs to its end.
    QCoro::Task<> openTarget(NotificationPlace place);

private:
    QCoro::Task<bool> showConversation(QString conversationId);
    QCoro::Task<> openTargetInServer(NotificationPlace place);
    // A friendship's notification shows the friends overview: the requests
    // for a request, else the friends. False when the place is no
    // friendship's.
    bool showFriends(const NotificationPlace& place);
    void dropPendingJump();

    Services m_services;
};

} // namespace parlevo::chat
