#pragma once

#include "client/core/api/ReactionKey.h"
#include "client/core/api/TimelineRequests.h"
#include "client/core/records/MessageRecords.h"
#include "client/core/records/ServerRecords.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace parlevo::core {
class ConversationApi;
class MessageApi;
class ServerApi;
class UserApi;
} // namespace parlevo::core

namespace parlevo::chat {

// The reaction requests of one kind of timeline, each naming the timeline
// (a channel or a conversation) first. Conversations offer neither removing
// another person's reaction nor clearing all of them: those stay empty.
struct ReactionEndpoints {
    using Change = std::function<QCoro::Task<core::ReactionsAnswer>(
        QString timelineId, QString messageId, core::ReactionKey key)>;
    using Details = std::function<QCoro::Task<QList<core::ReactionDetail>>(
        QString timelineId, QString messageId, core::ReactionKey key)>;
    using UserChange = std::function<QCoro::Task<core::ReactionsAnswer>(
        QString timelineId, QString messageId, QString userId, core::ReactionKey key)>;
    using Clear = std::function<QCoro::Task<>(QString timelineId, QString messageId)>;
    // The picker's custom emoji: a server's (the source is its id), or the
    // user's own usable ones (an empty source).
    using Emoji = std::function<QCoro::Task<QList<core::ServerEmoji>>(QString source)>;

    Change add;
    Change remove;
    Details details;
    UserChange removeUser;
    Clear clearAll;
    Emoji customEmoji;

    // `servers` may be null: the picker then lists no custom emoji.
    static ReactionEndpoints channels(core::MessageApi& messages, core::ServerApi* servers);
    static ReactionEndpoints conversations(core::ConversationApi& conversations,
                                           core::UserApi* users);
};

} // namespace parlevo::chat
