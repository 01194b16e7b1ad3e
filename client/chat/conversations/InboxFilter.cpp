/*
 * Narrows the conversation store's rows to those that fit the chosen kind and search, and tells
 * QML when the listed count or the header line changes. A setter stores its raw value, emits its
 * own signal and calls refilter(), which lowers the search and has Qt run filterAcceptsRow() over
 * the store's rows again. Row changes from the store or from a new filter end in announceCount(),
 * which compares them with the last announced values before it emits.
 */
#include "client/chat/conversations/InboxFilter.h"

#include "client/chat/conversations/ConversationStore.h"
#include "client/core/i18n/Localizer.h"

namespace parlevo::chat {

// filterAcceptsRow() casts Kind to InboxKind by number, so both enums must list the same values in
// the same order; the build stops if Group's number drifts.
static_assert(static_cast<int>(InboxFilter::Kind::Group) == static_cast<int>(InboxKind::Group));

bool inboxMatches(InboxKind kind, bool isGroup, const QString& loweredSearch,
                  const QString& loweredText) {
    if ((kind == InboxKind::Direct && isGroup) || (kind == InboxKind::Group && !isGroup))
        return false;
    // Trimming decides only whether the search is blank. The comparison keeps outer spaces, so
    // "ann " finds "ann lee" but not "joanna hi".
    return loweredSearch.trimmed().isEmpty() || loweredText.contains(loweredSearch);
}

QString inboxSearchText(const QString& title, const QString& lastContent) {
    return title + u' ' + lastContent;
}

InboxFilter::InboxFilter(ConversationStore& store, core::Localizer& localizer, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_store(store)
    , m_localizer(localizer) {
    setSourceModel(&store);
    // A changed title or last message is filtered again as it comes.
    setDynamicSortFilter(true);
    // These are the proxy's own signals, so they tell of listed rows, not of rows the filter
    // hides.
    for (const auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, change, this, &InboxFilter::announceCount);
    connect(this, &QAbstractItemModel::modelReset, this, &InboxFilter::announceCount);
    connect(this, &QAbstractItemModel::layoutChanged, this, &InboxFilter::announceCount);
    // A hidden row that comes or goes sends no row signal from the proxy, yet it changes the total
    // in the subtitle and can flip filteredOut.
    connect(&store, &ConversationStore::countChanged, this, [this] {
        emit subtitleChanged();
        announceCount();
    });
    // Fallback titles and lower-casing follow the language.
    connect(&localizer, &core::Localizer::localeChanged, this, [this] {
        emit subtitleChanged();
        refilter();
    });
    // The source model was set before the signals were connected, so the starting values are taken
    // here as the baseline for announceCount().
    m_count = rowCount();
    m_filteredOut = filteredOut();
}

void InboxFilter::setKind(Kind kind) {
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
    refilter();
}

void InboxFilter::setSearchText(const QString& text) {
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    refilter();
}

void InboxFilter::reset() {
    setKind(Kind::All);
    setSearchText({});
}

void InboxFilter::refilter() {
    // Must be set before invalidateFilter(), since filterAcceptsRow() reads it. A blank search
    // becomes empty, which spares building and lowering the text of each row.
    m_search =
        m_searchText.trimmed().isEmpty() ? QString() : m_localizer.lowerCaseText(m_searchText);
    invalidateFilter();
    announceCount();
}

bool InboxFilter::filteredOut() const {
    return m_store.rowCount() > 0 && rowCount() == 0;
}

QString InboxFilter::subtitle() const {
    const int total = m_store.rowCount();
    if (total == 0)
        return m_localizer.translate(QStringLiteral("social.inbox.emptySubtitle"));
    // Nobody is counted in voice until conversation rooms exist.
    return m_localizer.translate(
        QStringLiteral("social.inbox.subtitle"),
        {{QStringLiteral("count"), total}, {QStringLiteral("activeCount"), 0}});
}

QString InboxFilter::conversationIdAt(int row) const {
    // A row out of range gives an invalid index, which maps to an invalid source index and so to
    // an empty id. A valid source row is also the position in conversations().
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? m_store.conversations().at(source.row()).id : QString();
}

bool InboxFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (sourceParent.isValid() || sourceRow < 0 || sourceRow >= m_store.conversations().size())
        return false;
    const ConversationSummary& conversation = m_store.conversations().at(sourceRow);
    // The search was lowered once when it changed; only the row's text here.
    const QString text =
        m_search.isEmpty()
            ? QString()
            : m_localizer.lowerCaseText(inboxSearchText(
                  m_store.title(&conversation, TitlePlace::Inbox),
                  conversation.lastMessage ? conversation.lastMessage->content : QString()));
    return inboxMatches(static_cast<InboxKind>(m_kind), isGroup(conversation), m_search, text);
}

void InboxFilter::announceCount() {
    const int count = rowCount();
    const bool out = filteredOut();
    // Both values count: when the first conversation arrives but is hidden, the count stays 0
    // while filteredOut turns true.
    if (count == m_count && out == m_filteredOut)
        return;
    m_count = count;
    m_filteredOut = out;
    emit countChanged();
}

} // namespace parlevo::chat
