#include "devservice/routes/Reactions.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/http/ApiExchange.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/People.h"
#include "devservice/routes/Timeline.h"
#include "devservice/store/MessageStore.h"

#include <algorithm>

namespace devservice::reactions {

namespace {

const QString emojiInvalid = QStringLiteral("messages.reaction_emoji_invalid");

[[noreturn]] void nameOne() {
    badRequest(timeline::invalid,
               QStringLiteral("Name one emoji to react with: a unicode emoji or a custom one."),
               QJsonObject{{"fields", QJsonArray{"unicodeEmoji", "customEmojiId"}}});
}

ReactionEmoji checkedUnicode(const QString& unicode) {
    const QString emoji = unicode.trimmed();
    const bool blank = std::any_of(emoji.cbegin(), emoji.cend(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control;
    });
    if (emoji.isEmpty() || emoji.size() > maxEmojiLength || blank)
        badRequest(timeline::invalid, QStringLiteral("Name one emoji to react with."),
                   QJsonObject{{"field", "unicodeEmoji"}});
    return ReactionEmoji::unicode(emoji);
}

ReactionEmoji checkedCustom(ServiceContext& ctx, const QString& id, const EmojiRule& rule) {
    const auto emoji = looksLikeId(id) ? ctx.emojis.byId(id) : std::nullopt;
    const bool usable =
        emoji && (rule.serverId.isEmpty() || emoji->serverId == rule.serverId) &&
        (rule.memberId.isEmpty() || ctx.servers.isMember(emoji->serverId, rule.memberId));
    if (!usable)
        badRequest(emojiInvalid, QStringLiteral("This custom emoji cannot be used here."),
                   QJsonObject{{"field", "customEmojiId"}});
    return ReactionEmoji::custom(emoji->id);
}

ReactionEmoji checked(ServiceContext& ctx, const std::optional<QString>& unicode,
                      const std::optional<QString>& custom, const EmojiRule& rule) {
    if (unicode.has_value() == custom.has_value())
        nameOne();
    return custom ? checkedCustom(ctx, *custom, rule) : checkedUnicode(*unicode);
}

// An empty query item names nothing, as an absent one.
std::optional<QString> queryItem(const ApiRequest& request, const QString& name) {
    const QString value = request.queryValue(name);
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

} // namespace

ReactionEmoji emojiFrom(ServiceContext& ctx, const ApiRequest& request, const EmojiRule& rule) {
    if (request.body.trimmed().isEmpty())
        return checked(ctx, queryItem(request, QStringLiteral("unicodeEmoji")),
                       queryItem(request, QStringLiteral("customEmojiId")), rule);
    const auto body = JsonBody::parse(request.body, timeline::invalid);
    return checked(ctx, body.optionalString("unicodeEmoji"), body.optionalString("customEmojiId"),
                   rule);
}

std::optional<ReactionEmoji> emojiFromQuery(ServiceContext& ctx, const ApiRequest& request,
                                            const EmojiRule& rule) {
    const auto unicode = queryItem(request, QStringLiteral("unicodeEmoji"));
    const auto custom = queryItem(request, QStringLiteral("customEmojiId"));
    if (!unicode && !custom)
        return std::nullopt;
    return checked(ctx, unicode, custom, rule);
}

QString label(ServiceContext& ctx, const ReactionEmoji& emoji) {
    if (!emoji.isCustom())
        return emoji.key;
    const auto custom = ctx.emojis.byId(emoji.customEmojiId);
    return custom ? QStringLiteral(":%1:").arg(custom->name) : QString();
}

void requireRoom(MessageStore& store, const MessageRecord& message, const ReactionEmoji& emoji) {
    const bool known = std::any_of(message.reactions.cbegin(), message.reactions.cend(),
                                   [&emoji](const auto& r) { return r.key == emoji.key; });
    if (!known && store.distinctReactions(message.id) >= maxDistinct)
        badRequest(QStringLiteral("messages.reaction_limit_exceeded"),
                   QStringLiteral("This message has as many different reactions as it can take."),
                   QJsonObject{{"max", maxDistinct}});
}

QJsonObject answer(MessageStore& store, const QString& messageId, const QString& readerId) {
    QJsonArray list;
    for (const auto& r : store.reactions(messageId, readerId))
        list.append(r.toJson());
    return {{"messageId", messageId}, {"reactions", list}};
}

QJsonObject details(ServiceContext& ctx, MessageStore& store, const QString& messageId,
                    const std::optional<ReactionEmoji>& emoji, const QString& readerId) {
    QJsonArray groups;
    for (const auto& [group, userIds] : store.reactors(messageId, emoji)) {
        QJsonArray users;
        for (const auto& id : userIds) {
            const auto user = ctx.users.byId(id);
            if (!user)
                continue;
            auto entry = people::card(*user);
            entry.insert("isCurrentUser", id == readerId);
            users.append(entry);
        }
        auto json = group.identity();
        json.insert("users", users);
        groups.append(json);
    }
    return {{"messageId", messageId}, {"reactions", groups}};
}

Views views(MessageStore& store, const QString& messageId) {
    const auto groups = store.reactors(messageId);
    Views out;
    QStringList readers;
    for (const auto& [group, userIds] : groups) {
        out.everyone.append(group.toJson());
        for (const auto& id : userIds) {
            if (!readers.contains(id))
                readers.append(id);
        }
    }
    for (const auto& reader : std::as_const(readers)) {
        QJsonArray own;
        for (auto [group, userIds] : groups) {
            group.byReader = userIds.contains(reader);
            own.append(group.toJson());
        }
        out.byReader.insert(reader, own);
    }
    return out;
}

} // namespace devservice::reactions
