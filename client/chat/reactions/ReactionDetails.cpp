/*
 * Lists the people who reacted with one emoji on one message, as a flat Qt model with the dialog's
 * texts and button states beside it. show() notes the message, the key and the request form of the
 * group, and load() then fetches the people. The texts come from the owner's loaded message first
 * and from the fetched group when the message no longer has it. Removals and clearing share
 * m_busy, so one runs at a time; a removal ends in a new load, while clearing closes the dialog.
 * m_generation ties a load to the opening it was started for.
 */
#include "client/chat/reactions/ReactionDetails.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/reactions/ReactionController.h"
#include "client/chat/reactions/ReactionRules.h"
#include "client/chat/timeline/TimelineStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"

#include <QPointer>

#include <algorithm>

namespace parlevo::chat {

namespace {

QCoro::Task<> quietly(QCoro::Task<bool> request) {
    co_await std::move(request);
}

// Gives a fetched group the shape reactionName() takes. The count is the number of people listed,
// and fields not copied here keep their defaults.
core::MessageReaction asReaction(const core::ReactionDetail& detail) {
    core::MessageReaction reaction;
    reaction.key = detail.key;
    reaction.kind = detail.kind;
    reaction.unicodeEmoji = detail.unicodeEmoji;
    reaction.customEmoji = detail.customEmoji;
    reaction.count = static_cast<int>(detail.users.size());
    return reaction;
}

} // namespace

ReactionDetails::ReactionDetails(ReactionController& owner)
    : m_owner(owner) {}

int ReactionDetails::rowCount(const QModelIndex& parent) const {
    // A valid parent means a row, and the rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> ReactionDetails::roleNames() const {
    return {{UserIdRole, "userId"},
            {DisplayNameRole, "displayName"},
            {UsernameRole, "username"},
            {AvatarUrlRole, "avatarUrl"},
            {IsCurrentUserRole, "isCurrentUser"},
            {RemovableRole, "removable"}};
}

QVariant ReactionDetails::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const core::ReactionUser& user = m_users.at(index.row());
    switch (role) {
    case UserIdRole:
        return user.userId;
    case DisplayNameRole:
        // A display name of nothing but spaces gives way to the username; any other is shown
        // untrimmed.
        return user.displayName.trimmed().isEmpty() ? user.username : user.displayName;
    case UsernameRole:
        return user.username;
    case AvatarUrlRole:
        return user.avatarUrl.value_or(QString());
    case IsCurrentUserRole:
        return user.isCurrentUser;
    case RemovableRole:
        // The same test that removeUserReaction() makes before it sends anything; change the two
        // together.
        return offersPerUserRemoval() && (user.isCurrentUser || m_owner.canManage());
    default:
        return {};
    }
}

// Looked up on each call, so the texts follow the store and no pointer outlives an update. Null
// when the dialog is closed, or when the message or its group is gone.
const core::MessageReaction* ReactionDetails::group() const {
    return m_messageId ? m_owner.group(*m_messageId, m_key) : nullptr;
}

// A request left unset reads as false. ReactionEndpoints::conversations() leaves this one unset,
// so no row is removable there.
bool ReactionDetails::offersPerUserRemoval() const {
    return static_cast<bool>(m_owner.endpoints().removeUser);
}

QString ReactionDetails::title() const {
    if (const core::MessageReaction* shown = group())
        return reactionName(*shown);
    if (m_detail)
        return reactionName(asReaction(*m_detail));
    return reactionDialogTitleFallback();
}

QString ReactionDetails::subtitle() const {
    // The message's own count comes before the number of loaded rows: with 3 reactions and the
    // people still loading, the subtitle is built from 3 and not from 0.
    if (const core::MessageReaction* shown = group())
        return reactionDialogSubtitle(shown->count);
    if (m_detail)
        return reactionDialogSubtitle(count());
    return reactionDialogSubtitle(std::nullopt);
}

QString ReactionDetails::emoji() const {
    // A custom emoji gives an empty text here because emojiImageUrl() supplies its picture.
    if (const core::MessageReaction* shown = group())
        return shown->customEmoji ? QString() : shown->unicodeEmoji.value_or(shown->key);
    return m_reaction.unicodeEmoji.value_or(QString());
}

QString ReactionDetails::emojiImageUrl() const {
    if (const core::MessageReaction* shown = group(); shown && shown->customEmoji)
        return shown->customEmoji->imageUrl;
    return m_detail && m_detail->customEmoji ? m_detail->customEmoji->imageUrl : QString();
}

