#include "assets/AssetTable.h"
#include "assets/CatalogueKeys.h"
#include "assets/i18n/MessageTemplate.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace parlevo::catalogue;
using parlevo::assets::AssetTable;

namespace {

// The shared catalogue's 1356 texts, the 4 this client adds for its
// timeline controls, and 7 for refusals of the service: a gone attachment,
// the pin and reaction limits, an emoji that cannot be used, and the emoji
// catalogue's name and limit rules.
constexpr int kCatalogueSize = 1367;

// Both members describe the same entries. loadDictionary() refuses repeated keys, so the list and
// the hash have equal sizes and each listed key has a text.
struct Dictionary {
    QStringList keys; // in file order, which a JSON object does not keep
    QHash<QString, QString> texts;
};

// QJsonObject sorts its keys, so the order comes from the lines: the layout is
// one entry per line between the braces, and any other layout is reported.
std::optional<Dictionary> loadDictionary(QStringView path, QString& problem) {
    const auto bytes = AssetTable::read(path);
    if (!bytes) {
        problem = QStringLiteral("not in the asset table");
        return std::nullopt;
    }
    QList<QByteArray> lines = bytes->split('\n');
    // Splitting "{\n  \"a\": \"b\"\n}\n" gives four parts: the brace, the entry, the closing brace
    // and an empty part after the final line break. The size test comes first because the later
    // ones index into the list.
    if (lines.size() < 3 || lines.first() != "{" || !lines.last().isEmpty() ||
        lines[lines.size() - 2] != "}") {
        problem = QStringLiteral("not one object spread over lines");
        return std::nullopt;
    }
    // Drops the opening brace in front and the closing brace and empty part behind: of four parts,
    // one entry is left.
    lines = lines.mid(1, lines.size() - 3);
    Dictionary dictionary;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        const bool last = i + 1 == lines.size();
        // A comma must follow every entry but the last. The comparison catches both mistakes at
        // once: a last line with a comma (true == true) and an earlier line without one (false ==
        // false).
        if (!line.startsWith("  \"") || line.endsWith(',') == last) {
            // Index 0 is the file's second line, after the brace, so adding 2 gives the number an
            // editor shows.
            problem = QStringLiteral("badly laid out line %1").arg(i + 2);
            return std::nullopt;
        }
        if (!last) {
            line.chop(1);
        }
        // Braces make the line a JSON object of its own. If it does not parse, the object is empty
        // and the size test below reports it; two different keys on one line give size 2 and are
        // reported too.
        const QJsonObject entry = QJsonDocument::fromJson("{" + line + "}").object();
        if (entry.size() != 1 || !entry.begin()->isString()) {
            problem = QStringLiteral("line %1 is not one key with a text").arg(i + 2);
            return std::nullopt;
        }
        dictionary.keys.append(entry.begin().key());
        dictionary.texts.insert(entry.begin().key(), entry.begin()->toString());
    }
    QJsonParseError error;
    const QJsonDocument whole = QJsonDocument::fromJson(*bytes, &error);
    // An object holds each key once, so a key repeated on two lines makes it smaller than the
    // list: three lines with one repeat give 2 against 3. This also catches text that passes line
    // by line but is not valid as a whole.
    if (error.error != QJsonParseError::NoError ||
        whole.object().size() != dictionary.keys.size()) {
        problem = QStringLiteral("invalid JSON or repeated keys");
        return std::nullopt;
    }
    return dictionary;
}

