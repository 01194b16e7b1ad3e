#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::chat {

// A server the signed-in user belongs to, as the service lists it.
struct Server {
    QString id;
    QString name;
    QString ownerId;
    std::optional<QString> iconUrl;
    std::optional<QString> backgroundUrl;
    QString createdAt;
    int memberCount = 0;
    QStringList currentUserPermissions;

    // None unless the record has an id and a name.
    static std::optional<Server> fromJson(const QJsonValue& value);
    bool operator==(const Server&) const = default;
};

// One text or voice channel of a server.
struct Channel {
    enum class Type { Text, Voice };

    QString id;
    QString serverId;
    QString name;
    std::optional<QString> topic;
    Type type = Type::Text;
    std::optional<QString> categoryId;
    int position = 0;

    // None unless the record has an id, a server id and a known type.
    static std::optional<Channel> fromJson(const QJsonValue& value);
    bool isText() const { return type == Type::Text; }
    bool operator==(const Channel&) const = default;
};

// Well-formed entries of a JSON array, in order; anything else is skipped.
template <typename Record>
QList<Record> recordsFromJson(const QJsonValue& value) {
    QList<Record> records;
    const QJsonArray items = value.toArray();
    for (const QJsonValue& item : items) {
        if (std::optional<Record> record = Record::fromJson(item))
            records.append(std::move(*record));
    }
    return records;
}

} // namespace parlevo::chat
