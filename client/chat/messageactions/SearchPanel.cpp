#include "client/chat/messageactions/SearchPanel.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/ServerStore.h"
#include "client/chat/messageactions/PanelTexts.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace parlevo::chat {

SearchPanel::SearchPanel(Services services, QObject* parent)
    : QAbstractListModel(parent)
    , m_services(std::move(services)) {
    connect(&m_services.servers, &ServerStore::membersChanged, this,
            [this](const QString& serverId) {
                if (serverId == m_serverId)
                    refreshAuthors();
            });
    // The label for everyone is translated and the members are sorted by the language's rules, so
    // the author list is rebuilt as well.
    connect(&m_services.localizer, &core::Localizer::localeChanged, this, [this] {
        refreshAuthors();
        if (!m_results.isEmpty())
            emit dataChanged(index(0), index(count() - 1), {TimeTextRole});
    });
}

void SearchPanel::setMentionLabels(MentionLabels labels) {
    if (labels == m_mentionLabels)
        return;
    m_mentionLabels = std::move(labels);
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1),
                         {ExcerptRole, ExcerptMarkupRole, MatchesRole});
}

int SearchPanel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> SearchPanel::roleNames() const {
    return {{MessageIdRole, "messageId"},         {AuthorNameRole, "authorName"},
            {TimeTextRole, "timeText"},           {ExcerptRole, "excerpt"},
            {ExcerptMarkupRole, "excerptMarkup"}, {MatchesRole, "matches"}};
}

QString SearchPanel::excerptOf(const core::SearchResult& result) const {
    if (result.excerpt && !result.excerpt->trimmed().isEmpty())
        return plainContent(*result.excerpt, m_mentionLabels);
    return messageExcerpt(result.message, kSearchExcerptLimit, m_services.localizer,
                          m_mentionLabels);
}

QVariant SearchPanel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const core::SearchResult& result = m_results.at(index.row());
    switch (role) {
    case MessageIdRole:
        return result.message.id;
    case AuthorNameRole:
        return authorNameOf(result.message);
    case TimeTextRole:
        return panelMoment(result.message.createdAt.isEmpty()
                               ? std::nullopt
                               : std::optional(result.message.createdAt),
                           m_services.localizer);
    case ExcerptRole:
        return excerptOf(result);
    case ExcerptMarkupRole: {
        const QString excerpt = excerptOf(result);
        // Matched against m_asked, the question these results answer, rather than the text now in
        // the box, which may differ by spaces at its ends. The positions count within this same
        // excerpt.
        return highlightedMarkup(excerpt, queryMatches(excerpt, m_asked));
    }
    case MatchesRole: {
        QVariantList matches;
        for (const TextMatch& match : queryMatches(excerptOf(result), m_asked))
            matches.append(QVariantMap{{QStringLiteral("start"), match.start},
                                       {QStringLiteral("length"), match.length}});
        return matches;
    }
    default:
        return {};
    }
}

void SearchPanel::setChannel(const std::optional<QString>& channelId, const QString& serverId) {
    const bool serverChanged = serverId != m_serverId;
    m_serverId = serverId;
    // Done before the channel is compared, so the author list follows a new server even when the
    // channel id stays the same.
    if (serverChanged)
        refreshAuthors();
    if (channelId == m_channelId)
        return;
    m_channelId = channelId;
    // With the query and filter cleared, the restart inside close drops the old channel's results
    // and asks nothing in the new one.
    close();
}

void SearchPanel::refreshAuthors() {
    QList<core::ServerMember> members = m_services.servers.members(m_serverId);
    core::Localizer& localizer = m_services.localizer;
    const auto displayName = [](const core::ServerMember& member) {
        return member.displayName.trimmed().isEmpty() ? member.username : member.displayName;
    };
    // Sorted by display name, with the user name standing in for a blank one; members whose names
    // compare equal keep the store's order. A nickname changes only the label below, not the
    // position.
    std::stable_sort(members.begin(), members.end(),
                     [&](const core::ServerMember& a, const core::ServerMember& b) {
                         return localizer.compareText(displayName(a), displayName(b)) < 0;
                     });
    // The empty id stands for everyone: setAuthorId turns it into no filter.
    QVariantList authors{QVariantMap{
        {QStringLiteral("authorId"), QString()},
        {QStringLiteral("label"), localizer.translate(QStringLiteral("chat.search.allUsers"))}}};
    for (const core::ServerMember& member : std::as_const(members)) {
        const QString nickname = member.nickname.value_or(QString()).trimmed();
        authors.append(QVariantMap{
            {QStringLiteral("authorId"), member.userId},
            {QStringLiteral("label"), nickname.isEmpty() ? displayName(member) : nickname}});
    }
    // Member changes that alter no id, label or position send no signal.
    if (authors == m_authors)
        return;
    m_authors = std::move(authors);
    emit authorsChanged();
}

void SearchPanel::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    restart();
}

void SearchPanel::setAuthorId(const QString& authorId) {
    const std::optional<QString> filter =
        authorId.isEmpty() ? std::nullopt : std::optional(authorId);
    if (filter == m_authorId)
        return;
    m_authorId = filter;
    emit queryChanged();
    restart();
}

