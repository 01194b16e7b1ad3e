/*
 * Keeps a message text area's text, caret, recorded mentions and picked command in step with the
 * suggestions offered at the caret. Typing goes through setText() to update(), which stores the
 * new state, then rebuilds the suggestion lists and the resolved command and signals what changed.
 * Changes that start here, such as a pick, a draft or a loaded message, go through replace(),
 * which runs the same update() and then tells the view to show the result. Store changes enter at
 * refreshSuggestions(), which leaves the text alone. The triggers that pick() relies on are those
 * found by the latest recompute().
 */
#include "client/chat/composer/ComposerModel.h"

#include "client/chat/ServerStore.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/SessionStore.h"

#include <QVariantMap>

#include <algorithm>

namespace parlevo::chat {

namespace {

QString initialOf(const QString& text) {
    return text.isEmpty() ? QString() : text.left(1).toUpper();
}

} // namespace

ComposerModel::Services ComposerModel::services(const ServerStore& servers,
                                                const core::SessionStore& session,
                                                core::Localizer& localizer) {
    // The lambdas hold references and ask on each call, so a later change of user or language is
    // picked up, but session and localizer must outlive the model. The two typing callbacks stay
    // empty here; a composer that announces typing needs announceTyping filled in before
    // construction.
    return Services{
        servers,
        [&session] { return session.user() ? session.user()->id : QString(); },
        [&localizer](const QString& key) { return localizer.translate(key); },
        [&localizer](const QString& a, const QString& b) { return localizer.compareText(a, b); },
        [&localizer](const QString& text) { return localizer.lowerCaseText(text); },
    };
}

ComposerModel::ComposerModel(Services services, Purpose purpose, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_purpose(purpose) {
    if (m_purpose == Purpose::Composer && m_services.announceTyping) {
        // Without an isConnected callback the connection counts as up.
        auto connected = m_services.isConnected ? m_services.isConnected
                                                : std::function<bool()>([] { return true; });
        m_typing = std::make_unique<TypingAnnouncer>(
            [this] {
                // The channel is read when the announcement is made, not when the announcer is
                // built, so one announcer serves each channel in turn.
                if (!m_channelId.isEmpty())
                    m_services.announceTyping(m_channelId);
            },
            std::move(connected));
    }
    const ServerStore* servers = &m_services.servers;
    // Member and role changes of a server that is not open cannot affect the lists and are
    // skipped.
    const auto openServerChanged = [this](const QString& serverId) {
        if (serverId == this->serverId())
            refreshSuggestions();
    };
    // A replaced member or role list only changes what is offered: the
    // text, its recorded mentions and the drafts stay as typed.
    connect(servers, &ServerStore::membersChanged, this, openServerChanged);
    connect(servers, &ServerStore::rolesChanged, this, openServerChanged);
    connect(servers, &ServerStore::activeServerChanged, this, &ComposerModel::refreshSuggestions);
}

ComposerModel::~ComposerModel() = default;

QString ComposerModel::serverId() const {
    return m_services.servers.activeServerIdText();
}

QList<core::ServerCommand> ComposerModel::commands() const {
    return m_services.servers.commands(serverId());
}

QVariantList ComposerModel::commandItems() const {
    QVariantList items;
    // The slash is added for display only: a command named "ban" gives the name "/ban" and the
    // initial "B".
    for (const core::ServerCommand& command : m_commandList) {
        items.append(QVariantMap{
            {QStringLiteral("id"), command.id},
            {QStringLiteral("name"), u'/' + command.name},
            {QStringLiteral("botName"), command.botDisplayName},
            {QStringLiteral("syntax"), chat::commandSyntax(command)},
            {QStringLiteral("description"), command.description},
            {QStringLiteral("avatarUrl"), command.botAvatarUrl.value_or(QString())},
            {QStringLiteral("initial"), initialOf(command.name)},
        });
    }
    return items;
}

QVariantList ComposerModel::mentionItems() const {
    QVariantList items;
    const QString roleLabel = m_services.translate(QStringLiteral("mentions.roleTypeLabel"));
    for (const MentionSuggestion& item : m_mentionList) {
        const bool user = item.type == MentionType::User;
        const QString section = user ? QStringLiteral("users") : QStringLiteral("roles");
        items.append(QVariantMap{
            {QStringLiteral("section"), section},
            {QStringLiteral("sectionKey"), QStringLiteral("mentions.section.") + section},
            {QStringLiteral("id"), item.id},
            {QStringLiteral("label"), item.label},
            {QStringLiteral("secondary"), user ? u'@' + item.username : roleLabel},
            {QStringLiteral("color"), item.color.value_or(QString())},
            {QStringLiteral("avatarUrl"), item.avatarUrl.value_or(QString())},
            {QStringLiteral("initial"), initialOf(item.label)},
            {QStringLiteral("presence"), user ? core::presenceName(item.status) : QString()},
        });
    }
    return items;
}

QString ComposerModel::commandBotName() const {
    return m_resolved ? m_resolved->botDisplayName : QString();
}

QString ComposerModel::commandSyntax() const {
    // The chat:: prefix is needed because this member hides the free function of the same name.
    return m_resolved ? chat::commandSyntax(*m_resolved) : QString();
}

QString ComposerModel::commandDescription() const {
    return m_resolved ? m_resolved->description : QString();
}

QString ComposerModel::tokenText() const {
    return chat::tokenText(m_text, m_mentions);
}

void ComposerModel::setText(const QString& text, int caret) {
    // A caret outside the text is pulled to its nearest end: 9 in "hello" becomes 5.
    const qsizetype at = std::clamp<qsizetype>(caret, 0, text.size());
    // An unchanged report must stop here: going on to update() would reopen a mention list closed
    // with Escape.
    if (text == m_text && at == m_caret)
        return;
    // Only the caret moved, so mentions and pick carry over and no typing is announced.
    if (text == m_text) {
        update({text, m_mentions, at}, m_pickedCommandId, false);
        return;
    }
    // followEdit() compares the old text with the new one, so it has to run before update()
    // overwrites m_text.
    update({text, followEdit(m_text, text, m_mentions), at},
           keptCommandPick(text, commands(), m_pickedCommandId), true);
}

void ComposerModel::setCaret(int caret) {
    setText(m_text, caret);
}

ComposerModel::KeyAction ComposerModel::key(int key, int modifiers) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool vertical = key == Qt::Key_Down || key == Qt::Key_Up;
    const int step = key == Qt::Key_Down ? 1 : -1;
    // Tested before the suggestions, so an open mention list cannot absorb the editor's Escape.
    if (m_purpose == Purpose::Editor && key == Qt::Key_Escape)
        return KeyAction::Cancel;
    if (suggestionsVisible()) {
        if (vertical) {
            moveHighlight(step);
            return KeyAction::Handled;
        }
        // While a list is open, Enter picks from it instead of sending, with or without Shift.
        if (enter || key == Qt::Key_Tab) {
            pick(m_highlighted);
            return KeyAction::Handled;
        }
        // Escape belongs to the mention list only; the command list stays.
        if (!commandMode() && key == Qt::Key_Escape) {
            // recompute() is called directly because update() would clear this flag again.
            m_mentionsDismissed = true;
            recompute();
            emit suggestionsChanged();
            return KeyAction::Handled;
        }
    }
    if (enter)
        return (modifiers & Qt::ShiftModifier) ? KeyAction::NewLine : KeyAction::Send;
    return KeyAction::NotHandled;
}

void ComposerModel::pick(int index) {
    // With no list open the count is 0, so every index is refused. Past this check the matching
    // trigger is set, since recompute() fills a list only when it found one; that makes the
    // dereferences below valid.
    if (index < 0 || index >= visibleCount())
        return;
    if (commandMode()) {
        // Copied because replace() rebuilds m_commandList while command.id is still passed by
        // reference.
        const core::ServerCommand command = m_commandList.at(index);
        replace(insertCommand(m_text, m_mentions, *m_commandTrigger, command), command.id, true);
        return;
    }
    const ComposerEdit edit =
        insertMention(m_text, m_mentions, *m_mentionTrigger, m_mentionList.at(index));
    replace(edit, keptCommandPick(edit.text, commands(), m_pickedCommandId), true);
}

void ComposerModel::loadTokenText(const QString& tokenText) {
    const QString serverId = this->serverId();
    // Labels come from the server open at this moment, with translated fallbacks handed along.
    const MentionLabels labels(m_services.servers.members(serverId),
                               m_services.servers.roles(serverId),
                               m_services.translate(QStringLiteral("mentions.labelFallback")),
                               m_services.translate(QStringLiteral("mentions.roleFallback")));
    replace(shownText(tokenText, labels), {});
}

void ComposerModel::clear() {
    m_drafts.remove(m_channelId);
    replace({}, {});
}

void ComposerModel::setChannel(const QString& channelId) {
    if (channelId == m_channelId)
        return;
    // An editor keeps this empty draft, so changing its channel empties the text.
    Draft draft;
    if (m_purpose == Purpose::Composer) {
        // Empty text is not stored. No old draft can resurface in its place, because take()
        // removed it when the channel was entered.
        if (!m_text.isEmpty() && !m_channelId.isEmpty())
            m_drafts.insert(m_channelId, {m_text, m_mentions, m_pickedCommandId});
        draft = m_drafts.take(channelId);
    }
    // Set only after the old text was filed under the previous id. Handlers of channelChanged
    // still read the old text, as replace() comes later.
    m_channelId = channelId;
    if (m_typing)
        m_typing->reset();
    emit channelChanged();
    // A draft stores no caret, so it returns at the end: 2 for "hi".
    replace({draft.text, draft.mentions, draft.text.size()}, draft.pickedCommandId);
}

void ComposerModel::refreshSuggestions() {
    recompute();
    // Emitted whatever recompute() answers, because translated texts such as the role label can
    // change while the lists stay equal.
    emit suggestionsChanged();
    if (updateCommand())
        emit commandChanged();
}

void ComposerModel::replace(const ComposerEdit& edit, const QString& pickedCommandId,
                            bool announce) {
    // The comparison needs the old m_text, so it is made before update() runs. A pick that leaves
    // the text as it was is not announced.
    update(edit, pickedCommandId, announce && edit.text != m_text);
    // Sent last and even for equal text, so the view gets the clamped caret and handlers find the
    // lists already rebuilt.
    emit textReplaced(m_text, int(m_caret));
}

void ComposerModel::update(const ComposerEdit& edit, const QString& pickedCommandId,
                           bool announce) {
    m_text = edit.text;
    // Clamped against the new text, which is why m_text is assigned first.
    m_caret = std::clamp<qsizetype>(edit.caret, 0, m_text.size());
    m_mentions = edit.mentions;
    m_mentionsDismissed = false;
    // The pick can change while the resolved command stays the same, and pickedCommandId also
    // notifies through commandChanged.
    const bool pickChanged = pickedCommandId != m_pickedCommandId;
    m_pickedCommandId = pickedCommandId;
    if (announce && m_typing)
        m_typing->textChanged(m_text);
    emit textStateChanged();
    if (recompute())
        emit suggestionsChanged();
    // updateCommand() must stand first: after a true pickChanged, || would skip it and leave
    // m_resolved outdated.
    if (updateCommand() || pickChanged)
        emit commandChanged();
}

bool ComposerModel::recompute() {
    const QStringList before = visibleIds();
    const QList<core::ServerCommand> oldCommands = m_commandList;
    const QList<MentionSuggestion> oldMentions = m_mentionList;

    m_commandTrigger = commandTrigger(m_text, m_caret, m_services.lower);
    m_commandList = m_commandTrigger ? commandSuggestions(m_commandTrigger->query, commands(),
                                                          m_services.compare, m_services.lower)
                                     : QList<core::ServerCommand>();
    // The command list takes the keys first; a mention list is not shown
    // beside it.
    m_mentionTrigger.reset();
    m_mentionList.clear();
    // The test is for an empty command list, not a missing trigger, so a slash that matches no
    // command still leaves room for mentions.
    if (m_commandList.isEmpty() && !m_mentionsDismissed) {
        m_mentionTrigger = mentionTrigger(m_text, m_caret, m_services.lower);
        if (m_mentionTrigger) {
            const QString serverId = this->serverId();
            m_mentionList =
                mentionSuggestions(m_mentionTrigger->query, m_services.servers.members(serverId),
                                   m_services.servers.roles(serverId), m_services.currentUserId(),
                                   m_services.compare, m_services.lower)
                    .all();
        }
    }

    const int oldHighlight = m_highlighted;
    // Other ids, or the same ids in another order, send the highlight back to the first item; a
    // changed label alone leaves it in place.
    if (visibleIds() != before)
        m_highlighted = 0;
    // For an empty list the upper bound is max(0, -1) = 0, so the stored index never goes
    // negative; highlightedIndex() reports -1 instead.
    m_highlighted = std::clamp(m_highlighted, 0, std::max(0, visibleCount() - 1));
    // Whole items are compared here, not just ids, so a renamed entry is still reported to the
    // view.
    return oldHighlight != m_highlighted || oldCommands != m_commandList ||
           oldMentions != m_mentionList;
}

bool ComposerModel::updateCommand() {
    auto resolved = resolvedCommand(m_text, commands(), m_pickedCommandId);
    if (resolved == m_resolved)
        return false;
    m_resolved = std::move(resolved);
    return true;
}

void ComposerModel::moveHighlight(int step) {
    // key() calls this only while a list is visible, so the count is at least 1.
    m_highlighted = cycledIndex(m_highlighted, visibleCount(), step);
    emit suggestionsChanged();
}

int ComposerModel::visibleCount() const {
    return int(commandMode() ? m_commandList.size() : m_mentionList.size());
}

QStringList ComposerModel::visibleIds() const {
    QStringList ids;
    if (commandMode()) {
        for (const core::ServerCommand& command : m_commandList)
            ids.append(command.id);
    } else {
        for (const MentionSuggestion& item : m_mentionList)
            ids.append(item.id);
    }
    return ids;
}

} // namespace parlevo::chat
