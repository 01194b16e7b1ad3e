/*
 * Holds the interface sources against the message catalogue, so that a lookup of a key that does
 * not exist fails here. Small source snippets pin down two scanners: keysUsedIn() finds keys
 * written as literals, and keyExpressionsIn() finds QML lookups whose key is an expression. Two
 * further tests run these scanners over the client and host folders. Literal keys are looked up in
 * the catalogue directly; an expression must match an entry of a hand-kept table, whose possible
 * keys are looked up instead.
 */
#include "KeyUses.h"
#include "assets/CatalogueKeys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <iterator>

using parlevo::catalogue::testing::keyExpressionsIn;
using parlevo::catalogue::testing::keysUsedIn;

namespace {

// Every lookup whose key the interface puts together at run time, with
// every key it can build. A new such lookup is listed here, so that each of
// its keys is checked like a literal one.
struct BuiltKeys {
    const char* file; // below the source folder
    // Must equal the text keyExpressionsIn() returns, character for character. A key spread over
    // lines comes back on one line, as the "joined" row below shows, so it is written here with
    // single spaces.
    const char* expression;
    QStringList keys;
};

// The catalogue keys of every permission's label or description
// ("label", "description"), in catalogue order.
QStringList permissionKeys(const char* field) {
    // Split at single spaces, so each piece of the literal but the last needs its trailing space.
    // Without one, two names run together: "manageInvitescreateChannels" would be looked up in
    // place of both. The list is built on the first call, which may come while kBuiltKeys is being
    // initialised.
    static const QStringList kNames =
        QStringLiteral("administrator manageServerSettings createInvites manageInvites "
                       "createChannels editChannels deleteChannels manageChannelOrder "
                       "manageRoles kickMembers muteMembers moveMembers manageMessages "
                       "addReactions manageReactions manageCustomEmoji useExternalEmoji "
                       "banMembers timeoutMembers viewChannel sendMessages "
                       "readMessageHistory connect speak stream")
            .split(u' ');
    QStringList keys;
    // For kickMembers and "label" this gives serverPermissions.kickMembers.label.
    for (const QString& name : kNames)
        keys.append(QStringLiteral("serverPermissions.%1.%2").arg(name, QLatin1StringView(field)));
    return keys;
}

// An entry is found by file and expression together, so the same expression in two files needs two
// entries, while repeated uses within one file share one. Keep each pair unique: the search stops
// at the first match, so a second entry for the same pair would never be marked as seen and would
// be reported as gone from the sources. When the code behind a lookup can build another key, add
// it to the entry, since the test checks only the keys listed.
const BuiltKeys kBuiltKeys[] = {
    // MessageFiles::saveLabelKey(): saving where the host can, else a download.
    {"client/chat/qml/AttachmentTiles.qml",
     "tiles.files.saveLabelKey",
     {"common.save", "common.download"}},
    {"client/chat/qml/ImagePreviewDialog.qml",
     "dialog.files.saveLabelKey",
     {"common.save", "common.download"}},
    {"client/app/login/qml/LoginScreen.qml",
     R"("login.hero.feature." + tile.modelData + ".title")",
     {"login.hero.feature.security.title", "login.hero.feature.chat.title",
      "login.hero.feature.voice.title"}},
    {"client/app/login/qml/LoginScreen.qml",
     R"("login.hero.feature." + tile.modelData + ".body")",
     {"login.hero.feature.security.body", "login.hero.feature.chat.body",
      "login.hero.feature.voice.body"}},
    // The banner's keys come from ConnectionBanner::titleKey() and the like.
    {"client/app/shell/qml/ConnectionBanner.qml",
     "model.titleKey",
     {"connection.reconnectingTitle", "connection.disconnectedTitle"}},
    {"client/app/shell/qml/ConnectionBanner.qml",
     "banner.model.titleKey",
     {"connection.reconnectingTitle", "connection.disconnectedTitle"}},
    {"client/app/shell/qml/ConnectionBanner.qml",
     "banner.model.bodyKey",
     {"connection.reconnectingBody", "connection.disconnectedBody"}},
    {"client/app/shell/qml/ConnectionBanner.qml",
     "banner.model.buttonKey",
     {"connection.connecting", "connection.reconnect"}},
    // The sidebar menus' entries carry their keys (SidebarMenus.cpp).
    {"client/chat/qml/EntryMenu.qml",
     "modelData.textKey",
     {"channelSidebar.serverMenu.settings", "channelSidebar.serverMenu.invite",
      "channelSidebar.serverMenu.createChannel", "channelSidebar.serverMenu.createCategory",
      "channelSidebar.serverMenu.deleteServer", "channelSidebar.serverMenu.leaveServer",
      "common.settings", "common.permissions", "common.delete"}},
    // A mention suggestion's section (ComposerModel::mentionItems()).
    {"client/chat/qml/ChatView.qml",
     "suggestion.modelData.sectionKey",
     {"mentions.section.users", "mentions.section.roles"}},
    // The drag preview's key: ChannelSidebar::dragPreviewKey(), or the
    // person's one.
    {"client/chat/qml/ChannelTreeDrag.qml",
     "gesture.previewKey",
     {"channelSidebar.preview.moveTextChannel", "channelSidebar.preview.moveVoiceChannel",
      "channelSidebar.preview.moveCategory", "channelSidebar.preview.voiceDrop"}},
    // The override editors' texts come from the permission catalogue
    // (PermissionChoices.cpp) and the rule model (OverrideRuleModel.cpp).
    {"client/chat/qml/QuickOverrideDialog.qml", "modelData.labelKey", permissionKeys("label")},
    {"client/chat/qml/QuickOverrideDialog.qml", "modelData.descriptionKey",
     permissionKeys("description")},
    {"client/chat/qml/QuickOverrideDialog.qml",
     "rule.subtitleKey",
     {"channelSidebar.permissions.baseAccess", "channelSidebar.permissions.roleRule",
      "channelSidebar.permissions.memberRule"}},
    // The server settings' permission texts: PermissionChoices.cpp and
    // OverrideRuleModel.cpp.
    {"client/chat/qml/RoleForm.qml", "permission.modelData.labelKey", permissionKeys("label")},
    {"client/chat/qml/RoleForm.qml", "permission.modelData.descriptionKey",
     permissionKeys("description")},
    {"client/chat/qml/PermissionsTab.qml", "tab.permissions[modelData].labelKey",
     permissionKeys("label")},
    {"client/chat/qml/PermissionsTab.qml",
     "group.modelData.titleKey",
     {"serverSettings.permissions.group.server.title",
      "serverSettings.permissions.group.invites.title",
      "serverSettings.permissions.group.moderation.title",
      "serverSettings.permissions.group.reactions.title",
      "serverSettings.permissions.group.channel.title"}},
    {"client/chat/qml/PermissionsTab.qml",
     "group.modelData.bodyKey",
     {"serverSettings.permissions.group.server.body",
      "serverSettings.permissions.group.invites.body",
      "serverSettings.permissions.group.moderation.body",
      "serverSettings.permissions.group.reactions.body",
      "serverSettings.permissions.group.channel.body"}},
    {"client/chat/qml/PermissionsTab.qml",
     "rule.subtitleKey",
     {"channelSidebar.permissions.baseAccess", "channelSidebar.permissions.roleRule",
      "channelSidebar.permissions.memberRule"}},
};

} // namespace