bool ReactionDetails::canRemoveOwn() const {
    const core::MessageReaction* shown = group();
    return shown && shown->reactedByCurrentUser;
}

bool ReactionDetails::canClearAll() const {
    return isOpen() && m_owner.canManage() && static_cast<bool>(m_owner.endpoints().clearAll);
}

void ReactionDetails::setUsers(QList<core::ReactionUser> users) {
    // Going from empty to empty skips the reset, which would make attached views rebuild for
    // nothing.
    if (m_users.isEmpty() && users.isEmpty())
        return;
    beginResetModel();
    m_users = std::move(users);
    endResetModel();
}

void ReactionDetails::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit stateChanged();
}

void ReactionDetails::show(const QString& messageId, const QString& key) {
    // Without such a group nothing is touched, so a dialog that is already open stays as it was.
    const core::MessageReaction* shown = m_owner.group(messageId, key);
    if (!shown)
        return;
    // Outdates any load still running for the previous opening. It has to come before load(),
    // which remembers the new number.
    ++m_generation;
    m_messageId = messageId;
    m_key = key;
    // Kept in request form, so that reloading and removing do not need the group to be still on
    // the message.
    m_reaction = reactionKeyOf(*shown);
    m_detail.reset();
    m_error.clear();
    m_busy = false;
    setUsers({});
    emit stateChanged();
    core::fireAndForget(load(), lcChat, "[app] loading who reacted");
}

void ReactionDetails::close() {
    if (!isOpen())
        return;
    ++m_generation;
    m_messageId.reset();
    m_detail.reset();
    // A load outdated by the new generation returns before it would reset this flag, so it is
    // reset here.
    m_loading = false;
    m_busy = false;
    m_error.clear();
    setUsers({});
    emit stateChanged();
}

void ReactionDetails::reload() {
    core::fireAndForget(load(), lcChat, "[app] loading who reacted");
}

QCoro::Task<> ReactionDetails::load() {
    const std::optional<QString>& timelineId = m_owner.timelineId();
    if (!m_messageId || !timelineId)
        co_return;
    const QPointer<ReactionDetails> self(this);
    // The generation and the key are copied before the await, since show() may point the members
    // at another group meanwhile.
    const quint64 generation = m_generation;
    const QString key = m_key;
    m_loading = true;
    m_error.clear();
    emit stateChanged();
    std::optional<QList<core::ReactionDetail>> groups;
    QString error;
    try {
        QCoro::Task<QList<core::ReactionDetail>> request =
            m_owner.endpoints().details(*timelineId, *m_messageId, m_reaction);
        groups = co_await std::move(request);
    } catch (const core::ApiError& failure) {
        qCInfo(lcChat) << "[app] loading who reacted failed:" << failure.code;
        error = m_owner.services().localizer.getErrorMessage(
            failure, QStringLiteral("chat.reactionUsersLoadFailed"));
    } catch (const core::SessionEnded&) {
        co_return;
    }
    // `self` is tested first because m_generation cannot be read once the dialog is destroyed. A
    // load started under generation 3 is dropped if close() has since made it 4.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    m_error = error;
    QList<core::ReactionUser> users;
    // After a failed request `groups` is empty, so the rows are cleared and the error text is
    // shown, while m_detail keeps what an earlier load found.
    if (groups) {
        for (const core::ReactionDetail& detail : std::as_const(*groups)) {
            users.append(detail.users);
            // The first group is taken if there is none yet, and an exact key match replaces it.
            // With key "b" and groups "a" and "b", m_detail is first "a" and then "b".
            if (!m_detail || detail.key == key)
                m_detail = detail;
        }
    }
    setUsers(std::move(users));
    emit stateChanged();
}

void ReactionDetails::removeOwn() {
    core::fireAndForget(quietly(removeOwnReaction()), lcChat, "[app] taking back a reaction");
}

void ReactionDetails::removeUser(const QString& userId) {
    core::fireAndForget(quietly(removeUserReaction(userId)), lcChat,
                        "[app] removing someone's reaction");
}

void ReactionDetails::clearAll() {
    core::fireAndForget(quietly(clearAllReactions()), lcChat, "[app] clearing reactions");
}

