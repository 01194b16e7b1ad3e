/*
 * Checks the emoji of a reaction request and shapes the JSON that tells clients about reactions.
 * Emoji from a body and from a query pass the same check, so both accept the same text. The
 * answers are built from what the store holds at the time of the call, so a handler that changes a
 * reaction must store it before asking for one.
 */
#include "devservice/routes/Reactions.h"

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

// Returns the trimmed emoji. A custom emoji is refused before the text is looked at, even when a
// valid unicode emoji came with it.
QString checkedEmoji(const QString& unicode, bool customGiven) {
    if (customGiven)
        badRequest(timeline::invalid, QStringLiteral("Custom emoji are not available here."),
                   QJsonObject{{"field", "customEmojiId"}});
    const QString emoji = unicode.trimmed();
    // Trimming leaves inner spaces, so "a b" is caught here. Joiners inside composed emoji are
    // format characters, not control ones, and pass.
    const bool blank = std::any_of(emoji.cbegin(), emoji.cend(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control;
    });
    if (emoji.isEmpty() || emoji.size() > maxEmojiLength || blank)
        badRequest(timeline::invalid, QStringLiteral("Name one emoji to react with."),
                   QJsonObject{{"field", "unicodeEmoji"}});
    return emoji;
}

QJsonObject group(const QString& emoji, int count, bool byReader) {
    return ReactionRecord{emoji, count, byReader}.toJson();
}

} // namespace

QString emojiFromBody(const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, timeline::invalid);
    // An explicit null counts as no custom emoji, so clients may send both fields every time.
    const QJsonValue custom = body.object().value("customEmojiId");
    return checkedEmoji(body.optionalString("unicodeEmoji").value_or(QString()),
                        !custom.isUndefined() && !custom.isNull());
}

QString emojiFromQuery(const ApiRequest& request) {
    const QString unicode = request.queryValue("unicodeEmoji");
    const bool custom = request.query.hasQueryItem(QStringLiteral("customEmojiId"));
    // Empty means no filter here, whereas a value of only spaces goes on to the check and is
    // refused.
    if (unicode.isEmpty() && !custom)
        return {};
    return checkedEmoji(unicode, custom);
}

void requireRoom(MessageStore& store, const MessageRecord& message, const QString& emoji) {
    // An emoji already on the message passes even at the limit: with 20 kinds present, joining one
    // of them works and a 21st kind is refused.
    const bool known = std::any_of(message.reactions.cbegin(), message.reactions.cend(),
                                   [&emoji](const auto& r) { return r.emoji == emoji; });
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
                    const QString& emoji, const QString& readerId) {
    QJsonArray groups;
    for (const auto& [key, userIds] : store.reactors(messageId, emoji)) {
        QJsonArray users;
        for (const auto& id : userIds) {
            const auto user = ctx.users.byId(id);
            // Accounts that no longer resolve are left out, so a group can list fewer users than
            // reacted, or none.
            if (!user)
                continue;
            auto entry = people::card(*user);
            entry.insert("isCurrentUser", id == readerId);
            users.append(entry);
        }
        groups.append(QJsonObject{{"key", key},
                                  {"kind", "unicode"},
                                  {"unicodeEmoji", key},
                                  {"customEmoji", QJsonValue(QJsonValue::Null)},
                                  {"users", users}});
    }
    return {{"messageId", messageId}, {"reactions", groups}};
}

// If u1 and u2 chose emoji A and u2 also chose B, everyone gets A 2 and B 1, both unmarked; u1
// gets the same counts with A marked, u2 with both marked.
Views views(MessageStore& store, const QString& messageId) {
    const auto groups = store.reactors(messageId, {});
    Views out;
    QStringList readers;
    for (const auto& [emoji, userIds] : groups) {
        out.everyone.append(group(emoji, int(userIds.size()), false));
        for (const auto& id : userIds) {
            if (!readers.contains(id))
                readers.append(id);
        }
    }
    for (const auto& reader : std::as_const(readers)) {
        QJsonArray own;
        // Walks all groups, not just the reader's own, so each view keeps the same order and
        // counts and differs only in the marks.
        for (const auto& [emoji, userIds] : groups)
            own.append(group(emoji, int(userIds.size()), userIds.contains(reader)));
        out.byReader.insert(reader, own);
    }
    return out;
}

} // namespace devservice::reactions