// Resets all that belongs to the last answer but sends no stateChanged; restart does so
// afterwards. The loading flags are cleared here because a request whose answer is dropped no
// longer touches them.
void SearchPanel::clearResults() {
    if (!m_results.isEmpty()) {
        beginResetModel();
        m_results.clear();
        endResetModel();
    }
    m_cursor.reset();
    m_loading = false;
    m_loadingMore = false;
    m_error.clear();
}

void SearchPanel::restart() {
    const QString asked = m_query.trimmed();
    // Typing a space after "cat" changes m_query but not the trimmed question, so the results stay
    // and nothing is asked again.
    if (asked == m_asked && m_authorId == m_askedAuthor)
        return;
    // Raised even if the new question is too short to ask, so that the answer to the previous one
    // cannot appear under it.
    ++m_generation;
    m_asked = asked;
    m_askedAuthor = m_authorId;
    clearResults();
    emit stateChanged();
    // An author alone opens the panel but starts no search; the query still needs its 3
    // characters.
    if (!isTooShort() && m_channelId)
        core::fireAndForget(searchFirstPage(), lcChat, "[app] searching messages");
}

QCoro::Task<> SearchPanel::searchFirstPage() {
    if (!m_channelId || m_asked.size() < kMinQueryLength)
        co_return;
    const QPointer<SearchPanel> self(this);
    // Only read here, not raised: restart has already given the question its number.
    const quint64 generation = m_generation;
    m_loading = true;
    emit stateChanged();
    std::optional<core::SearchPage> page;
    QString error;
    try {
        QCoro::Task<core::SearchPage> request =
            m_services.search(*m_channelId, m_asked, m_askedAuthor, std::nullopt);
        page = co_await std::move(request);
    } catch (const core::ApiError& failure) {
        qCInfo(lcChat) << "[app] searching messages failed:" << failure.code;
        error =
            m_services.localizer.getErrorMessage(failure, QStringLiteral("chat.searchLoadFailed"));
    } catch (const core::SessionEnded&) {
        co_return;
    }
    // A newer question has its own m_loading and m_error, so an outdated answer must leave before
    // touching them.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    m_error = error;
    if (page) {
        // A page may repeat a message; the list shows it once.
        QSet<QString> listed;
        QList<core::SearchResult> results;
        for (core::SearchResult& result : page->results) {
            if (!listed.contains(result.message.id)) {
                listed.insert(result.message.id);
                results.append(std::move(result));
            }
        }
        beginResetModel();
        m_results = std::move(results);
        endResetModel();
        // Kept for loadMorePage; a page without a cursor is the last one.
        m_cursor = page->nextCursor;
    }
    emit stateChanged();
}

void SearchPanel::loadMore() {
    core::fireAndForget(loadMorePage(), lcChat, "[app] loading more search results");
}

QCoro::Task<> SearchPanel::loadMorePage() {
    // Without a cursor there is no next page, either because the first has not arrived or because
    // the last one is listed. The loading flags keep the same page from being requested twice.
    if (!m_channelId || !m_cursor || m_loading || m_loadingMore)
        co_return;
    const QPointer<SearchPanel> self(this);
    const quint64 generation = m_generation;
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    m_loadingMore = true;
    emit stateChanged();
    std::optional<core::SearchPage> page;
    try {
        QCoro::Task<core::SearchPage> request =
            m_services.search(*m_channelId, m_asked, m_askedAuthor, m_cursor);
        page = co_await std::move(request);
    } catch (const core::ApiError& failure) {
        qCWarning(lcChat) << "[app] loading more search results failed:" << failure.code;
        // A failure is reported only while its question is still the current one. The listed
        // results and the cursor stay, so the same page can be asked for again.
        if (self && generation == m_generation)
            toasts.error(
                localizer.getErrorMessage(failure, QStringLiteral("chat.searchLoadMoreFailed")));
    } catch (const core::SessionEnded&) {
        co_return;
    }
    if (!self || generation != m_generation)
        co_return;
    m_loadingMore = false;
    if (page) {
        // Starts with the ids already shown and grows with the page, so repeats of either kind are
        // left out: with a and b shown, a page of b, c, c adds one c.
        QSet<QString> listed;
        for (const core::SearchResult& result : std::as_const(m_results))
            listed.insert(result.message.id);
        QList<core::SearchResult> fresh;
        for (core::SearchResult& result : page->results) {
            if (!listed.contains(result.message.id)) {
                listed.insert(result.message.id);
                fresh.append(std::move(result));
            }
        }
        // beginInsertRows needs a first and a last row, which an empty addition does not have.
        // With 25 rows shown and 5 fresh ones, the new rows are 25 to 29.
        if (!fresh.isEmpty()) {
            beginInsertRows({}, count(), count() + static_cast<int>(fresh.size()) - 1);
            m_results.append(std::move(fresh));
            endInsertRows();
        }
        // Moves on even if the whole page was already listed, so the next request continues after
        // it.
        m_cursor = page->nextCursor;
    }
    emit stateChanged();
}

void SearchPanel::choose(const QString& messageId) {
    if (!m_channelId)
        return;
    m_services.messages.queueJumpTarget(
        {std::nullopt, *m_channelId, messageId, JumpTarget::Source::Reply});
    close();
}

void SearchPanel::close() {
    // Noted before clearing. Both parts are emptied first, so listeners get one signal and restart
    // sees the final state.
    const bool changed = !m_query.isEmpty() || m_authorId.has_value();
    m_query.clear();
    m_authorId.reset();
    if (changed)
        emit queryChanged();
    restart();
}

} // namespace parlevo::chat
