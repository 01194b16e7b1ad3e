/*
 * Feeds the composer functions small texts and compares the results with short strings. Builders
 * with single-digit ids make the members, roles, commands and mentions, and the describe, labels
 * and listed helpers flatten returned lists so that one table cell can hold a whole expected
 * result. Qt Test runs a slot once per row when a slot of the same name plus _data exists, and
 * QFETCH reads the row's columns by name. Offsets count UTF-16 units from zero, with the end of a
 * range exclusive. The typing test replaces the clock, the connection state and the sender with
 * lambdas over local variables, so it needs no waiting.
 */
#include "client/chat/composer/MentionSuggestions.h"
#include "client/chat/composer/MentionText.h"
#include "client/chat/composer/SlashCommands.h"
#include "client/chat/composer/TypingAnnouncer.h"
#include "client/core/i18n/LocaleFormatter.h"

#include <QTest>

using namespace parlevo;
using chat::CommandResolution;
using chat::MentionType;
using chat::RecordedMention;

namespace {

// An id of the token form, all one digit: id(1) = "11111111-1111-…".
QString id(int digit) {
    // The digit has to be 0 to 9, since 10 would give ':' and the result would no longer be a
    // hexadecimal id.
    const QChar d = QChar(u'0' + digit);
    return QString(8, d) + u'-' + QString(4, d) + u'-' + QString(4, d) + u'-' + QString(4, d) +
           u'-' + QString(12, d);
}

QString userToken(int digit) {
    return QStringLiteral("<@%1>").arg(id(digit));
}

// The ampersand is the whole difference from a user token, so the same digit can stand for a user
// and a role without the two tokens being equal.
QString roleToken(int digit) {
    return QStringLiteral("<@&%1>").arg(id(digit));
}

// The end is derived from the label, with one extra place for the '@': "Ada" at 3 gives 3 + 1 + 3
// = 7. Nothing is checked against a text, so the caller must pass the offset of the '@' itself.
RecordedMention mention(MentionType type, int digit, const QString& label, qsizetype start) {
    return {id(digit), type, label, start, start + 1 + label.size()};
}

// "u1@3-7 r2@10-17": type, id digit and range of each mention.
QString describe(const QList<RecordedMention>& mentions) {
    QStringList parts;
    for (const RecordedMention& m : mentions) {
        // The label is left out of the summary, so a comparison of these strings covers kind, id
        // and range but not the recorded label.
        parts << QStringLiteral("%1%2@%3-%4")
                     .arg(QChar(m.type == MentionType::Role ? u'r' : u'u'))
                     .arg(m.id.left(1))
                     .arg(m.start)
                     .arg(m.end);
    }
    // An empty list gives an empty string, which is how rows write "no mentions".
    return parts.join(u' ');
}

// "T:hi U:1 R:2": the kind of each segment and its text or id digit.
QString describe(const QList<chat::ContentSegment>& segments) {
    QStringList parts;
    for (const chat::ContentSegment& s : segments) {
        // Text is kept whole while ids are cut to their first character. There is no default
        // branch, so a kind added to the enum would leave no trace in the summary until it gets a
        // case here.
        switch (s.kind) {
        case chat::ContentSegment::Kind::Text:
            parts << QStringLiteral("T:") + s.value;
            break;
        case chat::ContentSegment::Kind::User:
            parts << QStringLiteral("U:") + s.value.left(1);
            break;
        case chat::ContentSegment::Kind::Role:
            parts << QStringLiteral("R:") + s.value.left(1);
            break;
        }
    }
    // The bar makes spaces at the edges of a text segment visible, as in "T:hi |U:1".
    return parts.join(u'|');
}

// A missing nickname and a blank one are different inputs: the default is no value at all, while a
// caller can pass "  " to get a nickname made of spaces.
core::ServerMember member(int digit, const QString& username, const QString& displayName,
                          std::optional<QString> nickname = {}, QStringList roleIds = {}) {
    core::ServerMember m;
    m.userId = id(digit);
    m.username = username;
    m.displayName = displayName;
    m.nickname = std::move(nickname);
    m.roleIds = std::move(roleIds);
    return m;
}

// Roles are mentionable unless the caller says otherwise, and the system default flag has no
// parameter, so a test that needs it sets it afterwards.
core::Role role(const QString& roleId, const QString& name, int position, bool mentionable = true,
                std::optional<QString> color = {}) {
    core::Role r;
    r.id = roleId;
    r.name = name;
    r.position = position;
    r.mentionable = mentionable;
    r.colorHex = std::move(color);
    return r;
}

core::ServerCommand command(const QString& commandId, const QString& name, const QString& bot,
                            const QString& description = {},
                            QList<core::ServerCommand::Option> options = {}) {
    // The values go in by position, and id, name, description and bot name are all strings.
    // Swapping two of them would still compile and only show up as wrong expectations.
    return {commandId, name, description, bot, std::nullopt, std::move(options)};
}

// The labels of a suggestion list, comma-separated.
QString labels(const QList<chat::MentionSuggestion>& items) {
    // The order of the list is kept, so comparing this string checks the ranking as well as which
    // items were found.
    QStringList out;
    for (const chat::MentionSuggestion& item : items)
        out << item.label;
    return out.join(u',');
}

// "name/bot" of each command, comma-separated.
QString listed(const QList<core::ServerCommand>& commands) {
    // The bot is part of each entry because two bots can offer a command of the same name, and the
    // name alone could not tell which came first.
    QStringList out;
    for (const core::ServerCommand& c : commands)
        out << c.name + u'/' + c.botDisplayName;
    return out.join(u',');
}

} // namespace

