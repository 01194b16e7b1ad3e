/*
 * Works out how a message's reactions change when the user picks an emoji, and builds the texts
 * shown for them. The functions keep no state: reactionKeyText turns the choice into a group key,
 * reactionAdds looks that key up to tell an add from a removal, and withOwnReaction applies the
 * result to its own copy of the list. The pill and details labels both take their name from
 * reactionName, so they speak of a reaction alike.
 */
#include "client/chat/reactions/ReactionRules.h"

#include <algorithm>

namespace parlevo::chat {

const QStringList& pickerEmoji() {
    // The formatter does not settle on one layout for wide characters.
    // clang-format off
    static const QStringList emoji = QStringLiteral(
        "😀 😁 😂 🤣 😅 😊 😍 😘 😎 🤩 😏 🤔 😴 😭 😡 🥳 "
        "🎉 ✨ 🔥 💯 👍 👎 🙏 👏 💖 💙 💚 💜 🤍 💔 👀 🫡 "
        "🤝 ✅ ❌ ⚡ 🌈 ☕ 🍯 🎮 🧠 🚀 🫶 🤯 😬 😄 😷 🤖").split(u' ');
    // clang-format on
    return emoji;
}

// The custom id wins when both fields are set; with neither, the key is an empty string.
QString reactionKeyText(const core::ReactionKey& key) {
    return key.customEmojiId ? *key.customEmojiId : key.unicodeEmoji.value_or(QString());
}

bool reactionAdds(const QList<core::MessageReaction>& reactions, const QString& key) {
    const auto group =
        std::find_if(reactions.cbegin(), reactions.cend(),
                     [&key](const core::MessageReaction& r) { return r.key == key; });
    // A missing group counts as an add, since the user cannot have used it yet.
    return group == reactions.cend() || !group->reactedByCurrentUser;
}

QList<core::MessageReaction> withOwnReaction(QList<core::MessageReaction> reactions,
                                             const core::ReactionKey& key, bool add,
                                             const std::optional<core::CustomEmoji>& custom) {
    const QString keyText = reactionKeyText(key);
    auto group =
        std::find_if(reactions.begin(), reactions.end(),
                     [&keyText](const core::MessageReaction& r) { return r.key == keyText; });
    if (group == reactions.end()) {
        // Taking back a reaction whose group is not listed leaves the list as it was.
        if (!add)
            return reactions;
        core::MessageReaction created;
        created.key = keyText;
        created.kind = key.customEmojiId ? core::ReactionKind::Custom : core::ReactionKind::Unicode;
        created.unicodeEmoji = key.unicodeEmoji;
        created.customEmoji = custom;
        created.count = 1;
        created.reactedByCurrentUser = true;
        reactions.append(created);
        return reactions;
    }
    if (add) {
        // With a count of 3, the first add gives 4; a repeated add finds the flag set and stays at
        // 4.
        if (!group->reactedByCurrentUser)
            ++group->count;
        group->reactedByCurrentUser = true;
        return reactions;
    }
    group->count = std::max(0, group->count - 1);
    group->reactedByCurrentUser = false;
    // A count of 1 falls to 0 and the group goes. Erasing invalidates the iterator, so this comes
    // after the last write through it.
    if (group->count == 0)
        reactions.erase(group);
    return reactions;
}

QString reactionName(const core::MessageReaction& reaction) {
    if (reaction.customEmoji && !reaction.customEmoji->name.isEmpty())
        return reaction.customEmoji->name;
    if (reaction.unicodeEmoji && !reaction.unicodeEmoji->isEmpty())
        return *reaction.unicodeEmoji;
    return QStringLiteral("emoji");
}

QString reactionPillLabel(const core::MessageReaction& reaction) {
    // Both values go in through one arg call, so a custom emoji name that itself contains "%2" is
    // not filled in a second time.
    return QStringLiteral("%1 ile tepki verildi, %2 kişi")
        .arg(reactionName(reaction), QString::number(reaction.count));
}

QString reactionDetailsLabel(const core::MessageReaction& reaction) {
    return QStringLiteral("%1 tepkisini görüntüle").arg(reactionName(reaction));
}

QString reactionDetailsTitle() {
    return QStringLiteral("Kimler tepki verdi");
}

QString addReactionLabel() {
    return QStringLiteral("Tepki ekle");
}

QString reactionDialogTitleFallback() {
    return QStringLiteral("Tepki detayları");
}

QString reactionDialogSubtitle(std::optional<int> count) {
    return count ? QStringLiteral("%1 tepki").arg(*count) : QStringLiteral("Tepki listesi");
}

} // namespace parlevo::chat