// Expands the key list file. An unreadable file gives an empty list, which the caller notices by
// comparing the size with kCatalogueSize.
QStringList listedKeys() {
    QFile file(QStringLiteral(PARLEVO_CATALOGUE_TEST_DIR "/catalogue-keys.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList keys;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        // Every line that is neither empty nor a "#" line needs a ": ", because first() must not
        // be given the -1 of a failed search.
        const auto colon = line.indexOf(QStringLiteral(": "));
        const QString prefix = line.first(colon);
        // The prefix is joined on as it stands, so it has to bring its own dot: "common.: save,
        // close" gives "common.save" and "common.close".
        for (const QString& rest : line.sliced(colon + 2).split(QStringLiteral(", "))) {
            keys.append(prefix + rest);
        }
    }
    return keys;
}

// "count(0) value(empty) version(optional) actor("Someone")"
QList<std::pair<QString, QString>> parseRules(const QString& listed) {
    // Splits into a name and the text between its parentheses: "count(0)" becomes count and 0. A
    // quoted default keeps its quotes, which is how the check tells it from the words empty and
    // optional. A default cannot itself contain a closing parenthesis.
    static const QRegularExpression item(QString::fromLatin1(R"((\w+)\(([^)]*)\))"));
    QList<std::pair<QString, QString>> rules;
    for (auto it = item.globalMatch(listed); it.hasNext();) {
        const auto match = it.next();
        rules.append({match.captured(1), match.captured(2)});
    }
    return rules;
}

} // namespace

class TestCatalogueDictionaries : public QObject {
    Q_OBJECT

    Dictionary m_en;
    Dictionary m_tr;

    // Any name other than "en" selects Turkish, so a third language would need a branch here as
    // well as a row in addLanguageRows().
    const Dictionary& dictionary(const QString& language) const {
        return language == u"en" ? m_en : m_tr;
    }

    // Gives a test one run per language. The column name has to match the variable in the test's
    // QFETCH, which looks the value up by that name.
    static void addLanguageRows() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("tr") << "tr";
    }

