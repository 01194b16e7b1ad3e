/*
 * Drives a dialog that shows one person at a time. openProfile resets the state and starts load,
 * which fills the summary and the note; the getters then combine that summary with the server's
 * member record on each read, so there is no derived copy to keep in step. Edits change only
 * m_note, and its difference from m_savedNote is what asks for a save. Coroutines may outlive the
 * card or the person shown: they hold a QPointer, and load and closeProfile also compare
 * m_generation after waiting. Closing, also after messaging, goes through the note save before the
 * state is cleared.
 */
#include "client/chat/social/ProfileCard.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/ServerStore.h"
#include "client/chat/conversations/ConversationStore.h"
#include "client/chat/social/OwnPresence.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/api/UserApi.h"
#include "client/core/async/Fetched.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/async/SingleFlight.h"
#include "client/core/i18n/LocaleFormatter.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/UiLocale.h"
#include "client/core/permissions/MemberGroups.h"
#include "client/core/permissions/RoleOrder.h"
#include "client/ui/DisplayText.h"

#include <QVariantMap>

namespace parlevo::chat {

ProfileCard::ProfileCard(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_saves(std::make_unique<core::SingleFlight<bool>>()) {
    // Only the user's own card shows the live own presence; for others status() reads the loaded
    // summary, so this signal changes nothing there.
    connect(&m_services.presence, &OwnPresence::statusChanged, this, [this] {
        if (isSelf())
            emit statusChanged();
    });
    // The label is translated on each read, so a new language has to be announced for it to be
    // read again.
    connect(&m_services.localizer, &core::Localizer::localeChanged, this,
            &ProfileCard::statusChanged);
    // Name, nickname, badges, roles and header colour look the member up on each read. Announcing
    // the summary is therefore enough to refresh them, and no profile is fetched again.
    connect(&m_services.servers, &ServerStore::membersChanged, this,
            [this](const QString& serverId) {
                if (serverId == m_serverId)
                    emit summaryChanged();
            });
}

// Defined here because the header only declares SingleFlight, and destroying the unique_ptr needs
// the complete type.
ProfileCard::~ProfileCard() = default;

// Stays empty until the summary arrives, even if the member is already known, so the name does not
// appear ahead of the rest of the profile. The member's label wins over the profile's own names.
QString ProfileCard::name() const {
    if (!m_summary)
        return {};
    if (const ServerMember* member = m_services.servers.member(m_serverId, m_userId))
        return core::memberLabel(*member);
    return personName(m_summary->displayName, m_summary->username);
}

// A nickname of spaces alone counts as none. The comparison goes through the localizer, so a
// nickname it ranks equal to the display name is not shown a second time.
QString ProfileCard::nickname() const {
    const ServerMember* member = m_services.servers.member(m_serverId, m_userId);
    if (!member || !member->nickname || member->nickname->trimmed().isEmpty())
        return {};
    if (m_services.localizer.compareText(*member->nickname, member->displayName) == 0)
        return {};
    return member->nickname->trimmed();
}

QString ProfileCard::username() const {
    return m_summary ? m_summary->username : QString();
}

QString ProfileCard::avatarUrl() const {
    return m_summary ? m_summary->avatarUrl.value_or(QString()) : QString();
}

QString ProfileCard::initial() const {
    const QLocale language(core::localeTag(m_services.localizer.currentLocale()));
    return ui::initialOf(name(), language);
}

// Friendship comes first, server membership second. The user's own card gets no "not a friend"
// badge. A friendship date that is missing or cannot be parsed falls back to the plain friend
// badge, and a member without a valid join date adds nothing.
QStringList ProfileCard::badges() const {
    QStringList badges;
    if (!m_summary)
        return badges;
    core::Localizer& localizer = m_services.localizer;
    if (isFriend()) {
        const std::optional<QDateTime> since =
            m_summary->friendsSince ? core::parseDateValue(*m_summary->friendsSince) : std::nullopt;
        badges << (since ? localizer.translate(
                               QStringLiteral("profile.badge.friendSince"),
                               {{QStringLiteral("value"), localizer.formatDate(*since)}})
                         : localizer.translate(QStringLiteral("profile.badge.friend")));
    } else if (!isSelf()) {
        badges << localizer.translate(QStringLiteral("profile.badge.notFriend"));
    }
    const ServerMember* member = m_services.servers.member(m_serverId, m_userId);
    if (member && member->joinedAt.isValid())
        badges << localizer.translate(
            QStringLiteral("profile.badge.inServer"),
            {{QStringLiteral("value"), localizer.formatRelativeTime(member->joinedAt)}});
    return badges;
}

QString ProfileCard::headerColour() const {
    const ServerMember* member = m_services.servers.member(m_serverId, m_userId);
    core::Localizer& localizer = m_services.localizer;
    const std::optional<QString> colour =
        member ? core::memberNameColor(*member, m_services.servers.roles(m_serverId),
                                       [&localizer](const QString& a, const QString& b) {
                                           return localizer.compareText(a, b);
                                       })
               : std::nullopt;
    return colour.value_or(QStringLiteral("#5865f2"));
}

// Empty until the summary is loaded, and also for someone who is not a member of the server.
QVariantList ProfileCard::roles() const {
    QVariantList roles;
    const ServerMember* member = m_services.servers.member(m_serverId, m_userId);
    if (!member || !m_summary)
        return roles;
    core::Localizer& localizer = m_services.localizer;
    for (const core::Role& role :
         core::memberRolesInOrder(*member, m_services.servers.roles(m_serverId),
                                  [&localizer](const QString&a, const QString&b) {
                                      return localizer.compareText(a, b);
                                  }))
        roles.append(QVariantMap{{QStringLiteral("name"), role.name},
                                 {QStringLiteral("colour"), role.colorHex.value_or(QString())}});
    return roles;
}

QString ProfileCard::friendsSince() const {
    return m_summary ? m_summary->friendsSince.value_or(QString()) : QString();
}

// The summary's status is a snapshot from loading time, so the user's own card asks OwnPresence
// instead. Before the summary arrives nobody counts as self, and the result is offline.
PresenceStatus ProfileCard::status() const {
    if (isSelf())
        return m_services.presence.status();
    return m_summary ? m_summary->status : PresenceStatus::Offline;
}

QString ProfileCard::statusLabel() const {
    return m_services.localizer.translate(presenceLabelKey(status()));
}

QVariantList ProfileCard::mutualServers() const {
    QVariantList servers;
    if (!m_summary)
        return servers;
    const QLocale language(core::localeTag(m_services.localizer.currentLocale()));
    for (const core::MutualServer& server : m_summary->mutualServers)
        servers.append(
            QVariantMap{{QStringLiteral("serverId"), server.serverId},
                        {QStringLiteral("name"), server.name},
                        {QStringLiteral("initial"), ui::initialOf(server.name, language)},
                        {QStringLiteral("iconUrl"), server.iconUrl.value_or(QString())},
                        {QStringLiteral("memberCount"), server.memberCount}});
    return servers;
}

QVariantList ProfileCard::mutualFriends() const {
    QVariantList friends;
    if (!m_summary)
        return friends;
    for (const core::UserSummary& person : m_summary->mutualFriends)
        friends.append(QVariantMap{
            {QStringLiteral("userId"), person.userId},
            {QStringLiteral("name"), personName(person.displayName, person.username)},
            {QStringLiteral("username"), person.username},
            {QStringLiteral("avatarUrl"), person.avatarUrl.value_or(QString())},
            {QStringLiteral("initial"),
             ui::initialOf(personName(person.displayName, person.username),
                           QLocale(core::localeTag(m_services.localizer.currentLocale())))}});
    return friends;
}

// All fields are reset before the first signal, so a handler cannot read the new person together
// with the old summary or note. m_noteLoading is set here because saveNoteNow starts no save while
// it is true; otherwise the empty placeholder could be taken for the note.
void ProfileCard::openProfile(const QString& userId, const QString& serverId) {
    if (userId.isEmpty())
        return;
    ++m_generation;
    m_userId = userId;
    m_serverId = serverId;
    m_summary.reset();
    m_note.clear();
    m_savedNote.clear();
    m_noteLoading = true;
    emit profileChanged();
    emit summaryChanged();
    emit statusChanged();
    emit noteChanged();
    core::fireAndForget(load(), lcChat, "[app] loading a profile");
}

QCoro::Task<> ProfileCard::load() {
    if (!isOpen())
        co_return;
    const QPointer<ProfileCard> self(this);
    // Taken before the first wait. If A is opened with generation 1 and B with 2 before A has
    // answered, A's load resumes with 1, finds 2 and leaves B's data alone.
    const quint64 generation = m_generation;
    const QString userId = m_userId;
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    // Both tasks are created before either is awaited, so the two requests overlap instead of
    // running one after the other.
    QCoro::Task<core::Fetched<core::ProfileSummary>> profileRequest =
        core::fetch(m_services.users.getProfileSummary(userId));
    QCoro::Task<core::Fetched<core::UserNote>> noteRequest =
        core::fetch(m_services.users.getNote(userId));
    core::Fetched<core::ProfileSummary> profile = co_await std::move(profileRequest);
    core::Fetched<core::UserNote> note = co_await std::move(noteRequest);
    // self is tested first because reading m_generation needs a living card. An ended session
    // stops here without a toast.
    if (!self || generation != m_generation || profile.sessionEnded)
        co_return;
    if (!profile.value) {
        qCWarning(lcChat) << "[app] loading a profile failed:" << profile.error->code;
        toasts.error(
            localizer.getErrorMessage(*profile.error, QStringLiteral("profile.toast.loadFailed")));
        // Without a profile there is nothing to show, so the dialog closes even if the note was
        // read.
        clear();
        co_return;
    }
    m_summary = std::move(profile.value);
    // A note that could not be read starts empty.
    m_savedNote = note.value ? note.value->content : QString();
    m_note = m_savedNote;
    m_noteLoading = false;
    emit summaryChanged();
    emit statusChanged();
    emit noteChanged();
}

void ProfileCard::editNote(const QString& text) {
    // Cutting comes before comparing, so the text is measured as it would be kept. m_savedNote
    // stays untouched here.
    const QString limited = text.left(kNoteMaxLength);
    if (!isOpen() || limited == m_note)
        return;
    m_note = limited;
    emit noteChanged();
}

void ProfileCard::saveNote() {
    core::fireAndForget(saveNoteNow(), lcChat, "[app] saving a note");
}

// True also means there was nothing to save: with "abc" saved and "abc" in the area no request is
// sent, while "abcd" starts one.
QCoro::Task<bool> ProfileCard::saveNoteNow() {
    // A save asked for while one runs joins it.
    if (!m_saves->inFlight() && (!isOpen() || m_noteLoading || m_note == m_savedNote))
        co_return true;
    // Copied before waiting, because the members may describe another person by the time the save
    // runs or answers.
    const QPointer<ProfileCard> self(this);
    const Services services = m_services;
    const QString userId = m_userId;
    const QString text = m_note;
    QCoro::Task<bool> flight = m_saves->share(
        [self, services, userId, text] { return runSave(self, services, userId, text); });
    co_return co_await std::move(flight);
}

// Static and fed by value, so a save goes on after the card is gone. Services holds references,
// though, so the services themselves must outlive the save.
QCoro::Task<bool> ProfileCard::runSave(QPointer<ProfileCard> card, Services services,
                                       QString userId, QString text) {
    if (card) {
        card->m_noteSaving = true;
        emit card->noteChanged();
    }
    std::optional<core::UserNote> saved;
    std::optional<core::ApiError> failure;
    try {
        QCoro::Task<core::UserNote> request = services.users.saveNote(userId, text.trimmed());
        saved = co_await std::move(request);
    } catch (const core::ApiError& error) {
        failure = error;
    } catch (const core::SessionEnded&) {
        // An ended session counts as not saved but shows no error toast.
        co_return false;
    }
    if (failure) {
        qCWarning(lcChat) << "[app] saving a note failed:" << failure->code;
        services.toasts.error(services.localizer.getErrorMessage(
            *failure, QStringLiteral("profile.toast.noteSaveFailed")));
    }
    // With the card gone only the result is left to report; the failure toast above did not need
    // it.
    if (!card)
        co_return saved.has_value();
    card->m_noteSaving = false;
    // The answer (or, after a failure, the last saved text) is what the
    // area shows, as long as it still shows this person.
    if (card->m_userId == userId) {
        // The server's content is taken rather than the typed text, since the request carried a
        // trimmed copy: "hi " is sent as "hi".
        if (saved)
            card->m_savedNote = saved->content;
        card->m_note = card->m_savedNote;
    }
    emit card->noteChanged();
    co_return saved.has_value();
}

void ProfileCard::close() {
    core::fireAndForget(closeProfile(), lcChat, "[app] closing a profile");
}

QCoro::Task<> ProfileCard::closeProfile() {
    if (!isOpen())
        co_return;
    const QPointer<ProfileCard> self(this);
    // If another profile is opened during the save, the generation differs and the newly opened
    // dialog is not cleared.
    const quint64 generation = m_generation;
    QCoro::Task<bool> save = saveNoteNow();
    co_await std::move(save);
    if (self && generation == m_generation)
        clear();
}

// The raised generation makes a load still under way drop its answer. m_noteSaving is left alone,
// because it belongs to a running save, which resets it when it answers.
void ProfileCard::clear() {
    ++m_generation;
    m_userId.clear();
    m_serverId.clear();
    m_summary.reset();
    m_note.clear();
    m_savedNote.clear();
    m_noteLoading = false;
    emit profileChanged();
    emit summaryChanged();
    emit statusChanged();
    emit noteChanged();
}

void ProfileCard::message() {
    core::fireAndForget(openMessage(), lcChat, "[app] messaging from a profile");
}

QCoro::Task<bool> ProfileCard::openMessage() {
    if (!canMessage() || m_messaging)
        co_return false;
    const QPointer<ProfileCard> self(this);
    const core::ProfileSummary& summary = *m_summary;
    // Starts from what the conversation store has for this person and overwrites the fields that
    // the loaded profile also carries.
    DirectContact person = m_services.conversations.contactFor(summary.userId);
    person.username = summary.username;
    person.displayName = summary.displayName;
    person.avatarUrl = summary.avatarUrl;
    person.status = summary.status;
    person.isFriend = summary.isFriend;
    person.friendsSince = summary.friendsSince;
    // Set before the first wait, so a second click meanwhile returns false instead of opening the
    // conversation twice.
    m_messaging = true;
    emit messagingChanged();
    QCoro::Task<std::optional<QString>> opening =
        m_services.conversations.messagePerson(person, summary.directConversationId);
    const std::optional<QString> conversationId = co_await std::move(opening);
    if (!self)
        co_return conversationId.has_value();
    m_messaging = false;
    emit messagingChanged();
    // The dialog closes only on success, after its note save; on failure it stays open for another
    // try.
    if (conversationId) {
        QCoro::Task<> closing = closeProfile();
        co_await std::move(closing);
    }
    co_return conversationId.has_value();
}

} // namespace parlevo::chat
