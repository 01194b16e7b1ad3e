/*
 * Builds server and channel records from untyped JSON, rejecting a record that lacks a required
 * field and giving the other fields defaults.
 */
#include "client/chat/ServerRecords.h"

#include "client/core/JsonFields.h"

namespace parlevo::chat {

using core::optionalText;
using core::textList;

std::optional<Server> Server::fromJson(const QJsonValue& value) {
    // A value that is not an object becomes an empty one, so the id check below rejects it.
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
    // A negative count is stored as 0, as is a missing or non-numeric one.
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
    // The match is exact, so "Text" is rejected like an unknown type; past this check, anything
    // but "voice" is "text".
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
