/*
 * Converts the user record to and from JSON. Reading never fails: unusable input leaves a field at
 * its default, so an empty object yields a valid offline user. Writing emits all eight keys, and
 * reading that output back restores an equal record as long as the status is a known one.
 */
#include "client/core/SessionUser.h"

#include <QJsonValue>

namespace parlevo::core {

// The match is exact and case-sensitive, so "Online" is rejected.
bool isKnownStatus(const QString& status) {
    return status == u"online" || status == u"idle" || status == u"dnd" || status == u"offline";
}

SessionUser SessionUser::fromJson(const QJsonObject& object) {
    SessionUser user;
    user.id = object.value(u"id").toString();
    user.username = object.value(u"username").toString();
    user.displayName = object.value(u"displayName").toString();
    user.email = object.value(u"email").toString();
    // Only a string sets the avatar; null, a missing key or another type leaves the optional
    // empty. An empty string still counts as set.
    const QJsonValue avatar = object.value(u"avatarUrl");
    if (avatar.isString())
        user.avatarUrl = avatar.toString();
    // An unknown status, say "away", is dropped and the member's initial "offline" stays.
    const QString status = object.value(u"status").toString();
    if (isKnownStatus(status))
        user.status = status;
    user.isPlatformAdmin = object.value(u"isPlatformAdmin").toBool(false);
    user.allowDirectMessagesFromNonFriends =
        object.value(u"allowDirectMessagesFromNonFriends").toBool(true);
    return user;
}

QJsonObject SessionUser::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("email"), email},
        {QStringLiteral("avatarUrl"),
         avatarUrl ? QJsonValue(*avatarUrl) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("status"), status},
        {QStringLiteral("isPlatformAdmin"), isPlatformAdmin},
        {QStringLiteral("allowDirectMessagesFromNonFriends"), allowDirectMessagesFromNonFriends},
    };
}

} // namespace parlevo::core
