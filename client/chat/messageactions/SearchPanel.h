#pragma once

#include "client/chat/composer/MentionText.h"
#include "client/core/records/MessageRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <functional>
#include <optional>

namespace parlevo::core {
class Localizer;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class MessageStore;
class ServerStore;

// Searching the shown channel's history. Every change of the query (the
// search box's text trimmed, at least 3 characters) or of the author
// filter asks at once, and only the latest question's answer is shown;
// further pages append what is not listed yet. Choosing a result jumps to
// it and closes the panel.
class SearchPanel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The search panel belongs to the chat controller.")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Empty for everyone.
    Q_PROPERTY(QString authorId READ authorId WRITE setAuthorId NOTIFY queryChanged)
    // The panel shows while the box has text or an author is chosen.
    Q_PROPERTY(bool open READ isOpen NOTIFY queryChanged)
    // Fewer than 3 characters: nothing is asked.
    Q_PROPERTY(bool tooShort READ isTooShort NOTIFY queryChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ isLoadingMore NOTIFY stateChanged)
    // The first page's failure text; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    // The author filter's choices, each `authorId` and `label`: everyone
    // first, then the server's members by display name.
    Q_PROPERTY(QVariantList authors READ authors NOTIFY authorsChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        AuthorNameRole,
        TimeTextRole,
        ExcerptRole,
        // The excerpt as styled text: the query's words in bold, the rest
        // escaped.
        ExcerptMarkupRole,
        // The query's words in the excerpt: a list of {start, length}.
        MatchesRole,
    };
    Q_ENUM(Role)

    static constexpr qsizetype kMinQueryLength = 3;

    using Search = std::function<QCoro::Task<core::SearchPage>(
        QString channelId, QString query, std::optional<QString> authorId,
        std::optional<QString> beforeMessageId)>;

    struct Services {
        Search search;
        MessageStore& messages;
        ServerStore& servers;
        core::ToastStore& toasts;
        core::Localizer& localizer;
    };

    explicit SearchPanel(Services services, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Another channel clears the query and the filter.
    void setChannel(const std::optional<QString>& channelId, const QString& serverId);

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    QString authorId() const { return m_authorId.value_or(QString()); }
    void setAuthorId(const QString& authorId);
    bool isOpen() const { return !m_query.trimmed().isEmpty() || m_authorId.has_value(); }
    bool isTooShort() const { return m_query.trimmed().size() < kMinQueryLength; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    const QString& error() const { return m_error; }
    bool canLoadMore() const { return m_cursor.has_value() && !m_loading; }
    int count() const { return static_cast<int>(m_results.size()); }
    const QVariantList& authors() const { return m_authors; }

    QCoro::Task<> searchFirstPage();
    Q_INVOKABLE void loadMore();
    QCoro::Task<> loadMorePage();
    // Queues the jump and closes the panel.
    Q_INVOKABLE void choose(const QString& messageId);
    // Clears the query and the filter.
    Q_INVOKABLE void close();

    // How mentions read in the excerpts: the open server's members and
    // roles.
    void setMentionLabels(MentionLabels labels);

signals:
    void queryChanged();
    void stateChanged();
    void authorsChanged();

private:
    void restart();
    void clearResults();
    void refreshAuthors();
    QString excerptOf(const core::SearchResult& result) const;

    Services m_services;
    MentionLabels m_mentionLabels;
    std::optional<QString> m_channelId;
    QString m_serverId;
    QString m_query;
    std::optional<QString> m_authorId;
    // The question the results answer: the trimmed query and the filter.
    QString m_asked;
    std::optional<QString> m_askedAuthor;
    QList<core::SearchResult> m_results;
    std::optional<QString> m_cursor;
    bool m_loading = false;
    bool m_loadingMore = false;
    QString m_error;
    QVariantList m_authors;
    // Bumped by every new question, so that older answers are dropped.
    quint64 m_generation = 0;
};

} // namespace parlevo::chat
