/*
 * Holds the user's own presence together: the stored choice, the status derived from it and the
 * live connection, and the request that publishes it. status() is computed on each read, so a
 * change of the choice or of the connection only needs a signal. setPresence stores the choice,
 * updates the session and the member entries, and then waits for the service.
 */
#include "client/chat/social/OwnPresence.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/ServerStore.h"
#include "client/chat/social/PresencePreferenceStore.h"
#include "client/core/ToastStore.h"
#include "client/core/api/UserApi.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/SessionStore.h"

#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>

namespace parlevo::chat {

namespace {

// The order of the menu, and also the full set of values choose() accepts.
constexpr PresenceStatus kChoices[] = {PresenceStatus::Online, PresenceStatus::Idle,
                                       PresenceStatus::Dnd, PresenceStatus::Offline};

} // namespace

OwnPresence::OwnPresence(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services) {
    connect(&m_services.preference, &PresencePreferenceStore::preferenceChanged, this, [this] {
        emit preferenceChanged();
        emit statusChanged();
    });
    connect(&m_services.realtime, &core::RealtimeStore::statusChanged, this,
            &OwnPresence::statusChanged);
    // The label is translated when read, so a new language needs the signal even though the status
    // stays the same.
    connect(&m_services.localizer, &core::Localizer::localeChanged, this,
            &OwnPresence::statusChanged);
}

PresenceStatus OwnPresence::preference() const {
    return m_services.preference.preference();
}

PresenceStatus OwnPresence::status() const {
    return effectiveOwnStatus(preference(), m_services.realtime.status());
}

QString OwnPresence::statusLabel() const {
    if (isSaving())
        return QStringLiteral("Kaydediliyor...");
    return m_services.localizer.translate(presenceLabelKey(status()));
}

QVariantList OwnPresence::choices() const {
    QVariantList choices;
    for (const PresenceStatus choice : kChoices) {
        choices.append(QVariantMap{{QStringLiteral("value"), core::presenceName(choice)},
                                   {QStringLiteral("label"), presenceChoiceLabel(choice)},
                                   {QStringLiteral("colour"), presenceColour(choice)},
                                   {QStringLiteral("current"), choice == preference()}});
    }
    return choices;
}

void OwnPresence::choose(const QString& status) {
    for (const PresenceStatus choice : kChoices) {
        if (core::presenceName(choice) == status) {
            core::fireAndForget(setPresence(choice), lcChat, "[app] choosing a presence");
            return;
        }
    }
}

QCoro::Task<bool> OwnPresence::setPresence(PresenceStatus preference) {
    // Stored ahead of the sign-in check, so a choice made while signed out is kept; that case
    // returns true because there is nothing to send.
    m_services.preference.setPreference(preference);
    const std::optional<core::SessionUser>& user = m_services.session.user();
    if (!m_services.session.isAuthenticated() || !user)
        co_return true;
    // This object can be destroyed while the request is awaited; the pointer is then null and the
    // code after the wait leaves the members alone.
    const QPointer<OwnPresence> self(this);
    // Read after the choice is stored, so it reflects the new one. While the connection is down it
    // can differ from the choice, and it is this status that gets published.
    const PresenceStatus effective = status();
    const QString name = core::presenceName(effective);
    m_services.session.updateUser(QJsonObject{{QStringLiteral("status"), name}});
    m_services.servers.updateMemberStatus(user->id, effective);

    // A count rather than a flag: when two choices overlap, the first answer must not end the
    // saving state of the second.
    ++m_saving;
    emit statusChanged();
    core::ProfileUpdate update;
    update.status = effective;
    QCoro::Task<bool> request =
        // The service answers with the updated user; the status was applied
        // before.
        awaitWrite(core::discardAnswer(m_services.users.updateMe(update)),
                   {m_services.toasts, m_services.localizer, "publishing the presence",
                    QStringLiteral("presence.error.updateFailed"), false});
    // A failure rolls nothing back here: the choice and the statuses applied above stay, and the
    // caller gets false.
    const bool saved = co_await std::move(request);
    if (self) {
        --m_saving;
        emit statusChanged();
    }
    co_return saved;
}

} // namespace parlevo::chat
