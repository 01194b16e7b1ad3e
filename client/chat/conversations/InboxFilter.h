#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::core {
class Localizer;
} // namespace parlevo::core

namespace parlevo::chat {

class ConversationStore;

// Which conversations the inbox lists.
enum class InboxKind { All, Direct, Group };

// Whether a conversation belongs in the inbox: its kind passes, and for a
// search that is not blank, its text (inboxSearchText) contains the search;
// both are lower-cased in the interface language already.
bool inboxMatches(InboxKind kind, bool isGroup, const QString& loweredSearch,
                  const QString& loweredText);
// What a search looks through: the title, a space and the last message's
// content.
QString inboxSearchText(const QString& title, const QString& lastContent);

// The inbox as the user narrows it: the conversation store's rows that
// match the kind and the search box, in the store's order.
class InboxFilter : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The inbox filter belongs to the conversation store.")
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // There are conversations, but none passes.
    Q_PROPERTY(bool filteredOut READ filteredOut NOTIFY countChanged)
    // The header's line: how many conversations there are, in the
    // interface language.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)

public:
    // InboxKind, for QML.
    enum class Kind { All, Direct, Group };
    Q_ENUM(Kind)

    InboxFilter(ConversationStore& store, core::Localizer& localizer, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    int count() const { return rowCount(); }
    bool filteredOut() const;
    QString subtitle() const;
    // The conversation of a listed row; empty outside the rows.
    Q_INVOKABLE QString conversationIdAt(int row) const;
    // Back to every conversation.
    void reset();

signals:
    void kindChanged();
    void searchTextChanged();
    void countChanged();
    void subtitleChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void refilter();
    void announceCount();

    ConversationStore& m_store;
    core::Localizer& m_localizer;
    Kind m_kind = Kind::All;
    QString m_searchText;
    // The lower-cased search, in the language it was lowered in.
    QString m_search;
    // What was last announced.
    int m_count = 0;
    bool m_filteredOut = false;
};

} // namespace parlevo::chat
