#include "client/chat/ServerRecords.h"

#include <QJsonArray>

namespace parlevo::chat {
namespace {

std::optional<QString> optionalText(const QJsonObject& object, QStringView key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QStringList textList(const QJsonValue& value) {
    QStringList texts;
    const QJsonArray items = value.toArray();
    for (const QJsonValue& item : items) {
        if (item.isString())
            texts.append(item.toString());
    }
    return texts;
}

} // namespace

std::optional<Server> Server::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    Server server;
    server.id = object.value(u"id").toString();
    server.name = object.value(u"name").toString();
    if (server.id.isEmpty() || server.name.isEmpty())
        return std::nullopt;
    server.ownerId = object.value(u"ownerId").toString();
    server.iconUrl = optionalText(object, u"iconUrl");
    server.backgroundUrl = optionalText(object, u"backgroundUrl");
    server.createdAt = object.value(u"createdAt").toString();
    server.memberCount = std::max(0, object.value(u"memberCount").toInt());
    server.currentUserPermissions = textList(object.value(u"currentUserPermissions"));
    return server;
}

std::optional<Channel> Channel::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    Channel channel;
    channel.id = object.value(u"id").toString();
    channel.serverId = object.value(u"serverId").toString();
    const QString type = object.value(u"type").toString();
    if (channel.id.isEmpty() || channel.serverId.isEmpty() || (type != u"text" && type != u"voice"))
        return std::nullopt;
    channel.type = type == u"voice" ? Type::Voice : Type::Text;
    channel.name = object.value(u"name").toString();
    channel.topic = optionalText(object, u"topic");
    channel.categoryId = optionalText(object, u"categoryId");
    channel.position = object.value(u"position").toInt();
    return channel;
}

} // namespace parlevo::chat
