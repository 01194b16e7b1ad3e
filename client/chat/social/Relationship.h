#pragma once

#include "client/chat/social/SocialRules.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::chat {

class SocialStore;

// Where the user stands with one person, kept current with the social
// graph and the flow running for them: the buttons of the contact panel
// and of the profile dialog follow it.
class Relationship : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(parlevo::chat::SocialStore* social READ social WRITE setSocial NOTIFY socialChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(State state READ state NOTIFY changed)
    // The pending request's id, to answer or take back.
    Q_PROPERTY(QString friendshipId READ friendshipId NOTIFY changed)
    // The request flow running for the person ("send", "accept", "reject",
    // "cancel", "remove", "block", "unblock"), or empty.
    Q_PROPERTY(QString busyAction READ busyAction NOTIFY changed)

public:
    // Relation, for QML.
    enum class State { None, Friend, Incoming, Outgoing, Blocked, BlockedBy };
    Q_ENUM(State)

    explicit Relationship(QObject* parent = nullptr);

    SocialStore* social() const { return m_social; }
    void setSocial(SocialStore* social);
    QString userId() const { return m_userId; }
    void setUserId(const QString& userId);
    State state() const { return static_cast<State>(m_relation.relation); }
    QString friendshipId() const { return m_relation.friendshipId; }
    QString busyAction() const { return m_busyAction; }

signals:
    void socialChanged();
    void userIdChanged();
    void changed();

private:
    void refresh();

    QPointer<SocialStore> m_social;
    QString m_userId;
    PersonRelation m_relation;
    QString m_busyAction;
    QMetaObject::Connection m_overviewConnection;
    QMetaObject::Connection m_busyConnection;
};

} // namespace parlevo::chat