private slots:
    // Qt Test calls this before the other tests and runs none of them when it fails, so they can
    // use both dictionaries without checking that loading worked.
    void initTestCase() {
        QString problem;
        auto en = loadDictionary(u"/i18n/en.json", problem);
        QVERIFY2(en, qPrintable(QStringLiteral("en: ") + problem));
        auto tr = loadDictionary(u"/i18n/tr.json", problem);
        QVERIFY2(tr, qPrintable(QStringLiteral("tr: ") + problem));
        // Moved into the members only after both files have loaded; the optionals are not used
        // again.
        m_en = *std::move(en);
        m_tr = *std::move(tr);
    }

    void holdsExactlyTheListedKeysInCatalogueOrder_data() { addLanguageRows(); }
    void holdsExactlyTheListedKeysInCatalogueOrder() {
        QFETCH(QString, language);
        const QStringList listed = listedKeys();
        // Compared before the lists so that an unreadable or shortened key file shows up as a
        // wrong count. The list comparison below goes position by position, so a swapped pair
        // fails as well as a lost key.
        QCOMPARE(listed.size(), kCatalogueSize);
        QCOMPARE(dictionary(language).keys, listed);
    }

    // A Turkish text that reads like the English one was left untranslated,
    // unless it is one of the few that are the same in both languages.
    void turkishTextsAreTranslated() {
        static const QSet<QString> sameInBoth = {
            QStringLiteral("common.botBadge"),               // "BOT", a badge
            QStringLiteral("login.placeholder.username"),    // sample name
            QStringLiteral("login.placeholder.displayName"), // sample name
            QStringLiteral("login.placeholder.email"),       // sample address
            QStringLiteral("chat.emoji"),                    // "Emoji"
            QStringLiteral("chat.reaction.emojiFallback"),   // "emoji"
        };
        // Differences in spacing and letter case do not count as a translation: "Emoji" and "
        // emoji " are folded to the same text.
        const auto folded = [](const QString& text) {
            return text.simplified().toCaseFolded();
        };
        // Collected instead of failing at the first one, so a single run names all keys that need
        // work.
        QStringList problems;
        for (const QString& key : m_en.keys) {
            // A key absent from the Turkish dictionary reads as an empty text here and so counts
            // as different; the key order test is the one that reports it.
            const bool same = folded(m_en.texts.value(key)) == folded(m_tr.texts.value(key));
            if (same && !sameInBoth.contains(key)) {
                problems.append(
                    QStringLiteral("%1 is not translated: %2").arg(key, m_tr.texts.value(key)));
            } else if (!same && sameInBoth.contains(key)) {
                // The reverse check keeps the exception list current: once an excepted text gets
                // its own translation, its entry has to go.
                problems.append(
                    QStringLiteral("%1 is listed as the same in both but is not").arg(key));
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void familiesHaveTheirSizes_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        const std::pair<const char*, int> families[] = {
            {"common", 25},
            {"app", 44},
            {"login", 43},
            {"settings", 102},
            {"pushToTalk", 7},
            {"notifications", 28},
            {"connection", 6},
            {"empty", 4},
            {"members", 23},
            {"profile", 30},
            {"moderation", 65},
            {"mentions", 5},
            // With the 4 chat.timeline texts of the message list's own
            // controls (the unread divider, the two jumps, opening links).
            {"chat", 112},
            {"typing", 3},
            {"invite", 2},
            {"presence", 5},
            {"social", 240},
            {"serverSettings", 261},
            {"serverPermissions", 50},
            {"createServer", 17},
            {"externalLink", 7},
            {"inviteModal", 18},
            {"screenShare", 32},
            {"serverManage", 15},
            {"serverSidebar", 6},
            {"channelSidebar", 68},
            {"voice", 63},
            {"signalr", 3},
            // With the 7 refusals of messages and emojis.
            {"errors", 83},
        };
        int total = 0;
        for (const auto& [family, size] : families) {
            QTest::newRow(family) << family << size;
            total += size;
        }
        QCOMPARE(total, kCatalogueSize);
    }
    void familiesHaveTheirSizes() {
        QFETCH(QString, family);
        QFETCH(int, size);
        for (const Dictionary* d : {&m_en, &m_tr}) {
            const auto inFamily =
                std::count_if(d->keys.cbegin(), d->keys.cend(),
                              [&](const auto& k) { return k.startsWith(family + u'.'); });
            QCOMPARE(int(inFamily), size);
        }
    }

    void generatedKeyListFollowsTheEnglishDictionary() {
        // Equal sizes come first, since the loop indexes the generated list with positions from
        // the dictionary.
        QCOMPARE(qsizetype(kCatalogueKeys.size()), m_en.keys.size());
        for (qsizetype i = 0; i < m_en.keys.size(); ++i) {
            const auto& generated = kCatalogueKeys[size_t(i)];
            const QString key = m_en.keys[i];
            // Built from pointer and length, so the generated text need not end with a zero byte.
            QCOMPARE(QString::fromUtf8(generated.key.data(), qsizetype(generated.key.size())), key);
            QStringList names;
            // A text with malformed braces counts as having no parameters here;
            // plainTextsHaveNoPlaceholders() is where such a text is reported.
            for (const auto& p :
                 templateParameters(m_en.texts[key]).value_or(QList<TemplateParameter>{})) {
                names.append(p.name);
            }
            // The generated entry stores the names joined by commas, in the order
            // templateParameters() returns them, so a different order fails too.
            QCOMPARE(QString::fromUtf8(generated.parameters.data(),
                                       qsizetype(generated.parameters.size())),
                     names.join(u','));
        }
        // Evaluated while compiling, which also proves that isCatalogueKey() works in constant
        // expressions. The second line makes sure that a mere prefix of a key is not accepted as
        // one.
        static_assert(isCatalogueKey("errors.common.unexpected"));
        static_assert(!isCatalogueKey("errors.common"));
    }

    void noKeyResolvesToItself_data() { addLanguageRows(); }
    void noKeyResolvesToItself() {
        QFETCH(QString, language);
        const Dictionary& d = dictionary(language);
        for (const QString& key : d.keys) {
            const QString text = d.texts[key].trimmed();
            // Trimmed first, so a text of nothing but spaces counts as empty. The failure message
            // is the key itself.
            QVERIFY2(!text.isEmpty() && text != key, qPrintable(key));
        }
    }

    void plainTextsHaveNoPlaceholders_data() { addLanguageRows(); }
    void plainTextsHaveNoPlaceholders() {
        QFETCH(QString, language);
        const Dictionary& d = dictionary(language);
        // Gathered up front so that the loop below can tell in one lookup whether a key may have
        // parameters.
        QSet<QString> parameterised;
        for (const auto& [key, rules] : kParameterised) {
            parameterised.insert(QLatin1StringView(key));
        }
        for (const QString& key : d.keys) {
            const auto parameters = templateParameters(d.texts[key]);
            // Applies to every key, listed or not: a text whose braces do not parse fails before
            // its parameters are looked at.
            QVERIFY2(parameters, qPrintable(key + QStringLiteral(": malformed braces")));
            // A placeholder in a text without a row in kParameterised fails here. Rows that are
            // listed get their closer check in templatesTakeTheListedParameters().
            if (!parameterised.contains(key)) {
                QVERIFY2(parameters->isEmpty(), qPrintable(key));
            }
        }
    }

    void templatesTakeTheListedParameters_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("rules");
        for (const auto& [key, rules] : kParameterised) {
            // The key doubles as the row name, so a failure says directly which template is meant.
            QTest::newRow(key) << key << rules;
        }
    }
    void templatesTakeTheListedParameters() {
        QFETCH(QString, key);
        QFETCH(QString, rules);
        const auto listed = parseRules(rules);
        // A rule string the pattern cannot read, such as "count" without parentheses, would give
        // an empty list and leave the loop below nothing to check.
        QVERIFY(!listed.isEmpty());
        for (const Dictionary* d : {&m_en, &m_tr}) {
            const auto parameters = templateParameters(d->texts.value(key));
            QVERIFY(parameters);
            // Together with the search by name this makes the two sets equal: same number, and
            // each listed name found. The order is left open, because a translation may place its
            // parameters differently.
            QCOMPARE(parameters->size(), listed.size());
            for (const auto& [name, rule] : listed) {
                const auto found = std::find_if(parameters->cbegin(), parameters->cend(),
                                                [&](const auto& p) { return p.name == name; });
                QVERIFY2(found != parameters->cend(), qPrintable(name));
                // Each rule word stands for what an absent parameter does: 0 shows the fallback
                // "0", empty shows nothing, and optional drops the section around it. Whatever
                // else is written there is taken as a quoted default.
                if (rule == u"0") {
                    QCOMPARE(found->whenMissing, WhenMissing::ShowsFallback);
                    QCOMPARE(found->fallback, QStringLiteral("0"));
                } else if (rule == u"empty") {
                    QCOMPARE(found->whenMissing, WhenMissing::ShowsNothing);
                } else if (rule == u"optional") {
                    QCOMPARE(found->whenMissing, WhenMissing::DropsSection);
                } else {
                    // A quoted default: the English one as listed, its translation in Turkish.
                    QCOMPARE(found->whenMissing, WhenMissing::ShowsFallback);
                    QVERIFY(!found->fallback.trimmed().isEmpty());
                    // The table holds only the English default, so the Turkish one need only be
                    // non-blank. The quotes are put back on because parseRules() left them in the
                    // rule: Someone is compared as "Someone" with its quotes.
                    if (d == &m_en) {
                        QCOMPARE(u'"' + found->fallback + u'"', rule);
                    }
                }
            }
        }
    }

    // Worked examples with the exact wording, so rewording one of these texts in a dictionary
    // means changing its row too. Between them they cover a default, an optional section with and
    // without its parameter, a zero count, an empty value and texts without parameters.
    void fillsTemplatesAsListed_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default actor")
            << "en"
            << "notifications.headline.tag" << QVariantMap{} << "Someone mentioned you";
        QTest::newRow("given actor")
            << "en"
            << "notifications.headline.tag" << QVariantMap{{"actor", "Ada"}} << "Ada mentioned you";
        QTest::newRow("uses without maximum")
            << "en"
            << "serverSettings.invites.uses" << QVariantMap{{"used", 3}} << "Uses: 3 / unlimited";
        QTest::newRow("uses with maximum")
            << "en"
            << "serverSettings.invites.uses" << QVariantMap{{"used", 3}, {"max", 10}}
            << "Uses: 3 / 10";
        QTest::newRow("title without version")
            << "en"
            << "app.updater.installingTitle" << QVariantMap{} << "Updating Parlevo";
        QTest::newRow("title with version")
            << "en"
            << "app.updater.installingTitle" << QVariantMap{{"version", "0.1.5"}}
            << "Updating Parlevo · v0.1.5";
        QTest::newRow("missing count") << "en"
                                       << "common.membersCount" << QVariantMap{} << "0 members";
        // The name is replaced by nothing while the space after it stays, which is why the
        // expected text starts with a space.
        QTest::newRow("missing text") << "en"
                                      << "typing.one" << QVariantMap{} << " is typing...";
        QTest::newRow("count in Turkish order")
            << "tr"
            << "common.membersCount" << QVariantMap{{"count", 12}} << "12 üye";
        QTest::newRow("service code text") << "en"
                                           << "errors.api.auth.invalid_credentials" << QVariantMap{}
                                           << "The username or password is incorrect.";
        // Qt Test reads char literals streamed into a QString column as UTF-8, so this file has to
        // stay saved in that encoding for the Turkish letters to match.
        QTest::newRow("network text in Turkish")
            << "tr"
            << "errors.common.network" << QVariantMap{}
            << "Sunucuya ulaşılamadı. Baglantını kontrol edip tekrar dene.";
        QTest::newRow("username hint in Turkish")
            << "tr"
            << "login.usernameHint" << QVariantMap{}
            << "Sadece küçük İngilizce harfler, rakamlar ve .-_ kullanabilirsin.";
    }
    void fillsTemplatesAsListed() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, expected);
        QCOMPARE(fillTemplate(dictionary(language).texts.value(key), parameters), expected);
    }

    void missingActorReadsAsTheSomeoneText_data() { addLanguageRows(); }
    void missingActorReadsAsTheSomeoneText() {
        QFETCH(QString, language);
        const Dictionary& d = dictionary(language);
        // The default name is written inside each headline template and once more as a text of its
        // own. Filling without an actor must equal filling with that text, so changing one of them
        // alone fails, in Turkish as well, where the parameter table does not fix the default.
        const QString someone = d.texts.value(QStringLiteral("notifications.actor.someone"));
        for (const char* key :
             {"notifications.headline.tag", "notifications.headline.reply",
              "notifications.headline.reaction", "notifications.headline.friendRequest",
              "notifications.headline.friendAccepted"}) {
            const QString text = d.texts.value(QLatin1StringView(key));
            QCOMPARE(fillTemplate(text), fillTemplate(text, {{QStringLiteral("actor"), someone}}));
        }
    }

    void unlimitedUsesNeedNoMaximum_data() { addLanguageRows(); }
    void unlimitedUsesNeedNoMaximum() {
        QFETCH(QString, language);
        const QString text =
            dictionary(language).texts.value(QStringLiteral("serverSettings.invites.uses"));
        const QString unlimited = fillTemplate(text, {{QStringLiteral("used"), 3}});
        const QString limited =
            fillTemplate(text, {{QStringLiteral("used"), 3}, {QStringLiteral("max"), 10}});
        // The word for unlimited is left open so that the check fits both languages; it is enough
        // that the count and the slash are there and no maximum is. With a maximum the text has to
        // end in "3 / 10".
        QVERIFY(unlimited.contains(u"3 / ") && !unlimited.contains(u"10"));
        QVERIFY(limited.endsWith(u"3 / 10"));
    }

    void typingNamesTheFirstBeforeTheSecond_data() { addLanguageRows(); }
    void typingNamesTheFirstBeforeTheSecond() {
        QFETCH(QString, language);
        const QString text =
            fillTemplate(dictionary(language).texts.value(QStringLiteral("typing.two")),
                         {{QStringLiteral("first"), QStringLiteral("Ada")},
                          {QStringLiteral("second"), QStringLiteral("Bora")}});
        // The first test is needed because indexOf() gives -1 for an absent name, and -1 would
        // count as lying before "Bora". If "Bora" is the absent one, the second comparison fails
        // by itself.
        QVERIFY2(text.indexOf(u"Ada") >= 0 && text.indexOf(u"Ada") < text.indexOf(u"Bora"),
                 qPrintable(text));
    }

