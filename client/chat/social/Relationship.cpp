/*
 * Keeps a copy of one person's relation and running action, taken from the social store. Changing
 * the store or the user id, and the store's own signals, all lead to refresh, which recomputes
 * both values and emits only on a difference.
 */
#include "client/chat/social/Relationship.h"

#include "client/chat/social/SocialStore.h"

namespace parlevo::chat {

// state() casts Relation to State by number, so both enums must keep the same order. Comparing the
// last entries catches one added or removed before them.
static_assert(static_cast<int>(Relationship::State::BlockedBy) ==
              static_cast<int>(Relation::BlockedBy));

Relationship::Relationship(QObject* parent)
    : QObject(parent) {}

void Relationship::setSocial(SocialStore* social) {
    if (m_social == social)
        return;
    disconnect(m_overviewConnection);
    disconnect(m_busyConnection);
    m_social = social;
    if (social) {
        m_overviewConnection =
            connect(social, &SocialStore::overviewChanged, this, &Relationship::refresh);
        m_busyConnection =
            connect(social, &SocialStore::busyChanged, this, [this](const QString& userId) {
                if (userId == m_userId)
                    refresh();
            });
    }
    emit socialChanged();
    refresh();
}

void Relationship::setUserId(const QString& userId) {
    if (m_userId == userId)
        return;
    m_userId = userId;
    emit userIdChanged();
    refresh();
}

void Relationship::refresh() {
    PersonRelation relation;
    QString busy;
    // Without a store or user id both values stay at their defaults, which clears what an earlier
    // person left.
    if (m_social && !m_userId.isEmpty()) {
        relation = relationTo(m_social->overview(), m_userId);
        busy = m_social->busyAction(m_userId);
    }
    if (relation == m_relation && busy == m_busyAction)
        return;
    m_relation = relation;
    m_busyAction = busy;
    emit changed();
}

} // namespace parlevo::chat
