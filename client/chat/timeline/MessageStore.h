#pragma once

#include "client/chat/timeline/TimelineStore.h"

#include <QHash>
#include <QString>

#include <optional>

namespace parlevo::chat {

// A message to open its channel at: from the notification centre or an
// operating-system notification, or from the pins or search panel.
struct JumpTarget {
    enum class Source { Notification, Reply };

    // Absent when the jump stays in the open channel.
    std::optional<QString> serverId;
    QString channelId;
    QString messageId;
    Source source = Source::Notification;
    bool operator==(const JumpTarget&) const = default;
};

// The channel timelines, with what the channel views share around them: the
// message each channel's composer replies to, the jump waiting for its
// channel view, and the message highlighted after a jump.
class MessageStore : public TimelineStore {
    Q_OBJECT
    Q_PROPERTY(QString highlightedMessageId READ highlightedMessageIdText NOTIFY
                   highlightedMessageIdChanged)
    Q_PROPERTY(bool jumpLoading READ jumpLoading NOTIFY jumpLoadingChanged)

public:
    explicit MessageStore(QObject* parent = nullptr);

    // Null when the channel's composer replies to nothing.
    const Message* replyTarget(const QString& channelId) const;
    void setReplyTarget(const QString& channelId, const Message& message);
    void clearReplyTarget(const QString& channelId);

    const std::optional<JumpTarget>& pendingJumpTarget() const { return m_pendingJumpTarget; }
    // Pending, with the jump loading; a repeat of the jump already loading
    // changes nothing.
    void queueJumpTarget(const JumpTarget& target);
    void clearPendingJumpTarget();

    const std::optional<QString>& highlightedMessageId() const { return m_highlightedMessageId; }
    QString highlightedMessageIdText() const { return m_highlightedMessageId.value_or(QString()); }
    void setHighlightedMessageId(std::optional<QString> messageId);
    bool jumpLoading() const { return m_jumpLoading; }
    void setJumpLoading(bool loading);

    // Reply targets written by the person take the new profile too.
    void updateAuthorProfile(const core::ProfileChange& change) override;
    void reset() override;

signals:
    void replyTargetChanged(const QString& channelId);
    void pendingJumpTargetChanged();
    void highlightedMessageIdChanged();
    void jumpLoadingChanged();

private:
    QHash<QString, Message> m_replyTargets;
    std::optional<JumpTarget> m_pendingJumpTarget;
    std::optional<QString> m_highlightedMessageId;
    bool m_jumpLoading = false;
};

} // namespace parlevo::chat
