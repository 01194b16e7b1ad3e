#include "client/chat/serversettings/SettingsRules.h"

#include "client/chat/attachments/AttachmentRules.h"
#include "client/core/i18n/LocaleFormatter.h"
#include "client/core/i18n/Localizer.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace parlevo::chat {

namespace {

constexpr qint64 kMinuteMs = 60'000;
constexpr int kDayMinutes = 1440;

} // namespace

bool acceptsPictureType(PictureUse use, const QString& mediaType) {
    const QString type = mediaType.trimmed().toLower();
    if (type == u"image/png" || type == u"image/webp")
        return true;
    return use == PictureUse::ServerMedia ? type == u"image/jpeg" : type == u"image/gif";
}

QStringList pictureNameFilters(PictureUse use) {
    // Named by the types, which read the same in every language.
    return {use == PictureUse::ServerMedia
                ? QStringLiteral("PNG, JPEG, WebP (*.png *.jpg *.jpeg *.webp)")
                : QStringLiteral("PNG, GIF, WebP (*.png *.gif *.webp)")};
}

bool isAnimatedEmoji(const QString& fileName, const QString& mediaType) {
    return mediaType.trimmed().compare(u"image/gif", Qt::CaseInsensitive) == 0 ||
           fileName.trimmed().endsWith(u".gif", Qt::CaseInsensitive);
}

std::optional<PickedFile> pickedFile(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile())
        return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return PickedFile{info.absoluteFilePath(), info.fileName(), info.size(),
                      mediaTypeOf(info.fileName(), type.isDefault() ? QString() : type.name())};
}

InviteLifetime inviteLifetime(const std::optional<QString>& expiresAt, const QDateTime& now) {
    using Kind = InviteLifetime::Kind;
    if (!expiresAt)
        return {};
    const std::optional<QDateTime> end = core::parseDateValue(*expiresAt);
    // An end that cannot be read is not promised to anyone.
    if (!end || *end < now)
        return {Kind::Expired};
    const qint64 left = now.msecsTo(*end);
    const int minutes = static_cast<int>((left + kMinuteMs - 1) / kMinuteMs);
    const int days = minutes / kDayMinutes;
    const int hours = minutes % kDayMinutes / 60;
    if (days > 0)
        return {Kind::DaysHours, days, hours, 0};
    if (hours > 0)
        return {Kind::HoursMinutes, 0, hours, minutes % 60};
    return {Kind::Minutes, 0, 0, minutes % 60};
}

QString inviteLifetimeText(const core::Localizer& localizer, const InviteLifetime& lifetime) {
    using Kind = InviteLifetime::Kind;
    switch (lifetime.kind) {
    case Kind::Permanent:
        return localizer.translate(QStringLiteral("serverSettings.invites.lifetimeUnlimited"));
    case Kind::Expired:
        return localizer.translate(QStringLiteral("serverSettings.invites.lifetimeExpired"));
    case Kind::DaysHours:
        return localizer.translate(
            QStringLiteral("serverSettings.invites.lifetimeDaysHours"),
            {{QStringLiteral("days"), lifetime.days}, {QStringLiteral("hours"), lifetime.hours}});
    case Kind::HoursMinutes:
        return localizer.translate(QStringLiteral("serverSettings.invites.lifetimeHoursMinutes"),
                                   {{QStringLiteral("hours"), lifetime.hours},
                                    {QStringLiteral("minutes"), lifetime.minutes}});
    case Kind::Minutes:
        return localizer.translate(QStringLiteral("serverSettings.invites.lifetimeMinutes"),
                                   {{QStringLiteral("minutes"), lifetime.minutes}});
    }
    return {};
}

QString inviteUsesText(const core::Localizer& localizer, int used, std::optional<int> maxUses) {
    QVariantMap parameters{{QStringLiteral("used"), used}};
    if (maxUses)
        parameters.insert(QStringLiteral("max"), *maxUses);
    return localizer.translate(QStringLiteral("serverSettings.invites.uses"), parameters);
}

QString inviteAccessKey(bool mayCreate, bool mayManage) {
    if (mayCreate && mayManage)
        return QStringLiteral("serverSettings.invites.access.createManage");
    return mayCreate ? QStringLiteral("serverSettings.invites.access.createOnly")
                     : QStringLiteral("serverSettings.invites.access.manageOnly");
}

QString inviteBodyKey(bool mayCreate, bool mayManage) {
    if (!mayCreate)
        return QStringLiteral("serverSettings.invites.createNoPermission");
    return mayManage ? QStringLiteral("serverSettings.invites.createManageBody")
                     : QStringLiteral("serverSettings.invites.createOnlyBody");
}

} // namespace parlevo::chat
