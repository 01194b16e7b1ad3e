/*
 * Keeps one card per invite code, fills it from a lookup and carries out its button.
 * InviteCards::card() creates the card and starts lookUp(), which hands the result to setInvite();
 * the card then derives its state, texts and button from the invite, the clock and the server list
 * whenever they are read. A press goes from InviteCard::activate() through run() to the function
 * InviteCards supplied, which opens or joins the server. The coroutines can outlast their objects,
 * so they test a QPointer after waiting before they touch members.
 */
#include "client/chat/conversations/InviteCards.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/InviteOpener.h"
#include "client/chat/ServerStore.h"
#include "client/chat/Workspace.h"
#include "client/core/api/ApiError.h"
#include "client/core/api/InviteApi.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"

#include <QPointer>
#include <QQmlEngine>

namespace parlevo::chat {

InviteCard::InviteCard(QString code, Services services, QObject* parent)
    : QObject(parent)
    , m_code(std::move(code))
    , m_services(std::move(services)) {
    // Membership and texts are not stored in the card but read from these two services, so QML has
    // to be told to read them again when either changes.
    connect(&m_services.servers, &ServerStore::serversChanged, this, &InviteCard::changed);
    connect(&m_services.localizer, &core::Localizer::localeChanged, this, &InviteCard::changed);
}

// Worked out against now() on each read, so run() refuses an invite that expired after the card
// was last drawn. Loading outranks any invite already held.
InviteCard::State InviteCard::state() const {
    if (m_loading)
        return State::Loading;
    if (!m_invite)
        return State::Unavailable;
    switch (inviteValidity(*m_invite, m_services.now())) {
    case InviteValidity::Expired:
        return State::Expired;
    case InviteValidity::UsedUp:
        return State::UsedUp;
    case InviteValidity::Temporary:
        return State::Temporary;
    case InviteValidity::Permanent:
        break;
    }
    return State::Permanent;
}

QString InviteCard::serverId() const {
    return m_invite ? m_invite->serverId : QString();
}

QString InviteCard::serverName() const {
    return m_invite ? m_invite->serverName : QString();
}

QString InviteCard::serverIconUrl() const {
    return m_invite ? m_invite->serverIconUrl.value_or(QString()) : QString();
}

QString InviteCard::serverInitials() const {
    // The chat:: prefix is needed because the member of the same name hides the free function.
    return chat::serverInitials(serverName());
}

int InviteCard::memberCount() const {
    return m_invite ? m_invite->memberCount : 0;
}

QString InviteCard::statusText() const {
    const core::Localizer& localizer = m_services.localizer;
    switch (state()) {
    case State::Loading:
        return localizer.translate(QStringLiteral("social.inviteCard.loading"));
    case State::Unavailable:
        return localizer.translate(QStringLiteral("social.inviteCard.unavailable"));
    case State::Expired:
        return localizer.translate(QStringLiteral("social.inviteCard.expired"));
    case State::UsedUp:
        return localizer.translate(QStringLiteral("social.inviteCard.maxUsesReached"));
    case State::Temporary:
        return localizer.translate(QStringLiteral("social.inviteCard.temporary"));
    case State::Permanent:
        break;
    }
    return localizer.translate(QStringLiteral("social.inviteCard.permanent"));
}

bool InviteCard::isMember() const {
    // Without an invite the user counts as no member, so the button text falls back to joining.
    return m_invite && m_services.servers.server(m_invite->serverId);
}

QString InviteCard::buttonText() const {
    const core::Localizer& localizer = m_services.localizer;
    if (m_busy)
        return localizer.translate(QStringLiteral("social.inviteCard.opening"));
    return isMember() ? localizer.translate(QStringLiteral("social.actions.open"))
                      : localizer.translate(QStringLiteral("social.actions.join"));
}

bool InviteCard::canActivate() const {
    const State current = state();
    return !m_busy && (current == State::Temporary || current == State::Permanent);
}

void InviteCard::setLoading() {
    if (m_loading)
        return;
    m_loading = true;
    emit changed();
}

// An empty invite means the lookup failed: the card becomes Unavailable, which is what makes
// InviteCards::card() try again. Both fields are set before changed(), as its listeners read the
// state at once.
void InviteCard::setInvite(std::optional<core::InvitePreview> invite) {
    m_loading = false;
    m_invite = std::move(invite);
    emit changed();
}

void InviteCard::activate() {
    core::fireAndForget(run(), lcChat, "[app] opening an invite card");
}

QCoro::Task<> InviteCard::run() {
    // Checked here and not just in the button, because activate() can be called at any time. A
    // second press during the first finds m_busy set and ends here.
    if (!canActivate())
        co_return;
    // The card may be destroyed while the action runs; without this guard the code after the wait
    // would write to freed memory.
    const QPointer<InviteCard> self(this);
    m_busy = true;
    emit changed();
    QCoro::Task<> action = m_services.activate(m_code);
    co_await std::move(action);
    if (!self)
        co_return;
    m_busy = false;
    emit changed();
}

InviteCards::InviteCards(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {}

InviteCards::~InviteCards() = default;

QString InviteCards::inviteCode(const QString& content) const {
    return inviteCodeOf(content).value_or(QString());
}

InviteCard* InviteCards::card(const QString& code) {
    if (code.isEmpty())
        return nullptr;
    InviteCard* card = m_cards.value(code);
    if (!card) {
        // The card gets its own Services, whose action leads back to this object's activate().
        // Capturing this holds because the card is a child and goes when this object does.
        card = new InviteCard(code,
                              {m_services.localizer, m_services.servers, m_services.now,
                               [this](const QString& cardCode) {
                                   return activate(cardCode);
                               }},
                              this);
        // The card belongs to this object and stays in m_cards. Stating so keeps the QML engine
        // from claiming an object it receives from an invokable method.
        QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
        // Inserted before the lookup starts, because lookUp() finds the card through m_cards and
        // may finish without ever suspending.
        m_cards.insert(code, card);
        core::fireAndForget(lookUp(code), lcChat, "[app] looking up an invite");
    } else if (card->state() == InviteCard::State::Unavailable) {
        // Leaving Unavailable before the lookup starts means that further calls for the same code,
        // while it runs, do not start another.
        card->setLoading();
        core::fireAndForget(lookUp(code), lcChat, "[app] looking up an invite");
    }
    return card;
}

QCoro::Task<> InviteCards::lookUp(QString code) {
    const QPointer<InviteCards> self(this);
    // Stays empty when the request fails or the session ends, so the card still leaves its loading
    // state and shows as unavailable.
    std::optional<core::InvitePreview> invite;
    try {
        QCoro::Task<core::InvitePreview> request = m_services.invites.get(code);
        invite = co_await std::move(request);
    } catch (const core::ApiError& error) {
        qCInfo(lcChat) << "[app] an invite lookup failed:" << error.code;
    } catch (const core::SessionEnded&) {
    }
    if (!self)
        co_return;
    if (InviteCard* card = m_cards.value(code))
        card->setInvite(std::move(invite));
}

QCoro::Task<> InviteCards::activate(QString code) {
    const InviteCard* card = m_cards.value(code);
    if (!card)
        co_return;
    // Membership is read at the press, so a server joined since the card appeared is opened, not
    // joined again. With no current workspace the press ends without effect.
    if (card->isMember()) {
        if (Workspace* workspace = m_services.workspace()) {
            QCoro::Task<> opening = workspace->selectServer(card->serverId());
            co_await std::move(opening);
        }
        co_return;
    }
    QCoro::Task<> joining = m_services.opener.openInvite(code);
    co_await std::move(joining);
}

} // namespace parlevo::chat
