/*
 * Plays the part of the text area for a message composer: the tests hand the model a whole text
 * with a caret, then keys or picks, and read back its text, suggestion lists and signals. A picked
 * mention stands in the text as a name, while tokenText() gives the same message with ids. The
 * models get their services from services(), which reads one ServerStore filled once by
 * initTestCase(), so the expected lists and tokens all come from the names and ids set there. No
 * test changes that store and each builds its own models, so the tests do not depend on their
 * order.
 */
#include "client/chat/ServerStore.h"
#include "client/chat/composer/ComposerModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace parlevo;
using chat::ComposerModel;
using KeyAction = chat::ComposerModel::KeyAction;

namespace {

// An id of the token form, all one digit: id(1) = "11111111-1111-…".
QString id(int digit) {
    // Adds to the character '0', so the argument has to be 0 to 9 to give a digit.
    const QChar d = QChar(u'0' + digit);
    return QString(8, d) + u'-' + QString(4, d) + u'-' + QString(4, d) + u'-' + QString(4, d) +
           u'-' + QString(12, d);
}

// Serves as a key of the store alone and never appears in a token, so it needs no token form.
const QString kServer = QStringLiteral("server-1");

// The digit decides the id that the expected tokens carry: member(2, ...) is mentioned as "<@" +
// id(2) + ">".
core::ServerMember member(int digit, const QString& username, const QString& displayName) {
    core::ServerMember m;
    m.userId = id(digit);
    m.username = username;
    m.displayName = displayName;
    return m;
}

// A role is mentioned with an ampersand, so role(5, ...) becomes "<@&" + id(5) + ">".
core::Role role(int digit, const QString& name) {
    core::Role r;
    r.id = id(digit);
    r.name = name;
    r.mentionable = true;
    return r;
}

core::ServerCommand command(const QString& commandId, const QString& name, const QString& bot,
                            const QString& description = {},
                            QList<core::ServerCommand::Option> options = {}) {
    // The aggregate takes the description before the bot, the reverse of this function's
    // parameters. Keep the two apart when adding a field, as both are strings and a swap would
    // compile.
    return {commandId, name, description, bot, std::nullopt, std::move(options)};
}

// The ids, or "/name@bot" of commands, of the visible list.
QString listed(const ComposerModel& model) {
    QStringList out;
    // The two lists use different keys, so the mode decides which one is read. With nothing
    // suggested the result is an empty string, which keys_data() uses for "no list".
    const QVariantList items = model.commandMode() ? model.commandItems() : model.mentionItems();
    for (const QVariant& item : items) {
        const QVariantMap map = item.toMap();
        out << (model.commandMode()
                    ? map.value("name").toString() + u'@' + map.value("botName").toString()
                    : map.value("label").toString());
    }
    return out.join(u',');
}

} // namespace

// The composer's state as the text area drives it: suggestions and keys,
// picked commands, drafts per channel and loaded message content.
class TestChatComposerModel : public QObject {
    Q_OBJECT

    chat::ServerStore m_servers;

    // The current user is id(1), the member "me". Two keys get a text and the rest come back
    // unchanged; loadingContent() expects those two texts for ids that belong to nobody.
    ComposerModel::Services services() {
        return {m_servers, [] { return id(1); },
                [](const QString& key) {
                    if (key == QLatin1String("mentions.labelFallback"))
                        return QStringLiteral("unknown user");
                    if (key == QLatin1String("mentions.roleFallback"))
                        return QStringLiteral("unknown role");
                    return key;
                }};
    }

    // Typing `text` with the caret at `caret` (the end by default).
    static void type(ComposerModel& model, const QString& text, int caret = -1) {
        // Only a negative caret means the end; 0 is a real position, before the first character.
        model.setText(text, caret < 0 ? int(text.size()) : caret);
    }

private Q_SLOTS:
    // Qt Test runs this once, before the first test.
    void initTestCase() {
        core::Server server;
        server.id = kServer;
        server.name = QStringLiteral("Lab");
        m_servers.setServers({server});
        m_servers.setActiveServer(kServer);
        // Both other members and the role start with "gr", so one short query lists people and
        // roles together, and one more letter, "gre", leaves Grace out.
        m_servers.setMembers(kServer,
                             {member(1, "me", "Me Myself"), member(2, "grace", "Grace Hopper"),
                              member(3, "greg", "Gregory House")});
        m_servers.setRoles(kServer, {role(5, "Greeters")});
        // Two bots offer "roll", so that name alone does not tell which command is meant, while
        // "greet" has a single bot. The "(@group)" in its description lets a query with an @ in it
        // match a command.
        m_servers.setCommands(kServer,
                              {command("c1", "roll", "DiceBot", "Rolls a die", {{"sides", false}}),
                               command("c2", "roll", "LuckBot", "Rolls dice", {{"count", true}}),
                               command("c3", "greet", "HostBot", "Greets (@group) members")});
    }

