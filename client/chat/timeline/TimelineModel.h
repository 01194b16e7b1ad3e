#pragma once

#include "client/chat/composer/MentionText.h"
#include "client/chat/timeline/TimelineStore.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QMetaObject>
#include <QString>
#include <qqmlintegration.h>

#include <optional>

namespace parlevo::chat {

// One timeline of a store as the message list shows it, oldest row first.
// The rows are the store's messages, read in place: the model keeps nothing
// per row. Messages arriving at either end are row inserts, edits are
// dataChanged with the roles that changed, deletions row removals; only
// showing another timeline or a replaced page (setMessages) resets it.
//
// Beside each message it tells the view how to draw the row: whether it
// continues the group of the row above (same author, at most 300 seconds
// later), whether the signed-in user wrote it, whether it counts as recently
// unread and whether it is the message a jump highlights.
class TimelineModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A timeline model is set up by the view that shows it.")
    Q_PROPERTY(QString timelineId READ timelineId WRITE setTimelineId NOTIFY timelineChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        AuthorIdRole,
        // The display name, else the user name.
        AuthorNameRole,
        // Empty when the author has no picture.
        AuthorAvatarUrlRole,
        // The name's first character, upper-cased by the interface language.
        AuthorInitialRole,
        ContentRole,
        // The content as rich text: links, and mention pills when the model
        // has mention labels (ContentMarkup.h).
        ContentMarkupRole,
        // Whether the content needs the markup (links, mention pills, the
        // edited mark); plain content draws much faster.
        RichContentRole,
        // The content as plain text with mention labels, for screen readers.
        ContentTextRole,
        // The web addresses in the content, for the keyboard's way to them.
        LinksRole,
        // ISO text, as I18n.formatTime takes it.
        CreatedAtRole,
        EditedRole,
        DeletedRole,
        PinnedRole,
        HasReplyRole,
        ReplyAuthorNameRole,
        ReplyContentRole,
        ReplyDeletedRole,
        // The replied message's content, one line of at most 72 characters.
        ReplyExcerptRole,
        // Maps: id, fileName, url, sizeBytes, contentType, isImage.
        AttachmentsRole,
        // Maps: key, custom, emoji, emojiId, emojiName, imageUrl, count,
        // reactedByCurrentUser.
        ReactionsRole,
        // A map (url, siteName, title, description, imageUrl), or null.
        LinkPreviewRole,
        // Same author as the row above and at most 300 seconds after it: the
        // view leaves out avatar and name.
        ContinuedRole,
        // Written by the signed-in user.
        OwnRole,
        UnreadRole,
        // The first of a run of unread rows: the view draws the divider.
        UnreadStartRole,
        HighlightedRole,
    };

    // Where the channel's recently unread messages begin, and when the user
    // joined its server; each may be unknown.
    struct UnreadMarkers {
        std::optional<QString> firstUnreadMessageId;
        std::optional<QString> firstUnreadAt;
        std::optional<QString> joinedAt;
        bool operator==(const UnreadMarkers&) const = default;
    };

    explicit TimelineModel(QObject* parent = nullptr);
    ~TimelineModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    TimelineStore* store() const { return m_store; }
    QString timelineId() const { return m_timelineId; }
    // Shows the timeline of the store (none with a null store).
    void setTimeline(TimelineStore* store, const QString& timelineId);
    void setTimelineId(const QString& timelineId) { setTimeline(m_store, timelineId); }
    int count() const { return rowCount(); }
    bool hasMore() const;
    bool isLoading() const;
    // -1 when the message is not shown.
    Q_INVOKABLE int rowOf(const QString& messageId) const;
    // Empty outside the rows.
    Q_INVOKABLE QString messageIdAt(int row) const;
    // The first row that counts as recently unread; -1 for none.
    Q_INVOKABLE int firstUnreadRow() const;

    void setSignedInUserId(const QString& userId);
    void setUnreadMarkers(const UnreadMarkers& markers);
    void setHighlightedMessageId(const QString& messageId);
    // How mention tokens read in this timeline; none shows them as written
    // (conversations). A change redraws the content of every row.
    void setMentionLabels(std::optional<MentionLabels> labels);
    // The interface language's "(edited)", added to the markup of edited
    // messages.
    void setEditedMark(const QString& mark);
    void setLanguage(const QLocale& language);

signals:
    void timelineChanged();
    void countChanged();
    void hasMoreChanged();
    void loadingChanged();

private:
    bool shows(const QString& timelineId) const { return m_store && timelineId == m_timelineId; }
    // What a row shows because of the row above it.
    struct NeighbourLook {
        bool continued = false;
        bool unreadStart = false;
    };
    bool continuedAt(int row) const;
    bool unreadStartAt(int row) const;
    NeighbourLook neighbourAt(int row) const;
    // Tells the view about the row when its look changed from `before`.
    void announceNeighbour(int row, NeighbourLook before);
    bool ownMessage(const Message& message) const;
    bool unread(const Message& message) const;
    void announce(int first, int last, const QList<int>& roles);
    void announceAll(const QList<int>& roles);
    void connectStore();

    TimelineStore* m_store = nullptr;
    QString m_timelineId;
    QString m_signedInUserId;
    UnreadMarkers m_markers;
    // The markers as time points (milliseconds since the epoch).
    std::optional<qint64> m_firstUnreadAt;
    std::optional<qint64> m_joinedAt;
    QString m_highlightedMessageId;
    std::optional<MentionLabels> m_mentionLabels;
    QString m_editedMarkup;
    QLocale m_language;
    // The look of the row below a removal, or of the first row before a
    // prepend.
    NeighbourLook m_nextRow;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace parlevo::chat
