/*
 * Adds reply targets per channel, one pending jump and one highlight to a timeline store keyed by
 * channel. Each change is stored before its signal goes out, so a slot reads the new state, and
 * setting an equal value emits nothing.
 */
#include "client/chat/timeline/MessageStore.h"

#include <utility>

namespace parlevo::chat {

MessageStore::MessageStore(QObject* parent)
    : TimelineStore(Keying::Channel, parent) {}

// The pointer leads into the hash, so don't keep it across a change to the reply targets.
const Message* MessageStore::replyTarget(const QString& channelId) const {
    const auto it = m_replyTargets.constFind(channelId);
    return it == m_replyTargets.cend() ? nullptr : &it.value();
}

void MessageStore::setReplyTarget(const QString& channelId, const Message& message) {
    const Message* current = replyTarget(channelId);
    if (current && *current == message)
        return;
    m_replyTargets.insert(channelId, message);
    emit replyTargetChanged(channelId);
}

void MessageStore::clearReplyTarget(const QString& channelId) {
    if (m_replyTargets.remove(channelId))
        emit replyTargetChanged(channelId);
}

void MessageStore::queueJumpTarget(const JumpTarget& target) {
    if (m_jumpLoading && m_pendingJumpTarget == target)
        return;
    // Queueing the same target again after loading has ended leaves it in place and only turns
    // loading back on, so just jumpLoadingChanged is emitted.
    if (m_pendingJumpTarget != target) {
        m_pendingJumpTarget = target;
        emit pendingJumpTargetChanged();
    }
    setJumpLoading(true);
}

void MessageStore::clearPendingJumpTarget() {
    if (!m_pendingJumpTarget)
        return;
    m_pendingJumpTarget.reset();
    emit pendingJumpTargetChanged();
}

void MessageStore::setHighlightedMessageId(std::optional<QString> messageId) {
    if (m_highlightedMessageId == messageId)
        return;
    m_highlightedMessageId = std::move(messageId);
    emit highlightedMessageIdChanged();
}

void MessageStore::setJumpLoading(bool loading) {
    if (std::exchange(m_jumpLoading, loading) != loading)
        emit jumpLoadingChanged();
}

void MessageStore::updateAuthorProfile(const core::ProfileChange& change) {
    TimelineStore::updateAuthorProfile(change);
    QList<QString> changed;
    for (auto it = m_replyTargets.begin(); it != m_replyTargets.end(); ++it) {
        if (it.value().authorId == change.userId && applyProfile(it.value(), change))
            changed.append(it.key());
    }
    // Emitted after the loop, because a slot that sets or clears a reply target would upset the
    // iteration.
    for (const QString& channelId : std::as_const(changed))
        emit replyTargetChanged(channelId);
}

void MessageStore::reset() {
    TimelineStore::reset();
    // The keys are copied before clearing, so each affected channel is still announced, and its
    // slots already find no reply target.
    const QList<QString> channels = m_replyTargets.keys();
    m_replyTargets.clear();
    for (const QString& channelId : channels)
        emit replyTargetChanged(channelId);
    clearPendingJumpTarget();
    setHighlightedMessageId(std::nullopt);
    setJumpLoading(false);
}

} // namespace parlevo::chat
