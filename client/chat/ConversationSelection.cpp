#include "client/chat/ConversationSelection.h"

#include <QDateTime>
#include <QJsonObject>

namespace parlevo::chat {
namespace {

QDateTime activityOf(const QJsonObject& conversation) {
    for (const char16_t* key : {u"lastMessageAt", u"updatedAt"}) {
        const QDateTime at =
            QDateTime::fromString(conversation.value(QStringView(key)).toString(), Qt::ISODate);
        if (at.isValid())
            return at;
    }
    return {};
}

} // namespace

QString defaultConversationId(const QJsonArray& conversations, const QString& selectedId) {
    QString newestId;
    QDateTime newestAt;
    for (const QJsonValue& item : conversations) {
        const QJsonObject conversation = item.toObject();
        const QString id = conversation.value(u"id").toString();
        if (id.isEmpty())
            continue;
        if (!selectedId.isEmpty() && id == selectedId)
            return id;
        const QDateTime at = activityOf(conversation);
        // Undated conversations sort last; among equals the service's order holds.
        if (newestId.isEmpty() || (at.isValid() && (!newestAt.isValid() || at > newestAt))) {
            newestId = id;
            newestAt = at;
        }
    }
    return newestId;
}

} // namespace parlevo::chat