    // Each row gives the keys pressed on the open list, then the text and the token form expected
    // after the pick.
    void pickingMentions_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tokens");
        QTest::newRow("enter") << QList<int>{Qt::Key_Return} << "hi @Grace Hopper !"
                               << "hi <@" + id(2) + "> !";
        QTest::newRow("tab") << QList<int>{Qt::Key_Tab} << "hi @Grace Hopper !"
                             << "hi <@" + id(2) + "> !";
        // The first entry is highlighted when the list opens, so one Down reaches the second,
        // Gregory.
        QTest::newRow("down, enter")
            << QList<int>{Qt::Key_Down, Qt::Key_Return} << "hi @Gregory House !"
            << "hi <@" + id(3) + "> !";
        // Up from index 0 goes round to index 2, the last of the three entries.
        QTest::newRow("up wraps to the roles")
            << QList<int>{Qt::Key_Up, Qt::Key_Enter} << "hi @Greeters !"
            << "hi <@&" + id(5) + "> !";
    }

    void pickingMentions() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, text);
        QFETCH(QString, tokens);
        ComposerModel model(services());
        QSignalSpy replaced(&model, &ComposerModel::textReplaced);
        // Caret 6 lies between "@gr" and "!", so the query is "gr" and the "!" has to survive the
        // pick.
        type(model, QStringLiteral("hi @gr!"), 6);
        QVERIFY(model.suggestionsVisible());
        QVERIFY(!model.commandMode());
        QCOMPARE(listed(model), QStringLiteral("Grace Hopper,Gregory House,Greeters"));
        QCOMPARE(model.mentionItems().first().toMap().value("secondary"), QStringLiteral("@grace"));
        QCOMPARE(model.mentionItems().last().toMap().value("sectionKey"),
                 QStringLiteral("mentions.section.roles"));

        // The keys before the last one move the highlight and the last one picks. All are answered
        // with Handled, so none reaches the text as a typed character or a send.
        for (int key : keys)
            QCOMPARE(model.key(key, Qt::NoModifier), KeyAction::Handled);
        QCOMPARE(model.text(), text);
        QCOMPARE(model.tokenText(), tokens);
        // The pick adds a space after the name and leaves the caret behind it, before the "!": "hi
        // @Grace Hopper !" has 18 characters and the caret is at 17.
        QCOMPARE(model.caret(), int(text.size()) - 1);
        QVERIFY(!model.suggestionsVisible());
        // Moving the highlight replaces no text, so even the rows with two keys give one signal.
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.first(), (QVariantList{text, int(text.size()) - 1}));

        // The view applies the text it was given: nothing changes. Typing
        // inside the mention turns it back into text.
        type(model, model.text(), model.caret());
        QCOMPARE(model.tokenText(), tokens);
        // Index 5 is the second letter of the name, so "@Grace Hopper" becomes "@Gace Hopper".
        // With the mention broken, the token form equals the plain text.
        type(model, model.text().remove(5, 1));
        QCOMPARE(model.tokenText(), model.text());
    }

    // Escape closes the list for the present text and caret. Setting the same pair again, as a
    // view echoing its state would, must not reopen it, and Return then sends instead of picking.
    void escapeClosesMentionsUntilTheCaretMoves() {
        ComposerModel model(services());
        type(model, QStringLiteral("hi @gr"));
        QCOMPARE(model.key(Qt::Key_Escape, Qt::NoModifier), KeyAction::Handled);
        QVERIFY(!model.suggestionsVisible());
        QCOMPARE(model.highlightedIndex(), -1);
        type(model, QStringLiteral("hi @gr"));
        QVERIFY(!model.suggestionsVisible());
        QCOMPARE(model.key(Qt::Key_Return, Qt::NoModifier), KeyAction::Send);

        // Moves the caret from 6 to 5, which makes the query "g" and opens the list again.
        model.setCaret(5);
        QVERIFY(model.suggestionsVisible());
        QCOMPARE(model.key(Qt::Key_Escape, Qt::NoModifier), KeyAction::Handled);
        // A changed text ends the closed state just as a moved caret does.
        type(model, QStringLiteral("hi @gre"));
        QCOMPARE(listed(model), QStringLiteral("Gregory House,Greeters"));
    }

    // The list column is what is suggested before the key is pressed; the action column is the
    // model's answer to the key.
    void keys_data() {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<KeyAction>("action");
        QTest::addColumn<QString>("list");
        // A test data column takes exactly the type it was declared with, so the key and modifier
        // enums are turned into int first.
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("enter sends")
            << false << "hello" << int(Qt::Key_Return) << none << KeyAction::Send << "";
        QTest::newRow("keypad enter sends")
            << false << "hello" << int(Qt::Key_Enter) << none << KeyAction::Send << "";
        QTest::newRow("shift enter: new line")
            << false << "hello" << int(Qt::Key_Return) << shift << KeyAction::NewLine << "";
        QTest::newRow("arrows without a list")
            << false << "hello" << int(Qt::Key_Down) << none << KeyAction::NotHandled << "";
        QTest::newRow("escape without a list")
            << false << "hello" << int(Qt::Key_Escape) << none << KeyAction::NotHandled << "";
        QTest::newRow("the mention list takes the arrows")
            << false << "@gr" << int(Qt::Key_Down) << none << KeyAction::Handled
            << "Grace Hopper,Gregory House,Greeters";
        QTest::newRow("the command list takes the arrows")
            << false << "/rol" << int(Qt::Key_Down) << none << KeyAction::Handled
            << "/roll@DiceBot,/roll@LuckBot";
        // The text fits both kinds: "@gr" would list mentions, but the leading slash wins and
        // "(@gr" is looked up among the commands, where it matches the description of "greet".
        QTest::newRow("commands before mentions") << false << "/(@gr" << int(Qt::Key_Up) << none
                                                  << KeyAction::Handled << "/greet@HostBot";
        // Unlike the mention list, an open command list leaves Escape to the caller.
        QTest::newRow("escape is not the command list's")
            << false << "/rol" << int(Qt::Key_Escape) << none << KeyAction::NotHandled
            << "/roll@DiceBot,/roll@LuckBot";
        // With the editor's purpose Escape means giving up the edit, even where the composer would
        // first close the mention list.
        QTest::newRow("the editor's escape cancels over the list")
            << true << "@gr" << int(Qt::Key_Escape) << none << KeyAction::Cancel
            << "Grace Hopper,Gregory House,Greeters";
        QTest::newRow("the editor's enter saves")
            << true << "fixed" << int(Qt::Key_Return) << none << KeyAction::Send << "";
    }

    void keys() {
        QFETCH(bool, editor);
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(KeyAction, action);
        QFETCH(QString, list);
        ComposerModel model(services(), editor ? ComposerModel::Purpose::Editor
                                               : ComposerModel::Purpose::Composer);
        type(model, text);
        QCOMPARE(listed(model), list);
        QCOMPARE(model.key(key, modifiers), action);
        // The model only answers with an action: for NewLine too, the text it holds stays as it
        // was.
        QCOMPARE(model.text(), text);
        // A comma means at least two entries, where the one Down in those rows leads to index 1.
        // The row with a single entry presses Up, which comes round to 0.
        if (action == KeyAction::Handled && key != Qt::Key_Escape)
            QCOMPARE(model.highlightedIndex(), list.count(u',') > 0 ? 1 : 0);
    }

    void pickingACommand() {
        ComposerModel model(services());
        QSignalSpy commandChanged(&model, &ComposerModel::commandChanged);
        // Caret 3 ends the query at "/ro"; the " 6" behind it is already an argument.
        type(model, QStringLiteral("/ro 6"), 3);
        QCOMPARE(model.commandItems().at(1).toMap().value("syntax"),
                 QStringLiteral("/roll <count>"));
        QVERIFY(!model.commandResolved());

        // The pick swaps "/ro" for "/roll" and keeps the argument, leaving the caret at 6, before
        // the "6".
        model.pick(1);
        QCOMPARE(model.text(), QStringLiteral("/roll 6"));
        QCOMPARE(model.caret(), 6);
        // The text "/roll" fits both bots, so the model has to remember the id of the entry
        // picked.
        QCOMPARE(model.pickedCommandId(), QStringLiteral("c2"));
        QVERIFY(model.commandResolved());
        QCOMPARE(model.commandBotName(), QStringLiteral("LuckBot"));
        QCOMPARE(model.commandSyntax(), QStringLiteral("/roll <count>"));
        QCOMPARE(model.commandDescription(), QStringLiteral("Rolls dice"));
        QCOMPARE(commandChanged.size(), 1);
        QVERIFY(!model.suggestionsVisible());

        // Arguments keep the pick; another name forgets it.
        type(model, QStringLiteral("/roll 20"));
        QCOMPARE(model.pickedCommandId(), QStringLiteral("c2"));
        // Caret 6 is right behind "/rolls", a name that no bot offers.
        type(model, QStringLiteral("/rolls 20"), 6);
        QCOMPARE(model.pickedCommandId(), QString());
        QVERIFY(!model.commandResolved());
        QCOMPARE(commandChanged.size(), 2);

        // A name only one bot offers resolves without a pick.
        type(model, QStringLiteral("/greet all"));
        QCOMPARE(model.commandBotName(), QStringLiteral("HostBot"));
    }

    // A draft is more than its text: the mentions behind the names and the picked command have to
    // come back with it.
    void draftsPerChannel() {
        ComposerModel model(services());
        QSignalSpy replaced(&model, &ComposerModel::textReplaced);
        model.setChannel(QStringLiteral("a"));
        type(model, QStringLiteral("hi @gr"));
        // The mention list is open here, so Return picks Grace instead of sending.
        model.key(Qt::Key_Return, Qt::NoModifier);
        const QString tokens = model.tokenText();

        model.setChannel(QStringLiteral("b"));
        QCOMPARE(model.text(), QString());
        // The signal is needed for an empty draft as well, or the view would go on showing the
        // text of channel a.
        QCOMPARE(replaced.last(), (QVariantList{QString(), 0}));
        type(model, QStringLiteral("/ro"));
        model.pick(0);

        model.setChannel(QStringLiteral("a"));
        QCOMPARE(model.text(), QStringLiteral("hi @Grace Hopper "));
        QCOMPARE(model.tokenText(), tokens);
        QCOMPARE(replaced.last(), (QVariantList{model.text(), int(model.text().size())}));
        // The command picked in b must not leak into a.
        QCOMPARE(model.pickedCommandId(), QString());

        model.setChannel(QStringLiteral("b"));
        QCOMPARE(model.text(), QStringLiteral("/roll "));
        QCOMPARE(model.pickedCommandId(), QStringLiteral("c1"));
        // Clearing has to empty the stored draft too, which shows only after leaving the channel
        // and coming back.
        model.clear();
        model.setChannel(QStringLiteral("a"));
        model.setChannel(QStringLiteral("b"));
        QCOMPARE(model.text(), QString());

        // The message editor keeps no drafts.
        ComposerModel editor(services(), ComposerModel::Purpose::Editor);
        editor.setChannel(QStringLiteral("a"));
        type(editor, QStringLiteral("draft"));
        editor.setChannel(QStringLiteral("b"));
        editor.setChannel(QStringLiteral("a"));
        QCOMPARE(editor.text(), QString());
    }

    // Typing announces in the composer's channel; a restored draft or a
    // loaded message is not typing.
    void typingAnnouncements() {
        QStringList announced;
        ComposerModel::Services typing = services();
        // The list is captured by reference and declared before the model, so it outlives it.
        typing.announceTyping = [&announced](const QString& channelId) {
            announced.append(channelId);
        };
        ComposerModel model(typing);
        model.setChannel(QStringLiteral("a"));
        type(model, QStringLiteral("h"));
        QCOMPARE(announced, QStringList{QStringLiteral("a")});
        model.setChannel(QStringLiteral("b"));
        model.setChannel(QStringLiteral("a"));
        model.loadTokenText(QStringLiteral("loaded"));
        // Two channel switches and a load have passed since the first announcement, and the count
        // is still 1.
        QCOMPARE(announced.size(), 1);
        type(model, QStringLiteral("loaded!"));
        QCOMPARE(announced, (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
    }

    // Ids 9 and 8 belong to nobody. Their mentions show the fallback texts but keep their ids, so
    // the token form comes back exactly as it was loaded and editing such a message does not lose
    // them.
    void loadingContent() {
        ComposerModel model(services());
        const QString content =
            "hey <@" + id(2) + "> and <@&" + id(5) + ">, <@" + id(9) + "> <@&" + id(8) + ">";
        model.loadTokenText(content);
        QCOMPARE(model.text(), QStringLiteral("hey @Grace Hopper and @Greeters, @unknown user "
                                              "@unknown role"));
        QCOMPARE(model.caret(), int(model.text().size()));
        QCOMPARE(int(model.mentions().size()), 4);
        QCOMPARE(model.tokenText(), content);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestChatComposerModel)
#include "tst_chat_composermodel.moc"
