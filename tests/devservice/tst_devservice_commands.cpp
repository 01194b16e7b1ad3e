/*
 * Drives a running service over HTTP and its chat hub to check that a bot's slash commands can be
 * listed, run and refused. The set-up seeds the demo workspace, logs in its first account and
 * finds the channels; the listing test then stores the two command ids that later tests send. Qt
 * Test runs the slots in the order they are declared, and they share one database, so those tests
 * depend on the listing test having run. The last slot deletes the bot and seeds again, so tests
 * that rely on the stored ids have to come before it.
 */
#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/seed/DemoSeed.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

// The demo studio's bot: its commands are listed like any bot's, and running
// one posts the bot's answer as an ordinary message.
class TestCommands : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;
    ServiceHarness::Account ada, member;
    // Filled by initTestCase, except rollId and echoId, which stay empty until
    // studioListsTheBotsCommands has run.
    QString studioId, guildId, general, voice, guildChannel, rollId, echoId;

    QString run(const QString& channelId) const {
        return "/api/channels/" + channelId + "/interactions/commands";
    }

    QJsonArray commandsOf(const QString& serverId, const QString& token) {
        return h.call("GET", "/api/servers/" + serverId + "/commands", {}, token).json.toArray();
    }

    // Reads with ada's token whoever posted, so ada must be able to read the channel. With limit=1
    // the page holds just the newest message.
    QJsonObject newestMessage(const QString& channelId) {
        return h
            .call("GET", "/api/channels/" + channelId + "/messages?limit=1", {}, ada.accessToken)
            .object()
            .value("messages")
            .toArray()
            .last()
            .toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        // Seeding returns the accounts with their passwords, so it has to come after the start and
        // before the login below.
        const auto accounts = devservice::seedDemo(h.service().context());
        const auto login = h.call("POST", "/api/auth/login",
                                  QJsonObject{{"identifier", accounts.first().username},
                                              {"password", accounts.first().password}});
        ada = {login.object().value("user").toObject().value("id").toString(),
               accounts.first().username,
               login.object().value("accessToken").toString(),
               {}};
        QVERIFY(!ada.accessToken.isEmpty());
        // There is no join step for this account: the tests below use its token in the studio
        // straight away, so signing up after the seed has to make it a member there.
        member = h.signUp("member");
        for (const auto& s : h.call("GET", "/api/servers", {}, ada.accessToken).json.toArray()) {
            const QString id = s.toObject().value("id").toString();
            const bool studio = s.toObject().value("name").toString() == "Parlevo Studio";
            (studio ? studioId : guildId) = id;
            for (const auto& c :
                 h.call("GET", "/api/servers/" + id + "/channels", {}, ada.accessToken)
                     .json.toArray()) {
                const auto channel = c.toObject();
                const QString channelId = channel.value("id").toString();
                // In the studio the name is tested before the type, so general is taken first and
                // the voice channel is then found by type. In the guild any text channel will do,
                // and the last one listed is kept.
                if (!studio && channel.value("type").toString() == "text")
                    guildChannel = channelId;
                else if (studio && channel.value("name").toString() == "general")
                    general = channelId;
                else if (studio && channel.value("type").toString() == "voice")
                    voice = channelId;
            }
        }
        // When a check in initTestCase fails, Qt Test runs none of the test slots, so no request
        // is built from an empty id.
        QVERIFY(!studioId.isEmpty() && !general.isEmpty() && !voice.isEmpty() &&
                !guildChannel.isEmpty());
    }

    // Rebuilds each command's usage line from its options and compares the whole list, which
    // checks names, order and required options at once.
    void studioListsTheBotsCommands() {
        const auto commands = commandsOf(studioId, member.accessToken);
        QCOMPARE(commands.size(), 2);
        QStringList syntax;
        for (const auto& value : commands) {
            const auto command = value.toObject();
            QCOMPARE(command.value("botDisplayName").toString(), QString("Studio Helper"));
            QVERIFY(command.value("botAvatarUrl").isNull());
            QVERIFY(!command.value("id").toString().isEmpty());
            QVERIFY(!command.value("description").toString().isEmpty());
            QString line = "/" + command.value("name").toString();
            for (const auto& option : command.value("options").toArray()) {
                const auto o = option.toObject();
                // A required option goes in angle brackets and an optional one in square brackets,
                // so roll, whose sides option is not required, becomes /roll [sides].
                line += o.value("required").toBool() ? " <" + o.value("name").toString() + ">"
                                                     : " [" + o.value("name").toString() + "]";
            }
            // Whatever is not roll is stored as echo, which holds because the list has two entries
            // and the comparison after the loop checks both names.
            syntax << line;
            (command.value("name").toString() == "roll" ? rollId : echoId) =
                command.value("id").toString();
        }
        QCOMPARE(syntax, QStringList({"/echo <text>", "/roll [sides]"}));
        QVERIFY(commandsOf(guildId, ada.accessToken).isEmpty());

        // The bot is a member like any other, shown as present.
        bool listed = false;
        for (const auto& m :
             h.call("GET", "/api/servers/" + studioId + "/members", {}, ada.accessToken)
                 .json.toArray()) {
            if (m.toObject().value("displayName").toString() == "Studio Helper") {
                listed = m.toObject().value("isBot").toBool() &&
                         m.toObject().value("status").toString() == "online";
            }
        }
        QVERIFY(listed);
    }

    // The request itself answers 204 without the bot's reply, so the reply is looked for in two
    // other places: the live event sent to a listener and the channel's history.
    void runningACommandPostsTheAnswer() {
        // The listener has to be connected and in the channel before the command runs, or the
        // announcement would go out with nobody there to catch it.
        auto listener = std::make_unique<HubTestClient>();
        const auto negotiation =
            h.call("POST", "/hubs/chat/negotiate?negotiateVersion=1", {}, ada.accessToken);
        QVERIFY(listener->connectTo(h.origin(), ada.accessToken,
                                    negotiation.object().value("connectionToken").toString()));
        QVERIFY(!listener->invoke("JoinChannel", {general}).contains("error"));

        // Spaces around the input and a name in capitals must still match the roll command, with
        // 20 as the sides.
        const auto rolled = h.call("POST", run(general),
                                   QJsonObject{{"commandId", rollId}, {"rawInput", "  /ROLL 20 "}},
                                   member.accessToken);
        QCOMPARE(rolled.status, 204);
        const auto announced = listener->waitForEvent("NewMessage");
        QVERIFY(announced);
        QCOMPARE(announced->value("authorDisplayName").toString(), QString("Studio Helper"));
        static const QRegularExpression answer(
            QStringLiteral("^🎲 member rolled (\\d+) \\(d20\\)$"));
        const auto match = answer.match(announced->value("content").toString());
        QVERIFY2(match.hasMatch(), qPrintable(announced->value("content").toString()));
        // The roll is random, so only its range is checked: with 20 sides, 1 and 20 both pass,
        // while 0 or 21 would fail.
        QVERIFY(match.captured(1).toInt() >= 1 && match.captured(1).toInt() <= 20);
        QCOMPARE(newestMessage(general).value("id"), announced->value("id"));

        // The two spaces before hello and the one at the end are dropped, while the space between
        // the words stays.
        QCOMPARE(h.call("POST", run(general),
                        QJsonObject{{"commandId", echoId}, {"rawInput", "/echo  hello studio "}},
                        member.accessToken)
                     .status,
                 204);
        QCOMPARE(newestMessage(general).value("content").toString(), QString("hello studio"));
    }

    // Each row names its channel and command by a short key that the test turns into an id; a key
    // with no entry is sent as it is, which is how the unknown rows work. An empty command or a
    // null input leaves that field out of the body.
    void refusalsChangeNothing_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QJsonValue>("rawInput");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("no command")
            << "general"
            << "" << QJsonValue("/roll") << 400 << "messages.command_selection_required";
        QTest::newRow("unknown command")
            << "general"
            << "unknown" << QJsonValue("/roll") << 404 << "messages.command_target_not_found";
        // The roll command exists, but in the studio and not in the guild, so the lookup has to be
        // tied to the channel's server.
        QTest::newRow("command of another server")
            << "guild"
            << "roll" << QJsonValue("/roll") << 404 << "messages.command_target_not_found";
        QTest::newRow("no input") << "general"
                                  << "roll" << QJsonValue() << 400
                                  << "messages.command_format_invalid";
        QTest::newRow("no slash") << "general"
                                  << "roll" << QJsonValue("roll 6") << 400
                                  << "messages.command_format_invalid";
        // The slash is followed by a space, so there is no name to read, and the 6 must not be
        // taken for one.
        QTest::newRow("slash alone")
            << "general"
            << "roll" << QJsonValue(" / 6") << 400 << "messages.command_format_invalid";
        // The input is 4006 characters long: six for the command and its space, then 4000 of text.
        QTest::newRow("too long") << "general"
                                  << "echo" << QJsonValue("/echo " + QString(4000, 'x')) << 400
                                  << "messages.command_format_invalid";
        QTest::newRow("other name")
            << "general"
            << "roll" << QJsonValue("/echo 6") << 400 << "messages.command_name_mismatch";
        // Rules out matching by prefix: /rolling begins with /roll but is another name.
        QTest::newRow("longer name")
            << "general"
            << "roll" << QJsonValue("/rolling") << 400 << "messages.command_name_mismatch";
        QTest::newRow("one side") << "general"
                                  << "roll" << QJsonValue("/roll 1") << 400
                                  << "messages.command_validation_failed";
        QTest::newRow("sides not a number")
            << "general"
            << "roll" << QJsonValue("/roll many") << 400 << "messages.command_validation_failed";
        QTest::newRow("nothing to echo")
            << "general"
            << "echo" << QJsonValue("/echo   ") << 400 << "messages.command_validation_failed";
        QTest::newRow("voice channel")
            << "voice"
            << "roll" << QJsonValue("/roll") << 400 << "messages.request_invalid";
        QTest::newRow("unknown channel")
            << "nowhere"
            << "roll" << QJsonValue("/roll") << 404 << "channels.channel_not_found";
        QTest::newRow("input not text")
            << "general"
            << "roll" << QJsonValue(6) << 400 << "messages.request_invalid";
    }

    void refusalsChangeNothing() {
        QFETCH(QString, channel);
        QFETCH(QString, command);
        QFETCH(QJsonValue, rawInput);
        QFETCH(int, status);
        QFETCH(QString, code);
        const QHash<QString, QString> channels{
            {"general", general}, {"guild", guildChannel}, {"voice", voice}};
        const QHash<QString, QString> commands{{"roll", rollId}, {"echo", echoId}};
        QJsonObject body;
        if (!command.isEmpty())
            body.insert("commandId", commands.value(command, command));
        if (!rawInput.isUndefined() && !rawInput.isNull())
            body.insert("rawInput", rawInput);
        const QString before = h.databaseFingerprint();
        const auto reply =
            h.call("POST", run(channels.value(channel, channel)), body, member.accessToken);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        QCOMPARE(h.databaseFingerprint(), before);
    }

    // Each obstacle has its own code: not a member, no permission to write, muted. The rule and
    // the mute are undone after their check, and the last run gets 204 to show that nothing is
    // left in the way.
    void onlyMembersWhoMayWriteRunCommands() {
        auto& ctx = h.service().context();
        const QJsonObject roll{{"commandId", rollId}, {"rawInput", "/roll"}};
        const QString outsiderId = h.signUp("outsider").id;
        const auto outsider =
            h.call("POST", "/api/auth/login",
                   QJsonObject{{"identifier", "outsider"}, {"password", "correct horse battery"}})
                .object()
                .value("accessToken")
                .toString();
        // A new account starts out in the studio, so it is taken out here, directly through the
        // service, before it counts as an outsider.
        ctx.servers.removeMember(studioId, outsiderId);
        // A non-member gets not found instead of a permission error, so the reply does not give
        // away that the channel exists.
        QCOMPARE(h.call("POST", run(general), roll, outsider).code(),
                 QString("channels.channel_not_found"));
        QCOMPARE(h.call("GET", "/api/servers/" + studioId + "/commands", {}, outsider).status, 404);

        const auto setRules = [&](const QJsonArray& rules) {
            return h
                .call("PUT", "/api/servers/" + studioId + "/channels/" + general + "/permissions",
                      QJsonObject{{"overrides", rules}}, ada.accessToken)
                .status;
        };
        QCOMPARE(setRules({QJsonObject{{"targetType", "Everyone"},
                                       {"denyPermissions", QJsonArray{"SendMessages"}}}}),
                 204);
        QCOMPARE(h.call("POST", run(general), roll, member.accessToken).code(),
                 QString("permissions.missing"));
        // An empty list clears the rule. With it still in place, the next refusal could come from
        // the missing permission instead of the mute.
        QCOMPARE(setRules({}), 204);

        ctx.db.exec("UPDATE members SET is_text_muted = 1 WHERE user_id = ?", {member.id});
        QCOMPARE(h.call("POST", run(general), roll, member.accessToken).code(),
                 QString("messages.send_blocked"));
        ctx.db.exec("UPDATE members SET is_text_muted = 0 WHERE user_id = ?", {member.id});
        QCOMPARE(h.call("POST", run(general), roll, member.accessToken).status, 204);
    }

    // A bot that left the server offers nothing there; a workspace seeded
    // before the bot existed gets it at the next start.
    void theBotComesAndGoes() {
        auto& ctx = h.service().context();
        // Only the membership goes and the bot's user row stays, so this shows that commands
        // depend on the bot being in the server.
        ctx.db.exec("DELETE FROM members WHERE user_id = (SELECT id FROM users WHERE is_bot = 1)");
        QVERIFY(commandsOf(studioId, ada.accessToken).isEmpty());
        QCOMPARE(h.call("POST", run(general),
                        QJsonObject{{"commandId", rollId}, {"rawInput", "/roll"}}, ada.accessToken)
                     .code(),
                 QString("messages.command_target_not_found"));

        ctx.db.exec(
            "DELETE FROM messages WHERE author_id IN (SELECT id FROM users WHERE is_bot = 1)");
        ctx.db.exec("DELETE FROM users WHERE is_bot = 1");
        // This second seeding runs on a workspace that already exists, and both commands have to
        // be back after it.
        devservice::seedDemo(ctx);
        QCOMPARE(commandsOf(studioId, ada.accessToken).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_devservice_commands.moc"
