/*
 * Expands placeholders in a text in one left-to-right pass, copying the stretches between matches
 * unchanged. The text's key never alters the wording; it only decides, through a fixed table,
 * whether a parameter without a value becomes "0" or disappears. A new text with a numeric
 * parameter therefore needs a table entry if it should show a zero.
 */
#include "client/core/TemplateText.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace parlevo::core {
namespace {

// The templates whose numeric parameters read 0 when missing.
const QHash<QString, QStringList>& countLikeParameters() {
    // Built once on first use, then shared by all later calls. Parameter names are matched exactly
    // and must equal the name between the braces.
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("common.membersCount"), {QStringLiteral("count")}},
        {QStringLiteral("common.peopleCount"), {QStringLiteral("count")}},
        {QStringLiteral("app.updater.metaProgress"), {QStringLiteral("value")}},
        {QStringLiteral("settings.audio.inputGain"), {QStringLiteral("value")}},
        {QStringLiteral("settings.audio.outputGain"), {QStringLiteral("value")}},
        {QStringLiteral("settings.audio.roomEffectsVolume"), {QStringLiteral("value")}},
        {QStringLiteral("notifications.center.unreadCount"), {QStringLiteral("count")}},
        {QStringLiteral("chat.search.resultsCount"), {QStringLiteral("count")}},
        {QStringLiteral("chat.pins.count"), {QStringLiteral("count")}},
        {QStringLiteral("chat.attachmentCount"), {QStringLiteral("count")}},
        {QStringLiteral("chat.replyAttachments"), {QStringLiteral("count")}},
        {QStringLiteral("typing.many"), {QStringLiteral("count")}},
        {QStringLiteral("chat.reaction.count"), {QStringLiteral("count")}},
        {QStringLiteral("social.groupPicker.selectedCount"), {QStringLiteral("count")}},
        {QStringLiteral("social.friendsSidebar.subtitle"),
         {QStringLiteral("count"), QStringLiteral("onlineCount")}},
        {QStringLiteral("social.inbox.subtitle"),
         {QStringLiteral("count"), QStringLiteral("activeCount")}},
        {QStringLiteral("social.inbox.inVoiceCount"), {QStringLiteral("count")}},
        {QStringLiteral("serverSettings.bans.activeCount"), {QStringLiteral("count")}},
        {QStringLiteral("serverSettings.moderation.activeCount"), {QStringLiteral("count")}},
        {QStringLiteral("serverSettings.invites.lifetimeDaysHours"),
         {QStringLiteral("days"), QStringLiteral("hours")}},
        {QStringLiteral("serverSettings.invites.lifetimeHoursMinutes"),
         {QStringLiteral("hours"), QStringLiteral("minutes")}},
        {QStringLiteral("serverSettings.invites.lifetimeMinutes"), {QStringLiteral("minutes")}},
        {QStringLiteral("inviteModal.maxUses"), {QStringLiteral("count")}},
        {QStringLiteral("voice.view.participantsConnected"), {QStringLiteral("count")}},
        {QStringLiteral("voice.screenShareView.peopleChip"), {QStringLiteral("count")}},
        {QStringLiteral("social.requestsPanel.incomingCount"), {QStringLiteral("count")}},
        {QStringLiteral("social.requestsPanel.outgoingCount"), {QStringLiteral("count")}},
        {QStringLiteral("social.requestsPanel.sharedServerMembers"), {QStringLiteral("count")}},
        {QStringLiteral("social.conversationPanel.incomingCount"), {QStringLiteral("count")}},
        {QStringLiteral("social.conversationPanel.outgoingCount"), {QStringLiteral("count")}},
        {QStringLiteral("social.conversationPanel.sharedServerMembers"), {QStringLiteral("count")}},
        {QStringLiteral("social.friendsCenter.headerSubtitle"), {QStringLiteral("count")}},
        {QStringLiteral("social.conversationCenter.groupSubtitle"), {QStringLiteral("count")}},
    };
    return table;
}

} // namespace

// An unlisted key yields an empty list from value(), so the answer is false without a separate
// lookup check.
bool isCountLikeParameter(const QString& key, const QString& parameter) {
    return countLikeParameters().value(key).contains(parameter);
}

QString fillTemplate(const QString& key, const QString& text, const QVariantMap& parameters) {
    // Text without a brace comes back as it is, before the pattern is built or run.
    if (!text.contains(u'{'))
        return text;
    // At least one allowed character is required between the braces, so "{}" and "{a b}" do not
    // match and stay in the text literally. The pattern is static to avoid compiling it on each
    // call.
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QString result;
    // Marks where the text not yet copied begins. For the key "chat.pins.count", the text "Pins:
    // {count}!" and no parameters, the match spans 6 to 13: "Pins: " is copied, then "0", this
    // moves to 13, and the tail "!" completes "Pins: 0!".
    qsizetype from = 0;
    // Matching runs over the original text, not the result, so a value that itself contains
    // "{name}" is inserted as is and not expanded again.
    QRegularExpressionMatchIterator it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(from, match.capturedStart() - from);
        const QString name = match.captured(1);
        const auto value = parameters.constFind(name);
        // A null variant is treated like a missing parameter. A present empty string is not null,
        // so it inserts nothing, even where a missing one would give 0.
        if (value != parameters.cend() && !value->isNull())
            result += value->toString();
        else if (isCountLikeParameter(key, name))
            result += u'0';
        from = match.capturedEnd();
    }
    // Copies what follows the last match, or the whole text if nothing matched.
    result += QStringView(text).mid(from);
    return result;
}

} // namespace parlevo::core