QCoro::Task<bool> ReactionDetails::removeOwnReaction() {
    const std::optional<QString> timelineId = m_owner.timelineId();
    if (!m_messageId || !timelineId || m_busy || !canRemoveOwn())
        co_return false;
    const QPointer<ReactionDetails> self(this);
    // Copied because close() or show() can change the members while the request runs.
    const QString messageId = *m_messageId;
    const core::ReactionKey key = m_reaction;
    const ReactionController::Services& services = m_owner.services();
    const RequestFeedback feedback{services.toasts, services.localizer, "taking back a reaction",
                                   QStringLiteral("chat.reactionRemoveFailed")};
    setBusy(true);
    QCoro::Task<std::optional<core::ReactionsAnswer>> request =
        awaitAnswer(m_owner.endpoints().remove(*timelineId, messageId, key), feedback);
    const std::optional<core::ReactionsAnswer> answer = co_await std::move(request);
    if (!self)
        co_return answer.has_value();
    setBusy(false);
    if (!answer)
        co_return false;
    m_owner.applyOwnChange(*timelineId, messageId, key, false, *answer);
    // The dialog may have been closed or moved to another message during the await. A closed one
    // holds no id and compares unequal, so it is not loaded again.
    if (m_messageId == messageId) {
        QCoro::Task<> reloading = load();
        co_await std::move(reloading);
    }
    co_return true;
}

QCoro::Task<bool> ReactionDetails::removeUserReaction(QString userId) {
    const std::optional<QString> timelineId = m_owner.timelineId();
    if (!m_messageId || !timelineId || m_busy || !offersPerUserRemoval())
        co_return false;
    const auto row =
        std::find_if(m_users.cbegin(), m_users.cend(),
                     [&userId](const core::ReactionUser& u) { return u.userId == userId; });
    // The person must be among the loaded rows, and the right is checked again here, so a call
    // with an unknown id or without the right sends nothing.
    if (row == m_users.cend() || !(row->isCurrentUser || m_owner.canManage()))
        co_return false;
    // Read before the await: `row` points into m_users, which a load or close() may replace in the
    // meantime.
    const bool own = row->isCurrentUser;
    const QPointer<ReactionDetails> self(this);
    const QString messageId = *m_messageId;
    const core::ReactionKey key = m_reaction;
    const ReactionController::Services& services = m_owner.services();
    const RequestFeedback feedback{services.toasts, services.localizer,
                                   "removing someone's reaction",
                                   QStringLiteral("chat.reactionRemoveFailed")};
    setBusy(true);
    QCoro::Task<std::optional<core::ReactionsAnswer>> request =
        awaitAnswer(m_owner.endpoints().removeUser(*timelineId, messageId, userId, key), feedback);
    const std::optional<core::ReactionsAnswer> answer = co_await std::move(request);
    if (!self)
        co_return answer.has_value();
    setBusy(false);
    if (!answer)
        co_return false;
    // Another person's removal cannot be worked out here; the hub's event
    // brings the list.
    if (answer->has_value() || own)
        m_owner.applyOwnChange(*timelineId, messageId, key, false, *answer);
    if (m_messageId == messageId) {
        QCoro::Task<> reloading = load();
        co_await std::move(reloading);
    }
    co_return true;
}

QCoro::Task<bool> ReactionDetails::clearAllReactions() {
    const std::optional<QString> timelineId = m_owner.timelineId();
    if (!m_messageId || !timelineId || m_busy || !canClearAll())
        co_return false;
    const QPointer<ReactionDetails> self(this);
    const QString messageId = *m_messageId;
    const ReactionController::Services& services = m_owner.services();
    // The store is reached through a reference of its own, so it can be used after the await
    // without going through the dialog.
    TimelineStore& timelines = services.timelines;
    const RequestFeedback feedback{services.toasts, services.localizer, "clearing reactions",
                                   QStringLiteral("chat.reactionsClearFailed")};
    setBusy(true);
    QCoro::Task<bool> request =
        awaitWrite(m_owner.endpoints().clearAll(*timelineId, messageId), feedback);
    const bool cleared = co_await std::move(request);
    // Done before the `self` check on purpose: the reactions are cleared whether or not the dialog
    // still exists, and the timeline has to show it.
    if (cleared)
        timelines.setReactions(*timelineId, messageId, {});
    if (!self)
        co_return cleared;
    setBusy(false);
    // With nobody left to list, the dialog closes instead of loading again, unless it shows
    // another message by now.
    if (cleared && m_messageId == messageId)
        close();
    co_return cleared;
}

void ReactionDetails::timelineChanged() {
    if (!isOpen())
        return;
    emit stateChanged();
    // The people stay the same and only the right to remove them may have changed, so just that
    // role is announced. The guard is needed because an empty list has no first or last row to
    // name.
    if (!m_users.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {RemovableRole});
}

} // namespace parlevo::chat
