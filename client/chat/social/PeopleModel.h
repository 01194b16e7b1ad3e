#pragma once

#include "client/chat/social/SocialRules.h"
#include "client/core/models/KeyedListModel.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <qqmlintegration.h>

#include <functional>
#include <optional>

namespace parlevo::chat {

// One person in a list of the friends workspace: a friend, the other side
// of a request, a blocked user or a search result. What does not apply to
// the list stays empty.
struct PersonRow {
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    PresenceStatus status = PresenceStatus::Offline;
    // Requests, and search results with a pending request.
    QString friendshipId;
    // Since when: the friendship (friends) or the request (requests); ISO.
    QString since;
    QString directConversationId;
    // Search results only.
    std::optional<SearchOffer> offer;
    // The request flow running for this person ("send", "accept", "reject",
    // "cancel", "remove", "block", "unblock"), or empty.
    QString busyAction;

    bool operator==(const PersonRow&) const = default;
};

// One list of people, kept current by row changes: a presence change moves
// and updates its row, a reloaded list is merged by user id.
class PeopleModel : public core::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("People lists belong to the social store.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // SearchOffer for QML; None outside search results.
    enum class Offer {
        None,
        OpenConversation,
        StartConversation,
        Blocked,
        SendRequest,
        AnswerRequest,
        CancelRequest
    };
    Q_ENUM(Offer)

    enum Role {
        UserIdRole = Qt::UserRole + 1,
        UsernameRole,
        // The display name, else the user name.
        NameRole,
        AvatarUrlRole,
        // PresenceStatus as a number (MemberListModel.Presence).
        PresenceRole,
        PresenceLabelRole,
        PresenceColourRole,
        FriendshipIdRole,
        SinceRole,
        DirectConversationIdRole,
        OfferRole,
        BusyActionRole,
        // The name's first character, upper-cased by the interface language.
        InitialRole,
        // `since` as day, short month, hours and minutes.
        SinceTextRole,
    };

    explicit PeopleModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<PersonRow>& rows() const { return m_rows; }
    // -1 when the person is not listed.
    int rowOf(const QString& userId) const;
    void setRows(QList<PersonRow> rows);
    // The person's row after `change`, moved to where `order` (below, equal
    // or above zero) puts it among the others: one move, where a new list
    // would move every row in between. False, with nothing changed, when
    // the row ties with a neighbour (only the whole list can place it then)
    // or the person is not listed.
    bool changeRow(const QString& userId, const std::function<void(PersonRow&)>& change,
                   const std::function<int(const PersonRow&, const PersonRow&)>& order);
    // How a presence reads; a new one relabels every row.
    void setPresenceLabels(std::function<QString(PresenceStatus)> label);
    // How times read, and the language initials are upper-cased in; a new
    // one redraws them in every row.
    void setTextLook(std::function<QString(const QString&)> moment, const QLocale& language);

signals:
    void countChanged();

private:
    QList<PersonRow> m_rows;
    std::function<QString(PresenceStatus)> m_presenceLabel;
    std::function<QString(const QString&)> m_moment;
    QLocale m_language;
};

} // namespace parlevo::chat
