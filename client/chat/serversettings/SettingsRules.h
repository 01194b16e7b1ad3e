#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace parlevo::core {
class Localizer;
} // namespace parlevo::core

namespace parlevo::chat {

// The longest server name and emoji name the editors take.
inline constexpr int kServerNameLimit = 100;
inline constexpr int kEmojiNameLimit = 32;

// What a chosen picture becomes: a server's icon or banner (PNG, JPEG or
// WebP) or a custom emoji (PNG, GIF or WebP).
enum class PictureUse { ServerMedia, Emoji };

bool acceptsPictureType(PictureUse use, const QString& mediaType);
// The file chooser's filters for the use.
QStringList pictureNameFilters(PictureUse use);

// An emoji is animated when its file is a GIF by type or by name (any case).
bool isAnimatedEmoji(const QString& fileName, const QString& mediaType);

// A file the user chose, as the upload routine sends it.
struct PickedFile {
    QString path;
    QString name;
    qint64 size = 0;
    QString mediaType;
    bool operator==(const PickedFile&) const = default;
};
// None for anything but a local file.
std::optional<PickedFile> pickedFile(const QUrl& url);

// How long an invite still lasts, whole minutes rounded up.
struct InviteLifetime {
    enum class Kind { Permanent, Expired, DaysHours, HoursMinutes, Minutes };
    Kind kind = Kind::Permanent;
    int days = 0;
    int hours = 0;
    int minutes = 0;
    bool operator==(const InviteLifetime&) const = default;
};
InviteLifetime inviteLifetime(const std::optional<QString>& expiresAt, const QDateTime& now);
QString inviteLifetimeText(const core::Localizer& localizer, const InviteLifetime& lifetime);
// "Uses: 3 / 10", "Uses: 3 / unlimited".
QString inviteUsesText(const core::Localizer& localizer, int used, std::optional<int> maxUses);

// The invites tab's access chip and the line under it, by the two invite
// permissions.
QString inviteAccessKey(bool mayCreate, bool mayManage);
QString inviteBodyKey(bool mayCreate, bool mayManage);

} // namespace parlevo::chat