// Needed for the enum to serve as a test column and be read back with QFETCH. The macro belongs
// outside any namespace and before the first use of the type in that role.
Q_DECLARE_METATYPE(parlevo::chat::CommandResolution::Kind)

// The composer's rules: mention tokens and labels, mention and command
// suggestions, what sending does with a "/" text, and the typing throttle.
class TestChatComposer : public QObject {
    Q_OBJECT

    core::LocaleFormatter m_formatter;

    // Knows users 1 and 2 and role 5, so any other id falls back to one of the two "unknown"
    // labels. User 2 has both a display name and a nickname, which lets a row check which one is
    // shown.
    chat::MentionLabels knownLabels() const {
        return chat::MentionLabels(
            {member(1, QStringLiteral("ada"), QStringLiteral("Ada Lovelace")),
             member(2, QStringLiteral("grace"), QStringLiteral("Grace Hopper"),
                    QStringLiteral("Amazing Grace"))},
            {role(id(5), QStringLiteral("Admins"), 2)}, QStringLiteral("unknown user"),
            QStringLiteral("unknown role"));
    }

private Q_SLOTS:
    void tokensRoundTrip_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("segments");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("plain") << "just text"
                               << "T:just text"
                               << "just text"
                               << "";
        // Empty content gives no segments at all, not one empty text segment.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
        // The ranges follow from the shown text: "hi " takes 3 places, "@Ada Lovelace" 13 more up
        // to 16, " and " 5 up to 21, and "@Admins" 7 up to 28.
        QTest::newRow("user and role") << "hi " + userToken(1) + " and " + roleToken(5) + "!"
                                       << "T:hi |U:1|T: and |R:5|T:!"
                                       << "hi @Ada Lovelace and @Admins!"
                                       << "u1@3-16 r5@21-28";
        QTest::newRow("nickname wins") << userToken(2) << "U:2"
                                       << "@Amazing Grace"
                                       << "u2@0-14";
        // No empty text segment appears between the tokens, and the ranges share the offset 13.
        // Because ends are exclusive, touching ranges do not overlap and both must turn back into
        // tokens.
        QTest::newRow("adjacent tokens") << userToken(1) + roleToken(5) << "U:1|R:5"
                                         << "@Ada Lovelace@Admins"
                                         << "u1@0-13 r5@13-20";
        // The fallback label is only for display. The mention still records the real id, so
        // editing a message that names an unknown user does not lose the token.
        QTest::newRow("unknown ids keep their tokens")
            << userToken(7) + " " + roleToken(8) << "U:7|T: |R:8"
            << "@unknown user @unknown role"
            << "u7@0-13 r8@14-27";
        // Upper-case digits are accepted and keep their case, since the round trip has to return
        // the content unchanged.
        QTest::newRow("upper-case hex") << "<@ABCDEF12-3456-7890-ABCD-EF1234567890>"
                                        << "U:A"
                                        << "@unknown user"
                                        << "uA@0-13";
        // One id is too short and the other has the right group lengths but letters that are not
        // hexadecimal. Both stay ordinary text with no mention recorded.
        QTest::newRow("short id stays text") << "<@1234> <@&zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz>"
                                             << "T:<@1234> <@&zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz>"
                                             << "<@1234> <@&zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz>"
                                             << "";
    }

    // Takes stored content apart, loads it as editable text and turns it back into content. The
    // way back needs the text and the mentions together, because the shown labels alone do not
    // carry the ids.
    void tokensRoundTrip() {
        QFETCH(QString, content);
        QFETCH(QString, segments);
        QFETCH(QString, shown);
        QFETCH(QString, mentions);
        QCOMPARE(describe(chat::parseContent(content)), segments);
        const chat::ComposerEdit loaded = chat::shownText(content, knownLabels());
        QCOMPARE(loaded.text, shown);
        // Loading puts the caret behind the last character, so for empty content it is 0.
        QCOMPARE(loaded.caret, shown.size());
        QCOMPARE(describe(loaded.mentions), mentions);
        QCOMPARE(chat::plainContent(content, knownLabels()), shown);
        QCOMPARE(chat::tokenText(loaded.text, loaded.mentions), content);
    }

    // The text has 16 characters, with "@Ada" at 0-4 and "@Admins" at 9-16. The helper makes "Ad"
    // at 1 into 1-4, inside the first mention, and "Admins2" at 9 into 9-17, one past the end.
    void tokenTextSkipsBrokenRanges() {
        const QString shown = QStringLiteral("@Ada and @Admins");
        // Out of order, one overlapping the first and one past the end.
        const QList<RecordedMention> recorded{
            mention(MentionType::Role, 5, QStringLiteral("Admins"), 9),
            mention(MentionType::User, 1, QStringLiteral("Ada"), 0),
            mention(MentionType::User, 2, QStringLiteral("Ad"), 1),
            mention(MentionType::User, 3, QStringLiteral("Admins2"), 9),
        };
        // The role is recorded before the user and yet both are replaced at the right places, so
        // the result must not depend on the order of the list.
        QCOMPARE(chat::tokenText(shown, recorded), userToken(1) + " and " + roleToken(5));
    }

    void editsFollowMentions_data() {
        // "hi @Ada and @Admins ok": u1 at 3-7, r5 at 12-19.
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("mentions");
        QTest::addColumn<QString>("sent");
        QTest::newRow("typing at the end")
            << "hi @Ada and @Admins okay"
            << "u1@3-7 r5@12-19"
            << "hi " + userToken(1) + " and " + roleToken(5) + " okay";
        // Three characters before both mentions move both ranges by 3: 3-7 becomes 6-10 and 12-19
        // becomes 15-22.
        QTest::newRow("typing at the start")
            << "oh hi @Ada and @Admins ok"
            << "u1@6-10 r5@15-22"
            << "oh hi " + userToken(1) + " and " + roleToken(5) + " ok";
        // Losing one letter of its label ends a mention, and what remains goes out as plain text.
        // The later role stays a mention and moves back by one, from 12-19 to 11-18.
        QTest::newRow("deleting inside the first") << "hi @Aa and @Admins ok"
                                                   << "r5@11-18"
                                                   << "hi @Aa and " + roleToken(5) + " ok";
        QTest::newRow("typing inside the second") << "hi @Ada and @Admxins ok"
                                                  << "u1@3-7"
                                                  << "hi " + userToken(1) + " and @Admxins ok";
        // The five characters ", Bob" go in at 7, exactly where the first range ends. An edit that
        // touches the end does not count as inside, so the first mention stays and the second
        // moves from 12 to 17.
        QTest::newRow("pasting between them")
            << "hi @Ada, Bob and @Admins ok"
            << "u1@3-7 r5@17-24"
            << "hi " + userToken(1) + ", Bob and " + roleToken(5) + " ok";
        // The replaced stretch runs from 3 to 19 and covers both ranges, so neither mention
        // survives.
        QTest::newRow("selection across both replaced") << "hi there ok"
                                                        << ""
                                                        << "hi there ok";
        QTest::newRow("cleared") << ""
                                 << ""
                                 << "";
    }

    void editsFollowMentions() {
        QFETCH(QString, after);
        QFETCH(QString, mentions);
        QFETCH(QString, sent);
        const QString before = QStringLiteral("hi @Ada and @Admins ok");
        const QList<RecordedMention> recorded{
            mention(MentionType::User, 1, QStringLiteral("Ada"), 3),
            mention(MentionType::Role, 5, QStringLiteral("Admins"), 12)};
        // The function is given just the texts before and after, with no edit position, so the
        // changed stretch has to come from comparing the two.
        const QList<RecordedMention> kept = chat::followEdit(before, after, recorded);
        QCOMPARE(describe(kept), mentions);
        // Sending with the kept mentions shows the effect of a dropped one: its label is sent as
        // typed, without a token.
        QCOMPARE(chat::tokenText(after, kept), sent);
    }

    // In the "at" column -1 means that no trigger is expected. The caret is an offset between
    // characters, so 0 stands before the first one.
    void mentionTrigger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("query");
        QTest::newRow("bare @") << "@" << 1 << 0 << "";
        // The query comes back in lower case, "ad" for a typed "Ad".
        QTest::newRow("after a space") << "hi @Ad" << 6 << 3 << "ad";
        // An opening bracket counts as a word boundary, as a space does, so a mention can start
        // right behind it.
        QTest::newRow("after a parenthesis") << "(@gr" << 4 << 1 << "gr";
        QTest::newRow("after a bracket") << "[@gr" << 4 << 1 << "gr";
        QTest::newRow("after a brace") << "{@gr" << 4 << 1 << "gr";
        // With a letter before the '@' there is no trigger, which keeps mail addresses from
        // opening the suggestions.
        QTest::newRow("after a letter") << "mail@gr" << 7 << -1 << "";
        // The query stops at the caret: of "@grace" with the caret at 6, just "gr" is used.
        QTest::newRow("caret inside the run") << "hi @grace ok" << 6 << 3 << "gr";
        QTest::newRow("space after the run") << "@ada x" << 6 << -1 << "";
        // The second '@' follows another '@', which is not a boundary, and the search does not
        // fall back to the first one.
        QTest::newRow("two @") << "@@ad" << 4 << -1 << "";
        QTest::newRow("caret at the start") << "@ad" << 0 << -1 << "";
        QTest::newRow("after a new line") << "hi\n@x" << 5 << 3 << "x";
    }

    void mentionTrigger() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, at);
        QFETCH(QString, query);
        const auto trigger = chat::mentionTrigger(text, caret);
        // Rows with -1 end here, as there is no trigger whose fields could be compared.
        QCOMPARE(trigger.has_value(), at >= 0);
        if (trigger) {
            QCOMPARE(trigger->at, at);
            QCOMPARE(trigger->caret, caret);
            QCOMPARE(trigger->query, query);
        }
    }

    void mentionSuggestionsFilterAndOrder_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("users");
        QTest::addColumn<QString>("roles");
        // Two single roles plus six of the nine crews make the limit of 8. "Crew Quiet" has
        // position 8 and would stand second, but it is not mentionable.
        QTest::newRow("empty query: roles only, at most 8")
            << ""
            << ""
            << "Admins,Işıklar,Crew 1,Crew 2,Crew 3,Crew 4,Crew 5,Crew 6";
        // A typed query lowers the role limit from 8 to 5.
        QTest::newRow("query: at most 5 roles") << "cr"
                                                << ""
                                                << "Crew 1,Crew 2,Crew 3,Crew 4,Crew 5";
        // Each hit starts with "a" in some name: Émile has the display name "Amélie" and Zed
        // "Alan". The results are sorted by the label shown, not by the name that matched.
        // "Işıklar" contains an "a" but does not start with it, so it is absent.
        QTest::newRow("nickname, display name or username") << "a"
                                                            << "Ada Lovelace,adam,Émile,Zed"
                                                            << "Admins";
        // The match comes from the username "bzz", while the label stays the nickname.
        QTest::newRow("username only") << "bz"
                                       << "Émile"
                                       << "";
        QTest::newRow("upper-case typed") << "ADA"
                                          << "Ada Lovelace,adam"
                                          << "";
        // Turkish rules turn "I" into the dotless "ı", so "Işıklar" begins with "ış". The usual
        // lower-casing would give "i" and miss the role.
        QTest::newRow("turkish lower-casing") << "ış"
                                              << ""
                                              << "Işıklar";
        // Nine members match, so "Member 9" is the one cut off.
        QTest::newRow("at most 8 members")
            << "member"
            << "Member 1,Member 2,Member 3,Member 4,Member 5,Member 6,Member 7,Member 8"
            << "";
        QTest::newRow("nobody") << "xyz"
                                << ""
                                << "";
    }

    void mentionSuggestionsFilterAndOrder() {
        QFETCH(QString, query);
        QFETCH(QString, users);
        QFETCH(QString, roles);
        // Case and sort order come in as functions, so the suggestions follow the interface
        // language. Both lambdas here use Turkish, on which the expected order and the "ış" row
        // depend.
        const auto lower = [this](const QString& text) {
            return m_formatter.lowerCaseText(core::UiLocale::Tr, text);
        };
        const auto compare = [this](const QString& a, const QString& b) {
            return m_formatter.compareText(core::UiLocale::Tr, a, b);
        };

        QList<core::Role> serverRoles{
            role(QStringLiteral("everyone"), QStringLiteral("@everyone"), 0),
            role(QStringLiteral("admins"), QStringLiteral("Admins"), 9, true,
                 QStringLiteral("#E74C3C")),
            role(QStringLiteral("quiet"), QStringLiteral("Crew Quiet"), 8, false),
            role(QStringLiteral("light"), QStringLiteral("Işıklar"), 7)};
        serverRoles.first().isSystemDefault = true;
        // The crews share position 1 and are added from 9 down to 1, so their ascending order in
        // the results has to come from comparing names.
        for (int i = 9; i >= 1; --i)
            serverRoles << role(QStringLiteral("crew%1").arg(i), QStringLiteral("Crew %1").arg(i),
                                1);

        // Both names start with "a", yet no row expects this member: its id is passed as the
        // current user, who is not offered to themselves.
        core::ServerMember me = member(0, QStringLiteral("admin.me"), QStringLiteral("Admiral"));
        core::ServerMember muted = member(3, QStringLiteral("adrian"), QStringLiteral("Adrian"));
        // Adrian would match "a" as well, but a member with mentions turned off is left out of the
        // suggestions.
        muted.mentionsEnabled = false;
        QList<core::ServerMember> members{
            me, muted,
            member(1, QStringLiteral("ada"), QStringLiteral("Ada Lovelace"), {},
                   {QStringLiteral("admins")}),
            member(2, QStringLiteral("zed"), QStringLiteral("Zed"), QStringLiteral("  ")),
            member(4, QStringLiteral("adam"), QStringLiteral("adam")),
            member(6, QStringLiteral("bzz"), QStringLiteral("Amélie"), QStringLiteral("Émile")),
            // User 2's blank nickname reads as none; user 7 matches "a" by the
            // display name under the nickname.
            member(7, QStringLiteral("zed2"), QStringLiteral("Alan"), QStringLiteral("Zed"))};
        for (int i = 1; i <= 9; ++i) {
            // The helper gives all nine the id of digit 8, so the id is overwritten below to keep
            // the members distinct.
            core::ServerMember m =
                member(8, QStringLiteral("member%1").arg(i), QStringLiteral("Member %1").arg(i));
            m.userId = QStringLiteral("member-%1").arg(i);
            members << m;
        }

        // The query is trimmed and lower-cased before the call, so the function receives it in the
        // same form that the lower function gives the names.
        const chat::MentionSuggestions found = chat::mentionSuggestions(
            lower(query.trimmed()), members, serverRoles, me.userId, compare, lower);
        QCOMPARE(labels(found.users), users);
        QCOMPARE(labels(found.roles), roles);
        QStringList sections{users, roles};
        // Null and empty strings compare equal in Qt, so this drops the empty sections. Without it
        // a row with no users would expect a leading comma. The joined list also fixes the order,
        // users before roles.
        sections.removeAll(QString());
        QCOMPARE(labels(found.all()), sections.join(u','));
        // Ada has no colour of her own; the expected one belongs to the "admins" role she holds.
        if (query == QLatin1String("a")) {
            QCOMPARE(found.users.first().color, std::optional<QString>(QStringLiteral("#E74C3C")));
            QCOMPARE(found.users.first().username, QStringLiteral("ada"));
            QCOMPARE(found.roles.first().color, std::optional<QString>(QStringLiteral("#E74C3C")));
        }
    }

    void pickingAMention() {
        // "hey @gr| and @Admins": picking Grace replaces "@gr" and moves the role.
        const QString text = QStringLiteral("hey @gr and @Admins");
        const QList<RecordedMention> recorded{
            mention(MentionType::Role, 5, QStringLiteral("Admins"), 12)};
        // Offset 7 is right behind "@gr", which starts at 4, so the trigger covers 4-7.
        const auto trigger = chat::mentionTrigger(text, 7);
        QVERIFY(trigger);
        chat::MentionSuggestion grace;
        grace.type = MentionType::User;
        grace.id = id(2);
        grace.label = QStringLiteral("Grace Hopper");
        const chat::ComposerEdit edit = chat::insertMention(text, recorded, *trigger, grace);
        // The inserted label brings its own space although one already follows, hence the two
        // spaces. Three characters give way to 14, so the caret goes from 4 to 18 and the role
        // moves by 11, from 12-19 to 23-30. The added space is outside the new mention, which ends
        // at 17.
        QCOMPARE(edit.text, QStringLiteral("hey @Grace Hopper  and @Admins"));
        QCOMPARE(edit.caret, 18);
        QCOMPARE(describe(edit.mentions), QStringLiteral("u2@4-17 r5@23-30"));
        QCOMPARE(chat::tokenText(edit.text, edit.mentions),
                 "hey " + userToken(2) + "  and " + roleToken(5));

        // The index wraps at both ends of a list of three. With -1, meaning nothing selected, a
        // step forward lands on the first entry, and an empty list gives -1.
        QCOMPARE(chat::cycledIndex(0, 3, -1), 2);
        QCOMPARE(chat::cycledIndex(2, 3, 1), 0);
        QCOMPARE(chat::cycledIndex(-1, 3, 1), 0);
        QCOMPARE(chat::cycledIndex(0, 0, 1), -1);
    }

    // An empty command id means that no command is expected, and the raw input is filled just for
    // the rows that run one.
    void commandResolution_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("attachments");
        QTest::addColumn<bool>("reply");
        QTest::addColumn<CommandResolution::Kind>("kind");
        QTest::addColumn<QString>("commandId");
        QTest::addColumn<QString>("rawInput");
        using K = CommandResolution::Kind;
        QTest::newRow("blank") << "  "
                               << "" << false << false << K::Nothing << ""
                               << "";
        // Attachments turn an otherwise empty text into a message that can be sent.
        QTest::newRow("attachments only") << ""
                                          << "" << true << false << K::PlainMessage << ""
                                          << "";
        // The raw input is the typed text without the outer spaces.
        QTest::newRow("one bot offers it") << "  /roll 20 "
                                           << "" << false << false << K::Run << "roll"
                                           << "/roll 20";
        // The name is matched without regard to case, but the raw input keeps what was typed.
        QTest::newRow("typed in capitals") << "/ROLL"
                                           << "" << false << false << K::Run << "roll"
                                           << "/ROLL";
        QTest::newRow("two bots, no pick") << "/echo hi"
                                           << "" << false << false << K::Ambiguous << ""
                                           << "";
        QTest::newRow("two bots, picked")
            << "/echo hi"
            << "echo-parrot" << false << false << K::Run << "echo-parrot"
            << "/echo hi";
        // The picked id exists but belongs to a command of another name, so it cannot decide
        // between the two bots.
        QTest::newRow("two bots, stale pick") << "/echo hi"
                                              << "roll" << false << false << K::Ambiguous << ""
                                              << "";
        // Only one bot offers "roll", so the name settles the choice and the unrelated pick does
        // no harm.
        QTest::newRow("pick of another name ignored")
            << "/roll"
            << "echo-bot" << false << false << K::Run << "roll"
            << "/roll";
        QTest::newRow("unknown name") << "/dance now"
                                      << "" << false << false << K::PlainMessage << ""
                                      << "";
        // The whole word has to match a name; starting with one is not enough, and the text goes
        // out as an ordinary message.
        QTest::newRow("longer word") << "/rolling"
                                     << "" << false << false << K::PlainMessage << ""
                                     << "";
        QTest::newRow("slash alone") << "/"
                                     << "" << false << false << K::PlainMessage << ""
                                     << "";
        QTest::newRow("slash later") << "see /roll"
                                     << "" << false << false << K::PlainMessage << ""
                                     << "";
        // A command cannot carry a reply or attachments. The result still names the command, but
        // its raw input stays empty.
        QTest::newRow("with a reply target") << "/roll"
                                             << "" << false << true << K::Unsupported << "roll"
                                             << "";
        QTest::newRow("with attachments") << "/roll"
                                          << "" << true << false << K::Unsupported << "roll"
                                          << "";
        // The choice between bots comes before the check for replies and attachments, so this row
        // is ambiguous and not unsupported.
        QTest::newRow("ambiguity first") << "/echo"
                                         << "" << true << true << K::Ambiguous << ""
                                         << "";
        // No command matches, so the limits on commands do not apply and the reply is sent as
        // usual.
        QTest::newRow("unknown name with a reply") << "/dance"
                                                   << "" << false << true << K::PlainMessage << ""
                                                   << "";
    }

    void commandResolution() {
        QFETCH(QString, text);
        QFETCH(QString, picked);
        QFETCH(bool, attachments);
        QFETCH(bool, reply);
        QFETCH(CommandResolution::Kind, kind);
        QFETCH(QString, commandId);
        QFETCH(QString, rawInput);
        const QList<core::ServerCommand> commands{
            command(QStringLiteral("roll"), QStringLiteral("roll"), QStringLiteral("Dice")),
            command(QStringLiteral("echo-bot"), QStringLiteral("echo"), QStringLiteral("Echo")),
            command(QStringLiteral("echo-parrot"), QStringLiteral("echo"),
                    QStringLiteral("Parrot"))};
        const CommandResolution resolution =
            chat::resolveCommand(text, commands, picked, attachments, reply);
        QCOMPARE(resolution.kind, kind);
        QCOMPARE(resolution.command ? resolution.command->id : QString(), commandId);
        QCOMPARE(resolution.rawInput, rawInput);
        // The command bar shows what a send would run.
        const auto shown = chat::resolvedCommand(text, commands, picked);
        // This call gets neither the attachments nor the reply, so in the unsupported rows it must
        // still find the same command.
        QCOMPARE(shown ? shown->id : QString(), commandId);
    }

    // A "-" in the query column means no trigger, as opposed to an empty query, which is what a
    // lone slash gives.
    void commandCompletion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("offered");
        // Sorted by name and then by bot, so "echo/Echo" precedes "echo/Parrot" although the test
        // adds them the other way round.
        const QString all =
            QStringLiteral("echo/Echo,echo/Parrot,poll/Vote,prune/Janitor,remind/Clock,roll/Dice");
        QTest::newRow("just the slash") << "/" << 1 << "" << all;
        QTest::newRow("caret before the slash") << "/ro" << 0 << "-"
                                                << "";
        // Names that start with the query come first. The others contain "ro" elsewhere, in the
        // bot name "Parrot" and in the description "Asks the ROOM", so the search covers those
        // fields and ignores case.
        QTest::newRow("name prefix, then contains") << "/Ro" << 3 << "ro"
                                                    << "roll/Dice,echo/Parrot,poll/Vote";
        QTest::newRow("leading spaces") << "  /pr x" << 5 << "pr"
                                        << "prune/Janitor";
        // Only the "r" before the caret counts. "remind" and "roll" start with it, and the three
        // behind them contain it in a name, bot or description.
        QTest::newRow("caret inside the word") << "/roll 5" << 2 << "r"
                                               << "remind/Clock,roll/Dice,echo/Parrot,"
                                                  "poll/Vote,prune/Janitor";
        QTest::newRow("caret in the arguments") << "/roll 5" << 7 << "-"
                                                << "";
        QTest::newRow("not at the start") << "a /ro" << 5 << "-"
                                          << "";
    }

    void commandCompletion() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, query);
        QFETCH(QString, offered);
        const QList<core::ServerCommand> commands{
            command(QStringLiteral("1"), QStringLiteral("roll"), QStringLiteral("Dice"),
                    QStringLiteral("Rolls a die")),
            command(QStringLiteral("2"), QStringLiteral("echo"), QStringLiteral("Parrot"),
                    QStringLiteral("Says it again")),
            command(QStringLiteral("3"), QStringLiteral("echo"), QStringLiteral("Echo"),
                    QStringLiteral("Says it again")),
            command(QStringLiteral("4"), QStringLiteral("remind"), QStringLiteral("Clock"),
                    QStringLiteral("Sets a timer")),
            command(QStringLiteral("5"), QStringLiteral("poll"), QStringLiteral("Vote"),
                    QStringLiteral("Asks the ROOM")),
            command(QStringLiteral("6"), QStringLiteral("prune"), QStringLiteral("Janitor"),
                    QStringLiteral("Removes old messages"))};
        const auto trigger = chat::commandTrigger(text, caret);
        QCOMPARE(trigger ? trigger->query : QStringLiteral("-"), query);
        if (trigger)
            QCOMPARE(listed(chat::commandSuggestions(trigger->query, commands)), offered);

        // There have to be more commands than the limit for the cut to show, so raising the limit
        // to 10 or beyond calls for a longer list here.
        QList<core::ServerCommand> many;
        for (int i = 0; i < 10; ++i)
            many << command(QString::number(i), QStringLiteral("c%1").arg(i), QStringLiteral("B"));
        QCOMPARE(chat::commandSuggestions({}, many).size(), chat::kCommandSuggestionLimit);
    }

    void pickingACommand_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caretAfter");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("space appended") << "/ro" << 3 << "/roll " << 6 << "";
        // The whole word is replaced although the caret stands after its first letter. The space
        // already there is reused, and the caret ends behind it at 6.
        QTest::newRow("space kept") << "/ro 20" << 2 << "/roll 20" << 6 << "";
        QTest::newRow("leading spaces") << "  /R" << 4 << "  /roll " << 8 << "";
        // "/ro" grows by two characters, so the mention moves from 4-8 to 6-10.
        QTest::newRow("mention moves") << "/ro @Ada" << 3 << "/roll @Ada" << 6 << "u1@6-10";
        // A tab separates the name from its arguments as well as a space does, so none is added.
        QTest::newRow("no space before the mention")
            << "/ro\t@Ada" << 3 << "/roll\t@Ada" << 6 << "u1@6-10";
    }

    void pickingACommand() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, result);
        QFETCH(int, caretAfter);
        QFETCH(QString, mentions);
        const core::ServerCommand roll =
            command(QStringLiteral("roll"), QStringLiteral("roll"), QStringLiteral("Dice"));
        QList<RecordedMention> recorded;
        // Rows without an '@' get an empty list, so their expected mentions are empty too.
        if (const qsizetype at = text.indexOf(u'@'); at >= 0)
            recorded << mention(MentionType::User, 1, QStringLiteral("Ada"), at);
        const auto trigger = chat::commandTrigger(text, caret);
        QVERIFY(trigger);
        const chat::ComposerEdit edit = chat::insertCommand(text, recorded, *trigger, roll);
        QCOMPARE(edit.text, result);
        QCOMPARE(edit.caret, caretAfter);
        QCOMPARE(describe(edit.mentions), mentions);
    }

    void commandPickAndSyntax() {
        // The flag beside each option name says whether it is required: the syntax shows a
        // required one as <when> and an optional one as [what].
        const QList<core::ServerCommand> commands{
            command(QStringLiteral("roll"), QStringLiteral("roll"), QStringLiteral("Dice"), {},
                    {{QStringLiteral("sides"), false}}),
            command(QStringLiteral("remind"), QStringLiteral("remind"), QStringLiteral("Clock"), {},
                    {{QStringLiteral("when"), true}, {QStringLiteral("what"), false}})};
        // A pick lasts while the text still names that command and the list still holds its id.
        // The next two checks break one condition each and expect an empty string.
        QCOMPARE(chat::keptCommandPick(QStringLiteral("/roll 6"), commands, QStringLiteral("roll")),
                 QStringLiteral("roll"));
        QCOMPARE(chat::keptCommandPick(QStringLiteral("/rol"), commands, QStringLiteral("roll")),
                 QString());
        QCOMPARE(chat::keptCommandPick(QStringLiteral("/roll"), commands, QStringLiteral("gone")),
                 QString());
        QCOMPARE(chat::commandSyntax(commands.at(0)), QStringLiteral("/roll [sides]"));
        QCOMPARE(chat::commandSyntax(commands.at(1)), QStringLiteral("/remind <when> [what]"));
        // The name comes back in lower case. Spaces around the text and between name and arguments
        // are dropped, but the two spaces inside the arguments stay, as they belong to the user's
        // input.
        const auto typed = chat::typedCommand(QStringLiteral(" /Remind  tomorrow  9am "));
        QVERIFY(typed);
        QCOMPARE(typed->name, QStringLiteral("remind"));
        QCOMPARE(typed->arguments, QStringLiteral("tomorrow  9am"));
        QVERIFY(!chat::typedCommand(QStringLiteral("x /remind")));
    }

    void typingIsThrottled() {
        qint64 now = 0;
        bool connected = true;
        int sent = 0;
        // The lambdas hold references, so the announcer sees each later change to these locals.
        // They are declared before it and therefore outlive it.
        chat::TypingAnnouncer announcer([&sent] { ++sent; }, [&connected] { return connected; },
                                        [&now] { return now; });
        // The last field is the running total of announcements after the step, not the number sent
        // in that step.
        struct Step {
            qint64 at;
            const char* text;
            bool connected;
            int sent;
        };
        // An interval lasts 2000 ms from the last announcement: 1999 is too early and 2000 is
        // enough. After the send at 4600 the next could come at 6600, so 6599 adds nothing.
        const Step steps[] = {
            {0, "h", true, 1},
            {500, "he", true, 1},
            {1999, "hel", true, 1},
            {2000, "hell", true, 2},
            {2100, "", true, 2},
            {4500, "x", false, 2},
            // A change while disconnected did not start an interval.
            {4600, "xy", true, 3},
            {6599, "xyz", true, 3},
        };
        for (const Step& step : steps) {
            // The clock and the connection must be set before the text change, because the
            // announcer reads them through its callbacks.
            now = step.at;
            connected = step.connected;
            announcer.textChanged(QString::fromUtf8(step.text));
            // The message names the time of the failing step, which the bare counts in a shared
            // loop would not reveal.
            QVERIFY2(sent == step.sent, qPrintable(QStringLiteral("at %1 ms").arg(step.at)));
        }
        // The clock still stands at 6599, one millisecond before the interval ends, so the fourth
        // announcement is due to the reset alone.
        announcer.reset();
        announcer.textChanged(QStringLiteral("new channel"));
        QCOMPARE(sent, 4);
    }
};

// Runs the tests with a core application and no GUI. The moc file is included after it because a
// class with Q_OBJECT defined in a .cpp needs its generated code in the same translation unit.
QTEST_GUILESS_MAIN(TestChatComposer)
#include "tst_chat_composer.moc"