private:
    // Pairs a key with its parameters, written as name(rule) and separated by spaces; parseRules()
    // reads them. Two tests use the table in opposite directions: the keys listed here must have
    // exactly these parameters in both languages, and the keys not listed must have none. A quoted
    // rule gives the English default.
    static constexpr std::pair<const char*, const char*> kParameterised[] = {
        {"common.membersCount", "count(0)"},
        {"common.peopleCount", "count(0)"},
        {"common.updatedAt", "value(empty)"},
        {"app.updater.installingTitle", "version(optional)"},
        {"app.updater.metaProgress", "value(0)"},
        {"app.updater.downloadProgressWithTotal", "downloaded(empty) total(empty)"},
        {"app.updater.downloadProgress", "downloaded(empty)"},
        {"app.page.inviteMemberAlreadyThere", "member(empty) server(empty)"},
        {"app.page.serverInviteSent", "server(empty) member(empty)"},
        {"app.page.blocked", "name(empty)"},
        {"app.page.unblocked", "name(empty)"},
        {"login.legal.version", "value(empty)"},
        {"settings.profile.blockedAt", "value(empty)"},
        {"settings.profile.installUpdate", "version(empty)"},
        {"settings.profile.availableUpdate", "version(empty)"},
        {"settings.profile.currentVersion", "version(empty)"},
        {"settings.audio.pushToTalkDefaultHint", "value(empty)"},
        {"settings.audio.inputGain", "value(0)"},
        {"settings.audio.outputGain", "value(0)"},
        {"settings.audio.roomEffectsVolume", "value(0)"},
        {"settings.audio.deviceLabelMic", "id(empty)"},
        {"settings.audio.deviceLabelSpeaker", "id(empty)"},
        {"settings.toast.updateReady", "version(empty)"},
        {"settings.toast.updateInstallStarting", "version(empty)"},
        {"settings.updates.publishedAt", "value(empty)"},
        {"notifications.headline.tag", "actor(\"Someone\")"},
        {"notifications.headline.reply", "actor(\"Someone\")"},
        {"notifications.headline.reaction", "actor(\"Someone\")"},
        {"notifications.headline.friendRequest", "actor(\"Someone\")"},
        {"notifications.headline.friendAccepted", "actor(\"Someone\")"},
        {"notifications.center.unreadCount", "count(0)"},
        {"profile.modal.nicknameInServer", "value(empty)"},
        {"profile.badge.friendSince", "value(empty)"},
        {"profile.badge.inServer", "value(empty)"},
        {"moderation.toast.userBlocked", "name(empty)"},
        {"moderation.toast.userUnblocked", "name(empty)"},
        {"moderation.toast.inviteAlreadyMember", "name(empty) server(empty)"},
        {"moderation.toast.inviteSent", "name(empty) server(empty)"},
        {"moderation.toast.localMuteEnabled", "name(empty)"},
        {"moderation.toast.localMuteDisabled", "name(empty)"},
        {"moderation.toast.kickSuccess", "name(empty)"},
        {"moderation.toast.timeoutApplied", "name(empty)"},
        {"moderation.toast.timeoutCleared", "name(empty)"},
        {"moderation.toast.banApplied", "name(empty)"},
        {"chat.search.resultsCount", "count(0)"},
        {"chat.pins.count", "count(0)"},
        {"chat.attachmentCount", "count(0)"},
        {"chat.placeholder", "channel(empty)"},
        {"chat.replyAttachments", "count(0)"},
        {"chat.imagePreviewButtonAria", "fileName(empty)"},
        {"chat.imagePreviewDialogAria", "fileName(empty)"},
        {"chat.reaction.count", "count(0)"},
        {"chat.reactionPicker.pickEmoji", "emoji(empty)"},
        {"typing.one", "name(empty)"},
        {"typing.two", "first(empty) second(empty)"},
        {"typing.many", "count(0)"},
        {"social.groupPicker.selectedCount", "count(0)"},
        {"social.friendsSidebar.subtitle", "count(0) onlineCount(0)"},
        {"social.inbox.subtitle", "count(0) activeCount(0)"},
        {"social.inbox.inVoiceCount", "count(0)"},
        {"social.requestsPanel.incomingCount", "count(0)"},
        {"social.requestsPanel.outgoingCount", "count(0)"},
        {"social.requestsPanel.sharedServerMembers", "count(0)"},
        {"social.conversationPanel.incomingCount", "count(0)"},
        {"social.conversationPanel.outgoingCount", "count(0)"},
        {"social.conversationPanel.sharedServerMembers", "count(0)"},
        {"social.friendsCenter.friendSince", "value(empty)"},
        {"social.friendsCenter.lastMessageAt", "value(empty)"},
        {"social.friendsCenter.headerSubtitle", "username(empty) count(0)"},
        {"social.friendsCenter.lead.friend", "username(empty)"},
        {"social.friendsCenter.composer.existing", "username(empty)"},
        {"social.friendsCenter.composer.new", "username(empty)"},
        {"social.conversationCenter.groupSubtitle", "count(0)"},
        {"social.conversationCenter.directSubtitle", "username(empty)"},
        {"social.conversationCenter.newSubtitle", "username(empty)"},
        {"social.conversationCenter.composer.group", "title(empty)"},
        {"social.conversationCenter.composer.direct", "username(empty)"},
        {"social.conversationCenter.composer.new", "username(empty)"},
        {"serverSettings.bans.activeCount", "count(0)"},
        {"serverSettings.bans.createdBy", "value(empty)"},
        {"serverSettings.bans.status", "value(empty)"},
        {"serverSettings.bans.createdAt", "value(empty)"},
        {"serverSettings.bans.liftedAt", "value(empty)"},
        {"serverSettings.bans.reason", "value(empty)"},
        {"serverSettings.bans.liftSuccess", "name(empty)"},
        {"serverSettings.moderation.activeCount", "count(0)"},
        {"serverSettings.moderation.expiresAt", "value(empty)"},
        {"serverSettings.moderation.clearTimeoutSuccess", "name(empty)"},
        {"serverSettings.emojis.deleteConfirm", "name(empty)"},
        {"serverSettings.invites.createdBy", "value(empty)"},
        {"serverSettings.invites.status", "value(empty)"},
        {"serverSettings.invites.uses", "used(empty) max(optional)"},
        {"serverSettings.invites.createdAt", "value(empty)"},
        {"serverSettings.invites.lifetimeDaysHours", "days(0) hours(0)"},
        {"serverSettings.invites.lifetimeHoursMinutes", "hours(0) minutes(0)"},
        {"serverSettings.invites.lifetimeMinutes", "minutes(0)"},
        {"serverSettings.permissions.resourceCategory", "value(empty)"},
        {"serverSettings.permissions.resourceChannel", "value(empty)"},
        {"serverSettings.roles.deleteConfirm", "name(empty)"},
        {"inviteModal.expiryAt", "value(empty)"},
        {"inviteModal.maxUses", "count(0)"},
        {"screenShare.modal.connectedTo", "name(empty)"},
        {"screenShare.modal.streamVisible", "value(empty)"},
        {"screenShare.modal.selectedProfile", "value(empty)"},
        {"serverManage.confirmHint", "name(empty)"},
        {"channelSidebar.serverMenuAria", "name(empty)"},
        {"channelSidebar.backgroundAlt", "name(empty)"},
        {"channelSidebar.voice.localMuted", "name(empty)"},
        {"channelSidebar.voice.localUnmuted", "name(empty)"},
        {"channelSidebar.voice.inviteHint", "name(empty)"},
        {"channelSidebar.modal.createChannelInCategoryBody", "name(empty)"},
        {"voice.view.participantsConnected", "count(0)"},
        {"voice.screenShareView.remoteTitle", "name(empty)"},
        {"voice.screenShareView.peopleChip", "count(0)"},
        {"voice.screenShare.label", "value(empty)"},
        {"signalr.voicePingInvite", "actor(empty) label(empty)"},
    };
};

// Supplies a main() with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCatalogueDictionaries)
#include "tst_catalogue_dictionaries.moc"
