#include "client/chat/notifications/NotificationTexts.h"

#include "client/core/i18n/Localizer.h"
#include "client/ui/DisplayText.h"

#include <QVariantMap>

namespace parlevo::chat {
namespace {

using Kind = core::NotificationKind;

QString trimmedOrEmpty(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

QString actorName(const core::NotificationEntry& entry, const core::Localizer& localizer) {
    const QString name = trimmedOrEmpty(entry.actorDisplayName);
    return name.isEmpty() ? localizer.translate(QStringLiteral("notifications.actor.someone"))
                          : name;
}

// The key is read as Latin-1, and the actor's name fills the "actor" parameter of the translated
// text. A missing or blank name becomes the translated "someone" text, so the parameter is not
// left empty.
QString withActor(const char* key, const core::NotificationEntry& entry,
                  const core::Localizer& localizer) {
    return localizer.translate(QString::fromLatin1(key),
                               {{QStringLiteral("actor"), actorName(entry, localizer)}});
}

// When nothing names the server; shown as it stands in every language.
const QString kUnknownServer = QStringLiteral("Bilinmeyen sunucu");

} // namespace

QString notificationKindKey(core::NotificationKind kind) {
    // There is no default label, so a compiler can warn when a new kind is not handled. System,
    // and a number outside the enum, fall through to the general key below.
    switch (kind) {
    case Kind::ChannelTag:
        return QStringLiteral("notifications.kind.tag");
    case Kind::Reply:
        return QStringLiteral("notifications.kind.reply");
    case Kind::Reaction:
        return QStringLiteral("notifications.kind.reaction");
    case Kind::FriendRequest:
    case Kind::FriendAccepted:
        return QStringLiteral("notifications.kind.friend");
    case Kind::Conversation:
        return QStringLiteral("notifications.kind.conversation");
    case Kind::ConversationVoicePing:
        return QStringLiteral("notifications.kind.call");
    case Kind::System:
        break;
    }
    return QStringLiteral("notifications.kind.default");
}

QString notificationHeadline(const core::NotificationEntry& entry,
                             const core::Localizer& localizer) {
    const QString title = entry.title.trimmed();
    // A title in the entry wins over every text made from its kind, and is shown untranslated.
    if (!title.isEmpty())
        return title;
    switch (entry.kind) {
    case Kind::ChannelTag:
        return withActor("notifications.headline.tag", entry, localizer);
    case Kind::Reply:
        return withActor("notifications.headline.reply", entry, localizer);
    case Kind::Reaction:
        return withActor("notifications.headline.reaction", entry, localizer);
    case Kind::FriendRequest:
        return withActor("notifications.headline.friendRequest", entry, localizer);
    case Kind::FriendAccepted:
        return withActor("notifications.headline.friendAccepted", entry, localizer);
    case Kind::Conversation:
    // Both kinds are headed by the conversation's name instead of the actor's; they differ just in
    // the text used when that name is missing or blank.
    case Kind::ConversationVoicePing: {
        const QString name = trimmedOrEmpty(entry.conversationName);
        if (!name.isEmpty())
            return name;
        return localizer.translate(
            entry.kind == Kind::Conversation
                ? QStringLiteral("notifications.headline.conversationDefault")
                : QStringLiteral("notifications.headline.callDefault"));
    }
    case Kind::System:
        break;
    }
    // The actor's name stands alone here, without a sentence around it. It is trimmed directly
    // rather than through actorName, because a missing name should lead to the default headline
    // and not to "someone".
    const QString actor = trimmedOrEmpty(entry.actorDisplayName);
    return actor.isEmpty() ? localizer.translate(QStringLiteral("notifications.headline.default"))
                           : actor;
}

QString notificationPreview(const core::NotificationEntry& entry,
                            const core::Localizer& localizer) {
    // The preview is the body.
    if (const QString text = entry.preview().trimmed(); !text.isEmpty())
        return text;
    return localizer.translate(entry.kind == Kind::ChannelTag
                                   ? QStringLiteral("notifications.preview.tag")
                                   : QStringLiteral("notifications.preview.default"));
}

QString notificationAvatarLetter(const core::NotificationEntry& entry, const QLocale& language) {
    // A blank actor name with the server " Studio" passes "Studio" to initialOf. The language goes
    // along because upper and lower case depend on it, as with the Turkish i.
    for (const std::optional<QString>& name :
         {entry.actorDisplayName, entry.serverName, entry.channelName}) {
        const QString trimmed = trimmedOrEmpty(name);
        if (!trimmed.isEmpty())
            return ui::initialOf(trimmed, language);
    }
    // The product's own name as the last resort.
    return QStringLiteral("P");
}

QString notificationContext(const core::NotificationEntry& entry,
                            const NotificationPlaces& places) {
    QString context;
    // A set name is used even when it is empty, because this tests presence and not content. The
    // lookup in places runs only when the entry names neither a conversation nor a server but has
    // a server id. The function is checked before the call, since calling an empty std::function
    // throws, and a store without texts passes empty places.
    if (entry.conversationName)
        context = *entry.conversationName;
    else if (entry.serverName)
        context = *entry.serverName;
    else if (const std::optional<QString> known = entry.serverId && places.serverName
                                                      ? places.serverName(*entry.serverId)
                                                      : std::nullopt)
        context = *known;
    else
        context = kUnknownServer;

    std::optional<QString> channel = entry.channelName;
    // The entry's own channel name comes first; the lookup needs both ids. Server "Studio" and
    // channel "general" give "Studio • #general". Without a channel name the first part stands
    // alone.
    if (!channel && entry.serverId && entry.channelId && places.channelName)
        channel = places.channelName(*entry.serverId, *entry.channelId);
    if (channel)
        context += QStringLiteral(" • #") + *channel;
    return context;
}

} // namespace parlevo::chat
