#pragma once

#include "client/chat/composer/MentionSuggestions.h"
#include "client/chat/composer/MentionText.h"
#include "client/chat/composer/SlashCommands.h"
#include "client/chat/composer/TypingAnnouncer.h"
#include "client/core/permissions/RoleOrder.h"
#include "client/core/records/ServerRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

namespace parlevo::core {
class Localizer;
class SessionStore;
} // namespace parlevo::core

namespace parlevo::chat {

class ServerStore;

// What a message text area holds beside its characters: the mentions shown
// as "@label", the slash command the user picked, and the mention or command
// suggestions at the caret. The view reports every edit and key; when the
// model changes the text itself (a picked suggestion, a restored draft, a
// loaded message) it asks the view to apply it through textReplaced.
//
// The channel composer keeps one unsent draft per channel for as long as the
// application runs. The message editor is a second instance without drafts,
// where Escape always cancels.
class ComposerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A composer model belongs to the view that types into it.")
    Q_PROPERTY(QString text READ text NOTIFY textStateChanged)
    Q_PROPERTY(int caret READ caret NOTIFY textStateChanged)
    Q_PROPERTY(QString channelId READ channelId NOTIFY channelChanged)
    Q_PROPERTY(bool suggestionsVisible READ suggestionsVisible NOTIFY suggestionsChanged)
    // The visible list is the command list; otherwise the mention list.
    Q_PROPERTY(bool commandMode READ commandMode NOTIFY suggestionsChanged)
    // Maps: id, name ("/name"), botName, syntax, description, avatarUrl
    // (empty without a picture), initial.
    Q_PROPERTY(QVariantList commandItems READ commandItems NOTIFY suggestionsChanged)
    // Maps: section ("users" or "roles"), sectionKey, id, label, secondary,
    // color (empty for none), avatarUrl, initial, presence (empty for a
    // role); users first.
    Q_PROPERTY(QVariantList mentionItems READ mentionItems NOTIFY suggestionsChanged)
    // Into the visible list; -1 when nothing is shown.
    Q_PROPERTY(int highlightedIndex READ highlightedIndex NOTIFY suggestionsChanged)
    Q_PROPERTY(QString pickedCommandId READ pickedCommandId NOTIFY commandChanged)
    // The command bar: shown while the text resolves to one command.
    Q_PROPERTY(bool commandResolved READ commandResolved NOTIFY commandChanged)
    Q_PROPERTY(QString commandBotName READ commandBotName NOTIFY commandChanged)
    Q_PROPERTY(QString commandSyntax READ commandSyntax NOTIFY commandChanged)
    Q_PROPERTY(QString commandDescription READ commandDescription NOTIFY commandChanged)

public:
    enum class Purpose {
        // The channel composer: drafts per channel; Escape only closes a
        // mention list.
        Composer,
        // Editing a message: no drafts; Escape cancels the edit.
        Editor,
    };

    // What the view does with a key press after key().
    enum class KeyAction {
        // Not the model's key: the text area handles it.
        NotHandled,
        // Consumed (highlight moved, list closed, suggestion inserted).
        Handled,
        Send,
        NewLine,
        // Editor only: leave editing.
        Cancel,
    };
    Q_ENUM(KeyAction)

    // What the model reads; all of it outlives the model.
    struct Services {
        const ServerStore& servers;
        // The signed-in user, never offered as a mention.
        std::function<QString()> currentUserId;
        // A catalogue key in the interface language.
        std::function<QString(const QString& key)> translate;
        core::TextComparator compare = core::compareCodeUnits;
        TextLowering lower = lowerInvariant;
        // The composer announces typing in its channel through these; the
        // editor leaves them empty.
        std::function<void(const QString& channelId)> announceTyping = {};
        std::function<bool()> isConnected = {};
    };

    // The services of the application: the interface language's texts,
    // collation and lower-casing, and the signed-in user.
    static Services services(const ServerStore& servers, const core::SessionStore& session,
                             core::Localizer& localizer);

    explicit ComposerModel(Services services, Purpose purpose = Purpose::Composer,
                           QObject* parent = nullptr);
    ~ComposerModel() override;

    Purpose purpose() const { return m_purpose; }
    QString text() const { return m_text; }
    int caret() const { return int(m_caret); }
    const QList<RecordedMention>& mentions() const { return m_mentions; }
    QString channelId() const { return m_channelId; }
    bool suggestionsVisible() const { return commandMode() || !m_mentionList.isEmpty(); }
    bool commandMode() const { return !m_commandList.isEmpty(); }
    QVariantList commandItems() const;
    QVariantList mentionItems() const;
    int highlightedIndex() const { return suggestionsVisible() ? m_highlighted : -1; }
    QString pickedCommandId() const { return m_pickedCommandId; }
    bool commandResolved() const { return m_resolved.has_value(); }
    QString commandBotName() const;
    QString commandSyntax() const;
    QString commandDescription() const;

    // The text with mention tokens, as it is sent or saved.
    Q_INVOKABLE QString tokenText() const;

    // Every edit of the text area, with the caret after it.
    Q_INVOKABLE void setText(const QString& text, int caret);
    Q_INVOKABLE void setCaret(int caret);
    // A key press in the text area (Qt::Key and Qt::KeyboardModifiers).
    Q_INVOKABLE parlevo::chat::ComposerModel::KeyAction key(int key, int modifiers);
    // A click on an item of the visible list.
    Q_INVOKABLE void pick(int index);
    // Message content (a failed send, a message to edit): tokens become
    // labels; the caret goes to the end.
    Q_INVOKABLE void loadTokenText(const QString& tokenText);
    // Empties the text area (after a send): the channel's draft is gone.
    Q_INVOKABLE void clear();
    // The composer moves to another channel: the text stays as that
    // channel's draft, and the new channel's draft comes back.
    Q_INVOKABLE void setChannel(const QString& channelId);
    // The lists again, after the language or the open server changed.
    Q_INVOKABLE void refreshSuggestions();

signals:
    // The view must show this text and caret.
    void textReplaced(const QString& text, int caret);
    void textStateChanged();
    void channelChanged();
    void suggestionsChanged();
    void commandChanged();

private:
    struct Draft {
        QString text;
        QList<RecordedMention> mentions;
        QString pickedCommandId;
    };

    QString serverId() const;
    QList<core::ServerCommand> commands() const;
    // `announce`: the user picked a suggestion, which counts as typing; a
    // restored draft or loaded message does not.
    void replace(const ComposerEdit& edit, const QString& pickedCommandId, bool announce = false);
    // `announce`: the user typed, which tells the others.
    void update(const ComposerEdit& edit, const QString& pickedCommandId, bool announce);
    // Each answers whether anything changed.
    bool recompute();
    bool updateCommand();
    void moveHighlight(int step);
    int visibleCount() const;
    QStringList visibleIds() const;

    Services m_services;
    Purpose m_purpose;
    std::unique_ptr<TypingAnnouncer> m_typing;

    QString m_text;
    qsizetype m_caret = 0;
    QList<RecordedMention> m_mentions;
    QString m_pickedCommandId;
    std::optional<core::ServerCommand> m_resolved;

    // Escape closed the mention list; it stays closed until the text or the
    // caret changes.
    bool m_mentionsDismissed = false;
    std::optional<CommandTrigger> m_commandTrigger;
    QList<core::ServerCommand> m_commandList;
    std::optional<MentionTrigger> m_mentionTrigger;
    QList<MentionSuggestion> m_mentionList;
    int m_highlighted = 0;

    QString m_channelId;
    QHash<QString, Draft> m_drafts;
};

} // namespace parlevo::chat