class TestCatalogueUsage : public QObject {
    Q_OBJECT

private slots:
    // The qml column picks the call forms to look for: translate() and getErrorMessage() in C++,
    // I18n.t() in QML. Keys are expected in source order.
    void findsLiteralKeys_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("qml");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("translate literal") << R"(locale.translate(QStringLiteral("chat.send")))"
                                           << false << QStringList{"chat.send"};
        QTest::newRow("translate utf-16 with parameters")
            << R"(translate(u"typing.one", {{"name", name}}))" << false
            << QStringList{"typing.one"};
        // The literal is only the start of a key. Taken as a whole, "notifications.kind." would be
        // checked against the catalogue although no lookup asks for it.
        QTest::newRow("translate built at run time")
            << R"(translate(QStringLiteral("notifications.kind.") + kind))" << false
            << QStringList{};
        QTest::newRow("error fallback")
            << R"(getErrorMessage(error, QStringLiteral("login.error.generic")))" << false
            << QStringList{"login.error.generic"};
        // The key is the second argument, past a nested call with a comma of its own and another
        // inside a string. Cutting at the first comma would land inside failure(1, "a,b").
        QTest::newRow("error fallback over lines")
            << "getErrorMessage(\n    std::get<ApiError>(failure(1, \"a,b\")),\n    "
               "u\"chat.sendFailed\", {{\"x\", 1}})"
            << false << QStringList{"chat.sendFailed"};
        QTest::newRow("error default fallback")
            << "getErrorMessage(error)" << false << QStringList{};
        // A default argument in a declaration is no lookup, so its literal is not collected.
        QTest::newRow("error declaration")
            << R"(QString getErrorMessage(const Failure& f, QStringView key = u"errors.common.unexpected");)"
            << false << QStringList{};
        QTest::newRow("qml") << R"(text: I18n.t("chat.send"); other: I18n.t('chat.sending', {}))"
                             << true << QStringList{"chat.send", "chat.sending"};
        QTest::newRow("qml built at run time")
            << R"(I18n.t("chat." + name))" << true << QStringList{};
    }

    void findsKeysBuiltAtRunTime_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("expressions");
        QTest::newRow("literal") << R"(I18n.t("chat.send", { count: 2 }))" << QStringList{};
        QTest::newRow("single-quoted literal") << R"(I18n.t('chat.send'))" << QStringList{};
        // The key ends at the comma before the parameters, and the line break with its indent
        // comes back as one space.
        QTest::newRow("joined") << "I18n.t(\"a.\" +\n    kind + \".title\", { n: 1 })"
                                << QStringList{R"("a." + kind + ".title")"};
        QTest::newRow("property") << R"(I18n.t(banner.model.titleKey))"
                                  << QStringList{"banner.model.titleKey"};
        // A choice between two literals counts as built at run time, so such a lookup needs a
        // table entry naming both keys.
        QTest::newRow("chosen literal") << R"(I18n.t(busy ? "a.busy" : "a.idle"))"
                                        << QStringList{R"(busy ? "a.busy" : "a.idle")"};
    }
    void findsKeysBuiltAtRunTime() {
        QFETCH(QString, source);
        QFETCH(QStringList, expressions);
        QStringList found;
        for (const auto& use : keyExpressionsIn(source)) {
            found.append(use.key);
        }
        QCOMPARE(found, expressions);
    }

    // A key put together at run time is checked through the list above:
    // every lookup built so is listed, and every key it can build exists.
    void everyKeyBuiltAtRunTimeExists() {
        QStringList problems;
        // Indexes into kBuiltKeys that some lookup matched. The loop after the scan uses them to
        // find entries the sources no longer need.
        QSet<qsizetype> seen;
        const QDir root(QStringLiteral(PARLEVO_SOURCE_DIR));
        for (const char* folder : {"client", "host"}) {
            QDirIterator it(root.filePath(QLatin1StringView(folder)), {"*.qml"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                // A failed check leaves the test at once, so an unreadable file cannot pass as one
                // without lookups.
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                const QString source = QString::fromUtf8(file.readAll());
                // Table entries name files below the source folder, so the path is cut down to
                // that form, such as client/chat/qml/RoleForm.qml, before comparing.
                const QString relative = root.relativeFilePath(path);
                for (const auto& use : keyExpressionsIn(source)) {
                    const auto listed = std::find_if(
                        std::begin(kBuiltKeys), std::end(kBuiltKeys), [&](const BuiltKeys& entry) {
                            return relative == QLatin1StringView(entry.file) &&
                                   use.key == QString::fromUtf8(entry.expression);
                        });
                    if (listed == std::end(kBuiltKeys)) {
                        const auto line = QStringView(source).first(use.offset).count(u'\n') + 1;
                        problems.append(
                            QStringLiteral("%1:%2: key built at run time, not listed: %3")
                                .arg(relative)
                                .arg(line)
                                .arg(use.key));
                    } else {
                        seen.insert(listed - std::begin(kBuiltKeys));
                    }
                }
            }
        }
        // The reverse check: an entry no lookup matched is reported as well, which keeps the table
        // from outliving the code. It also catches a scan that found no QML files, since then no
        // entry is seen.
        for (qsizetype i = 0; i < qsizetype(std::size(kBuiltKeys)); ++i) {
            const BuiltKeys& entry = kBuiltKeys[i];
            if (!seen.contains(i)) {
                problems.append(
                    QStringLiteral("%1: listed lookup no longer in the sources: %2")
                        .arg(QLatin1StringView(entry.file), QString::fromUtf8(entry.expression)));
            }
            // Keys are checked even for an entry that was not seen. A permission key missing from
            // the catalogue shows up once for each entry that lists it.
            for (const QString& key : entry.keys) {
                if (!parlevo::catalogue::isCatalogueKey(key.toStdString())) {
                    problems.append(QStringLiteral("%1: %2 builds a key missing from the "
                                                   "catalogue: %3")
                                        .arg(QLatin1StringView(entry.file),
                                             QString::fromUtf8(entry.expression), key));
                }
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
    void findsLiteralKeys() {
        QFETCH(QString, source);
        QFETCH(bool, qml);
        QFETCH(QStringList, keys);
        QStringList found;
        for (const auto& use : keysUsedIn(source, qml)) {
            found.append(use.key);
        }
        QCOMPARE(found, keys);
    }

    // The counterpart for literal keys, over C++ as well as QML. No table is needed here, since
    // the key in the source is the one looked up.
    void everyKeyTheSourcesUseExists() {
        QStringList missing;
        // Counts files over both folders. An iterator over a folder that does not exist just
        // yields nothing, so without the check at the end a wrong source folder would pass with no
        // key looked at.
        int scanned = 0;
        for (const char* folder : {"/client", "/host"}) {
            QDirIterator it(QStringLiteral(PARLEVO_SOURCE_DIR) + QLatin1StringView(folder),
                            {"*.cpp", "*.h", "*.qml", "*.js"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                const QString source = QString::fromUtf8(file.readAll());
                ++scanned;
                for (const auto& use : keysUsedIn(source, path.endsWith(u".qml"))) {
                    if (!parlevo::catalogue::isCatalogueKey(use.key.toStdString())) {
                        const auto line = QStringView(source).first(use.offset).count(u'\n') + 1;
                        missing.append(
                            QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(use.key));
                    }
                }
            }
        }
        QVERIFY2(scanned > 0, "no sources found to scan");
        QVERIFY2(
            missing.isEmpty(),
            qPrintable(QStringLiteral("keys missing from the catalogue:\n") + missing.join(u'\n')));
    }
};

// Runs with a QCoreApplication and so without a display. The .moc file included below holds the
// meta-object code that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalogueUsage)
#include "tst_catalogue_usage.moc"
