/*
 * Turns a click on a reaction pill or a choice in the picker into an add or remove request and
 * puts the outcome into the timeline store. The pill and picker paths meet in toggle(), which
 * picks the direction from the loaded message, marks the pill busy, awaits the answer and hands it
 * to applyOwnChange(). Store signals for the shown timeline go on to the details dialog, which
 * reads messages, rights and requests back through this object. A toggle does nothing until
 * setTimeline() has given a timeline and setRights() the right to react.
 */
#include "client/chat/reactions/ReactionController.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/reactions/CustomEmojiModel.h"
#include "client/chat/reactions/ReactionDetails.h"
#include "client/chat/reactions/ReactionRules.h"
#include "client/chat/timeline/TimelineStore.h"
#include "client/core/ToastStore.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"

#include <QPointer>

namespace parlevo::chat {

namespace {

// A tray entry (the timeline's `reactions` role) as the rules read it.
core::MessageReaction fromEntry(const QVariantMap& entry) {
    core::MessageReaction reaction;
    reaction.key = entry.value(QStringLiteral("key")).toString();
    reaction.count = entry.value(QStringLiteral("count")).toInt();
    // The `custom` flag decides first: with it set, the `emoji` value is not read. Without it, an
    // empty `emoji` leaves unicodeEmoji unset, so code that reads it with a fallback gets the key
    // instead.
    if (entry.value(QStringLiteral("custom")).toBool()) {
        reaction.kind = core::ReactionKind::Custom;
        reaction.customEmoji =
            core::CustomEmoji{entry.value(QStringLiteral("emojiId")).toString(),
                              entry.value(QStringLiteral("emojiName")).toString(),
                              entry.value(QStringLiteral("imageUrl")).toString()};
    } else if (const QString emoji = entry.value(QStringLiteral("emoji")).toString();
               !emoji.isEmpty()) {
        reaction.unicodeEmoji = emoji;
    }
    return reaction;
}

// Awaits the change and drops its bool, for the QML calls that have nobody to give the result to.
QCoro::Task<> quietly(QCoro::Task<bool> request) {
    co_await std::move(request);
}

} // namespace

// The group's key steps in when a custom group has no emoji record or one with an empty id, and
// when a unicode group has no character set. A custom group with key "k1" and no record thus gives
// custom("k1").
core::ReactionKey reactionKeyOf(const core::MessageReaction& group) {
    if (group.kind == core::ReactionKind::Custom)
        return core::ReactionKey::custom(group.customEmoji && !group.customEmoji->id.isEmpty()
                                             ? group.customEmoji->id
                                             : group.key);
    return core::ReactionKey::unicode(group.unicodeEmoji.value_or(group.key));
}

// The emoji model is built from m_endpoints and not from the parameter, which has been moved from
// by then. This relies on m_endpoints being declared before m_customEmoji in the class, since
// members are initialised in that order.
ReactionController::ReactionController(ReactionEndpoints endpoints, Services services,
                                       QObject* parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_services(services)
    , m_customEmoji(std::make_unique<CustomEmojiModel>(m_endpoints.customEmoji))
    , m_details(std::make_unique<ReactionDetails>(*this)) {
    connect(&m_services.timelines, &TimelineStore::messagesChanged, this,
            [this](const QString& timelineId, int, int, MessageFields fields) {
                // With no timeline set, the optional compares unequal to any id, so nothing is
                // passed on.
                if (timelineId == m_timelineId && (fields & MessageField::Reactions))
                    m_details->timelineChanged();
            });
    // A page load or a deletion may take the message away.
    connect(&m_services.timelines, &TimelineStore::replaced, this,
            [this](const QString& timelineId) {
                if (timelineId == m_timelineId)
                    m_details->timelineChanged();
            });
    connect(&m_services.timelines, &TimelineStore::removed, this,
            [this](const QString& timelineId) {
                if (timelineId == m_timelineId)
                    m_details->timelineChanged();
            });
}

// Defined here, where CustomEmojiModel and ReactionDetails are complete types; the header only
// declares them, and unique_ptr needs the full type to delete its object.
ReactionController::~ReactionController() = default;

void ReactionController::setTimeline(const std::optional<QString>& timelineId,
                                     const std::optional<QString>& emojiSource) {
    // Comes before the early return, because the emoji source can change while the timeline stays
    // the same.
    m_customEmoji->setSource(emojiSource);
    if (timelineId == m_timelineId)
        return;
    m_timelineId = timelineId;
    m_details->close();
    // Pill ids carry no timeline id, so they are dropped together with the old timeline. A request
    // still running then finds its pill already gone in setBusy() and emits nothing.
    if (!m_busy.isEmpty()) {
        m_busy.clear();
        emit busyChanged();
    }
}

void ReactionController::setRights(bool canReact, bool canManage) {
    if (canReact == m_canReact && canManage == m_canManage)
        return;
    m_canReact = canReact;
    m_canManage = canManage;
    emit rightsChanged();
    // Removable rows and the clear-all button depend on canManage, so an open dialog has to
    // refresh too.
    m_details->timelineChanged();
}

const QStringList& ReactionController::pickerEmojiList() const {
    return pickerEmoji();
}

QString ReactionController::addLabel() const {
    return addReactionLabel();
}

QString ReactionController::detailsButtonTitle() const {
    return reactionDetailsTitle();
}

// Message "m1" and key "k" give "m1/k". toggle() builds its busy ids through this method as well,
// so the format can be changed in one place.
QString ReactionController::pillId(const QString& messageId, const QString& key) const {
    return messageId + u'/' + key;
}

QString ReactionController::pillLabel(const QVariantMap& reaction) const {
    return reactionPillLabel(fromEntry(reaction));
}

QString ReactionController::detailsButtonLabel(const QVariantMap& reaction) const {
    return reactionDetailsLabel(fromEntry(reaction));
}

void ReactionController::setBusy(const QString& pill, bool busy) {
    // Leaving early when the pill is already in the wanted state keeps the list free of duplicates
    // and the signal free of repeats.
    if (busy == m_busy.contains(pill))
        return;
    if (busy)
        m_busy.append(pill);
    else
        m_busy.removeAll(pill);
    emit busyChanged();
}

// The result points into the message record that the store handed out, so use it at once and do
// not keep it across a co_await or a change to the store.
const core::MessageReaction* ReactionController::group(const QString& messageId,
                                                       const QString& key) const {
    const core::Message* message =
        m_timelineId ? m_services.timelines.message(*m_timelineId, messageId) : nullptr;
    if (!message)
        return nullptr;
    for (const core::MessageReaction& reaction : message->reactions) {
        if (reaction.key == key)
            return &reaction;
    }
    return nullptr;
}

void ReactionController::togglePill(const QString& messageId, const QString& key) {
    const core::MessageReaction* pill = group(messageId, key);
    if (!pill)
        return;
    // toggle() takes its arguments by value, so the key and the emoji record are copied out of the
    // group before the coroutine can suspend.
    core::fireAndForget(quietly(toggle(messageId, reactionKeyOf(*pill), pill->customEmoji)), lcChat,
                        "[app] changing a reaction");
}

void ReactionController::pickUnicode(const QString& messageId, const QString& emoji) {
    core::fireAndForget(quietly(toggle(messageId, core::ReactionKey::unicode(emoji))), lcChat,
                        "[app] reacting from the picker");
}

// The emoji's record goes along so that applyOwnChange() can use it when the answer brings no
// list.
void ReactionController::pickCustom(const QString& messageId, const QString& emojiId) {
    core::fireAndForget(quietly(toggle(messageId, core::ReactionKey::custom(emojiId),
                                       m_customEmoji->emoji(emojiId))),
                        lcChat, "[app] reacting from the picker");
}

QCoro::Task<bool> ReactionController::toggle(QString messageId, core::ReactionKey key,
                                             std::optional<core::CustomEmoji> custom) {
    if (!m_timelineId || !m_canReact)
        co_return false;
    // A copy, because setTimeline() may replace m_timelineId during the await; the answer still
    // goes to the timeline the request was made for.
    const QString timelineId = *m_timelineId;
    const core::Message* message = m_services.timelines.message(timelineId, messageId);
    const QString keyText = reactionKeyText(key);
    const QString pill = pillId(messageId, keyText);
    // The busy check keeps a double click from sending a second request whose direction would be
    // worked out from the list as it was before the first.
    if (!message || message->isDeleted || keyText.isEmpty() || m_busy.contains(pill))
        co_return false;
    const bool add = reactionAdds(message->reactions, keyText);
    const QPointer<ReactionController> self(this);
    const RequestFeedback feedback{m_services.toasts, m_services.localizer, "changing a reaction",
                                   QStringLiteral("chat.reactionApplyFailed")};
    // A QCoro task starts running when it is called, so the pill is marked busy before the request
    // is made.
    setBusy(pill, true);
    const ReactionEndpoints::Change& change = add ? m_endpoints.add : m_endpoints.remove;
    QCoro::Task<std::optional<core::ReactionsAnswer>> request =
        awaitAnswer(change(timelineId, messageId, key), feedback);
    const std::optional<core::ReactionsAnswer> answer = co_await std::move(request);
    // The controller may have been destroyed during the await. No member may be touched then, so
    // only the result is reported.
    if (!self)
        co_return answer.has_value();
    setBusy(pill, false);
    // There are two levels here: an empty outer optional means that the request failed, while a
    // filled one around an empty ReactionsAnswer means that it succeeded without a list.
    if (!answer)
        co_return false;
    applyOwnChange(timelineId, messageId, key, add, *answer, custom);
    co_return true;
}

void ReactionController::applyOwnChange(const QString& timelineId, const QString& messageId,
                                        const core::ReactionKey& key, bool add,
                                        const core::ReactionsAnswer& answer,
                                        const std::optional<core::CustomEmoji>& custom) {
    if (answer) {
        m_services.timelines.setReactions(timelineId, messageId, *answer);
        return;
    }
    // Looked up afresh, since the message may have changed or gone while the request ran. The
    // user's change is applied to the list as it is now, and a missing message is left alone.
    const core::Message* message = m_services.timelines.message(timelineId, messageId);
    if (message)
        m_services.timelines.setReactions(timelineId, messageId,
                                          withOwnReaction(message->reactions, key, add, custom));
}

void ReactionController::showDetails(const QString& messageId, const QString& key) {
    m_details->show(messageId, key);
}

} // namespace parlevo::chat
