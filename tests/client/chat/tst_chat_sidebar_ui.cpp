#include "client/chat/ServerStore.h"
#include "client/chat/Workspace.h"
#include "client/chat/roles/QuickOverrideEditor.h"
#include "client/chat/roles/RoleEditor.h"
#include "client/chat/servers/ChannelLayout.h"
#include "client/chat/servers/ChannelSidebar.h"
#include "client/chat/servers/ChannelTreeModel.h"
#include "client/chat/serversettings/EmojiCatalogueModel.h"
#include "client/chat/serversettings/GeneralSettings.h"
#include "client/chat/serversettings/ServerEmojis.h"
#include "client/chat/serversettings/ServerInvites.h"
#include "client/chat/serversettings/ServerSettings.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/records/RecordFields.h"
#include "tests/client/chat/ChatSession.h"
#include "tests/client/chat/QuickScene.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

// Static QML plugins are dropped by the linker unless something refers to them by name. These
// macros do, and the scene's `import Parlevo.Chat` rests on it.
Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_ChatPlugin)

using namespace parlevo;
using chat::ChannelTreeModel;

namespace {

// The sidebar with the dialogs it opens, in a window tall enough for every
// row of the demo server, and the server rail below it.
const QByteArray kScene = R"(
import QtQuick
import Parlevo.Chat
Item {
    id: root
    required property Workspace workspace
    width: 320
    height: 980
    ChannelList {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 900
        workspace: root.workspace
        channelDialog: channelDialog
        exitDialog: exitDialog
        overridesDialog: overridesDialog
        settingsDialog: settingsDialog
    }
    ChannelDialog {
        id: channelDialog
        objectName: "channelDialog"
        z: 10
        sidebar: root.workspace.sidebar
    }
    QuickOverrideDialog {
        id: overridesDialog
        objectName: "overridesDialog"
        z: 10
        editor: root.workspace.quickOverrides
    }
    ServerSettingsDialog {
        id: settingsDialog
        objectName: "settingsDialog"
        z: 10
        settings: root.workspace.settings
    }
    ServerExitDialog {
        id: exitDialog
        objectName: "exitDialog"
        z: 10
        sidebar: root.workspace.sidebar
    }
    ServerRail {
        y: 910
        workspace: root.workspace
        settingsDialog: settingsDialog
        exitDialog: exitDialog
    }
}
)";

// Every category's and channel's place, "id@category:position", sorted.
QStringList placesOf(const QList<core::ChannelCategory>& categories,
                     const QList<core::Channel>& channels) {
    // The service's records and the store's go through the same layout function, so two lists
    // differ when a place differs and not because the records came in another order.
    return test::placesOf(chat::channelLayoutOf({categories, channels}));
}

// The channels a category shows, by the category's id.
QStringList channelsIn(const ChannelTreeModel& tree, const QString& categoryId) {
    // Names are collected in row order, so comparing with an expected list checks the order as
    // well as the membership.
    QStringList names;
    const QModelIndex category = tree.indexOfCategory(categoryId);
    for (int row = 0; row < tree.rowCount(category); ++row)
        names << tree.index(row, 0, category).data(ChannelTreeModel::NameRole).toString();
    return names;
}

} // namespace

// The owner's sidebar of the demo server against the real service, driven
// with the mouse.
class TestSidebarUi : public QObject {
    Q_OBJECT

    test::DevServiceProcess m_service{true};
    // Held by pointer because signing in needs the started service: filled in initTestCase, freed
    // in cleanupTestCase.
    std::unique_ptr<test::ChatSession> m_session;
    QString m_serverId;
    test::QuickScene m_scene;
    // True from press() to release(); cleanup() reads it to learn whether a case ended in the
    // middle of a drag.
    bool m_held = false;

    // These accessors dereference m_session, so they are valid only between initTestCase and
    // cleanupTestCase.
    chat::ServerStore& servers() const { return m_session->servers(); }
    chat::ChannelSidebar& sidebar() const { return m_session->sidebar(); }
    const ChannelTreeModel& tree() const { return m_session->client->chat->channelTree(); }
    QString text(const char* key) const { return m_session->text(key); }
    QString categoryId(const QString& name) const {
        return m_session->categoryId(m_serverId, name);
    }
    QString channelId(const QString& name) const { return m_session->channelId(m_serverId, name); }

    // What the service holds now.
    QStringList servicePlaces() {
        // Asks the service directly, past the client's store, so a change the client merely shows
        // is not mistaken for a saved one. The two requests are separate snapshots; call this when
        // no save is under way.
        const QString base = "/api/servers/" + m_serverId + "/channels";
        const auto categories =
            m_service.call("GET", base + "/categories", {}, m_session->accessToken);
        const auto channels = m_service.call("GET", base, {}, m_session->accessToken);
        return placesOf(core::recordsFromJson<core::ChannelCategory>(categories.json),
                        core::recordsFromJson<core::Channel>(channels.json));
    }
    // The client's own copy in the same form as servicePlaces(), so that the two can be compared
    // directly.
    QStringList storedPlaces() const {
        return placesOf(servers().categories(m_serverId), servers().channels(m_serverId));
    }

    static QQuickItem* find(QQuickItem* from, const QString& name) {
        return test::QuickScene::find(from, name);
    }
    static QQuickItem* findText(QQuickItem* from, const QString& text) {
        return test::QuickScene::findText(from, text);
    }
    QQuickItem* item(const QString& name) { return m_scene.item(name); }
    bool shown(const char* name) const { return m_scene.shown(QString::fromLatin1(name)); }
    static QPoint pointOn(QQuickItem* target) { return test::QuickScene::pointOn(target); }

    // The left button is let go again after a failed case.
    void press(QPoint at) {
        QTest::mousePress(m_scene.window(), Qt::LeftButton, {}, at);
        m_held = true;
    }
    void release(QPoint at) {
        QTest::mouseRelease(m_scene.window(), Qt::LeftButton, {}, at);
        m_held = false;
    }

    // The pointer moves with the left button held, a few pixels at a time.
    void moveTo(QPoint& at, QPoint to) {
        // One step covers at most about 3 pixels, rounded up to whole steps. A move by (3, 4) is 5
        // pixels long, 5 / 3 rounds up to 2 steps, and the pointer stops at an offset of (2, 2)
        // and then (3, 4). The minimum of 1 sends a move event even when the pointer is already
        // there and avoids a division by zero.
        const QPoint step = to - at;
        const int steps = std::max(1, int(std::ceil(std::hypot(step.x(), step.y()) / 3.0)));
        // The start is copied because `at` changes in the loop; each point is computed from the
        // start, so rounding does not add up and the last one is exactly `to`.
        const QPoint from = at;
        for (int i = 1; i <= steps; ++i) {
            // `at` is the caller's variable: after the call it holds the pointer's last position,
            // ready for the next moveTo() or release().
            at = from + step * i / steps;
            QTest::mouseMove(m_scene.window(), at);
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        m_session = test::signInSession(m_service, QStringLiteral("ada"));
        m_session->client->context->registerQmlTypes();
        m_serverId = m_session->open(QStringLiteral("Parlevo Studio"));
        QVERIFY(!m_serverId.isEmpty());
        QVERIFY(sidebar().canDrag());

        const QString failed =
            m_scene.load(kScene,
                         {{QStringLiteral("workspace"),
                           QVariant::fromValue<QObject*>(m_session->workspace.get())}},
                         {320, 980});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanup() {
        // A failed check returns from the test function at once and skips its own release. Without
        // this one the next case would begin with the button still down.
        if (m_held)
            release({0, 0});
    }

    void cleanupTestCase() {
        // The scene's items were given the session's workspace, so the scene goes before the
        // session that owns it.
        m_scene.reset();
        m_session.reset();
    }

    // A press and release less than 6 pixels apart is a click: the channel
    // opens and nothing is reordered.
    void aShortMoveIsAClick() {
        const QString design = channelId("design");
        QVERIFY(!design.isEmpty());
        // If the channel were open already, the check after the click would pass without the click
        // having done anything.
        QVERIFY(servers().activeChannelIdText() != design);
        const QStringList before = servicePlaces();
        // A reorder would be saved and change this flag, so a spy that stays empty means no save
        // was started.
        QSignalSpy saving(&sidebar(), &chat::ChannelSidebar::savingChanged);

        QQuickItem* row = item("channel:" + design);
        QVERIFY(row);
        QPoint at = pointOn(row);
        press(at);
        // Offset (3, 4) is a distance of 5 pixels, just under the 6 that would start a drag.
        moveTo(at, at + QPoint(3, 4));
        QVERIFY(!shown("dragPreview"));
        release(at);

        // Opening a channel may take a few turns of the event loop, so it is awaited; once it has
        // happened, the absence of a save can be checked directly.
        QTRY_COMPARE(servers().activeChannelIdText(), design);
        QCOMPARE(saving.size(), 0);
        QCOMPARE(servicePlaces(), before);
    }

    // Escape abandons a drag; its release back on the row opens nothing.
    void escapeAbandonsADrag() {
        const QString general = channelId("general");
        const QString active = servers().activeChannelIdText();
        // The row must belong to a channel that is not open, or a stray click at the end would go
        // unnoticed.
        QVERIFY(active != general);
        QSignalSpy saving(&sidebar(), &chat::ChannelSidebar::savingChanged);

        QPoint at = pointOn(item("channel:" + general));
        // moveTo() advances `at`, so the starting point is kept apart for the way back.
        const QPoint start = at;
        press(at);
        // 20 pixels is well past the click distance, so the preview must be up before Escape is
        // pressed.
        moveTo(at, start + QPoint(0, 20));
        QVERIFY(shown("dragPreview"));
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
        QVERIFY(!shown("dragPreview"));
        // The button is still held. Going back to the starting point checks that more movement
        // does not revive the drag, and puts the release where press and release alone would pass
        // for a click.
        moveTo(at, start);
        QVERIFY(!shown("dragPreview"));
        release(at);

        // Anything the release has queued gets its turn first; otherwise the checks could pass
        // before a wrong opening had happened.
        QCoreApplication::processEvents();
        QCOMPARE(servers().activeChannelIdText(), active);
        QCOMPARE(saving.size(), 0);
    }

    // A category is offered the top-level slots only: over a slot or the
    // body of another category nothing is highlighted and the release
    // moves nothing.
    void aCategoryStaysOutOfCategories() {
        const QString projects = categoryId("Projects");
        const QString textChannels = categoryId("Text channels");
        const QStringList before = servicePlaces();
        QSignalSpy saving(&sidebar(), &chat::ChannelSidebar::savingChanged);

        QPoint at = pointOn(item("category:" + projects));
        press(at);
        // Slots are named "slot:" + category id + ":" + index. The top level has an empty category
        // id, so "slot::0" is the first slot outside the categories.
        moveTo(at, pointOn(item("slot::0")));
        QVERIFY(shown("dragPreview"));
        QCOMPARE(item("dragPreviewText")->property("text").toString(),
                 text("channelSidebar.preview.moveCategory"));
        // The marker must appear over a permitted slot first; otherwise its absence over the
        // forbidden places below would prove nothing.
        QVERIFY(shown("dropMarker"));
        // Both slots inside the category, the category's own row and a channel in it are tried
        // within one drag; the failure message names the place that lit up.
        for (const QString& inside :
             {"slot:" + textChannels + ":0", "slot:" + textChannels + ":1",
              "category:" + textChannels, "channel:" + channelId("general")}) {
            moveTo(at, pointOn(item(inside)));
            QVERIFY2(!shown("dropMarker"), qPrintable(inside));
        }
        // The pointer still rests on the last forbidden place, the channel "general", so this is a
        // release on a target that must be refused.
        release(at);

        QVERIFY(!shown("dragPreview"));
        // A drop would run once the release is handled.
        QCoreApplication::processEvents();
        QCOMPARE(saving.size(), 0);
        QCOMPARE(servicePlaces(), before);
    }

    // A right click on a slot inside a category offers creating a channel
    // there; the dialog then creates it at that slot.
    void aSlotCreatesAChannelThere() {
        const QString projects = categoryId("Projects");
        QQuickItem* dialog = find(m_scene.window()->contentItem(), "channelDialog");
        QVERIFY(dialog);
        // The dialog must start hidden, so that seeing it later is the work of the menu entry.
        QVERIFY(!dialog->isVisible());

        QTest::mouseClick(m_scene.window(), Qt::RightButton, {},
                          pointOn(item("slot:" + projects + ":1")));
        const QString entry = text("channelSidebar.serverMenu.createChannel");
        QQuickItem* create = nullptr;
        // The menu's entry may not exist right after the click, so it is searched for until it
        // turns up. grabWindow() forces a frame to be laid out and rendered on each try, which
        // settles the item's position before pointOn() uses it.
        QVERIFY(QTest::qWaitFor([&] {
            m_scene.window()->grabWindow();
            create = findText(m_scene.window()->contentItem(), entry);
            return create != nullptr;
        }));
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {}, pointOn(create));

        QTRY_VERIFY(dialog->isVisible());
        // The dialog must have taken both parts of the clicked slot's name: the category's id and
        // index 1, the place after the first channel.
        QCOMPARE(dialog->property("categoryId").toString(), projects);
        QCOMPARE(dialog->property("slotIndex").toInt(), 1);
        // Hidden without being submitted, so the server's channels stay as the later cases expect
        // them.
        dialog->setVisible(false);
    }

    // The channel menu's "Permissions" opens the rules of that channel;
    // a pill clicked in the dialog and saved reaches the service.
    void permissionsFromTheChannelMenu() {
        // Wide enough for the dialog to show every pill of the first rule.
        QQuickItem* scene = m_scene.root();
        m_scene.window()->resize(1000, 900);
        scene->setWidth(1000);
        // The guard restores the width on each way out, a failed check included, so the cases that
        // follow get the narrow sidebar back.
        const auto narrow = qScopeGuard([this, scene] {
            scene->setWidth(320);
            m_scene.window()->resize(320, 900);
        });
        const QString design = channelId("design");
        QQuickItem* dialog = find(m_scene.window()->contentItem(), "overridesDialog");
        QVERIFY(dialog);
        QTest::mouseClick(m_scene.window(), Qt::RightButton, {},
                          pointOn(item("channel:" + design)));
        QQuickItem* entry = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            m_scene.window()->grabWindow();
            entry = findText(m_scene.window()->contentItem(), text("common.permissions"));
            return entry != nullptr;
        }));
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {}, pointOn(entry));
        QTRY_VERIFY(dialog->isVisible());
        // The dialog can be visible before its rules have arrived, so the pills are looked up only
        // once the editor reports that it is ready.
        QTRY_VERIFY(m_session->workspace->quickOverrides()->isReady());

        // The everyone rule's allow row comes first: its "Speak" pill.
        QQuickItem* speak = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            m_scene.window()->grabWindow();
            speak = findText(dialog, text("serverPermissions.speak.label"));
            return speak != nullptr;
        }));
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {}, pointOn(speak));
        // Save is clicked only after the pill shows its new state, so the saved rules are sure to
        // include it.
        QTRY_VERIFY(speak->property("highlighted").toBool());
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {},
                          pointOn(findText(dialog, text("common.save"))));
        QTRY_VERIFY(!dialog->isVisible());
        // The dialog's closing says nothing about what was stored, so the rules are read back from
        // the service.
        const auto rules = m_service.call(
            "GET", "/api/servers/" + m_serverId + "/channels/" + design + "/permissions", {},
            m_session->accessToken);
        // One rule with one allowed permission: the click changed the intended pill, and saving
        // added no other rule.
        QCOMPARE(rules.json.toArray().size(), 1);
        QCOMPARE(rules.json.toArray().first()["allowPermissions"].toArray(), QJsonArray({"Speak"}));
    }

    // The server menu's "Server settings" opens the settings on the open
    // server; Escape closes them and drops the editors' drafts.
    void serverSettingsFromTheServerMenu() {
        QQuickItem* dialog = find(m_scene.window()->contentItem(), "settingsDialog");
        QVERIFY(dialog);
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {}, pointOn(item("serverHeader")));
        QQuickItem* entry = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            m_scene.window()->grabWindow();
            entry = findText(m_scene.window()->contentItem(),
                             text("channelSidebar.serverMenu.settings"));
            return entry != nullptr;
        }));
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {}, pointOn(entry));
        QTRY_VERIFY(dialog->isVisible());
        chat::ServerSettings& settings = *m_session->workspace->settings();
        // Opening the settings must hand the open server to the role editor and show a role
        // without a further click.
        QCOMPARE(settings.roles()->serverId(), m_serverId);
        QCOMPARE(settings.roles()->name(), "Admins");
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        // An empty server id is how the role editor shows that it has let go of the server.
        QVERIFY(settings.roles()->serverId().isEmpty());
    }

    // A right click on the server in the rail offers its settings and, for
    // the owner, deleting it; deleting asks first.
    void theRailMenu() {
        QQuickItem* settings = find(m_scene.window()->contentItem(), "settingsDialog");
        QQuickItem* exit = find(m_scene.window()->contentItem(), "exitDialog");
        QVERIFY(settings && exit);
        const auto choose = [&](const char* key) {
            QTest::mouseClick(m_scene.window(), Qt::RightButton, {},
                              pointOn(item("railServer:" + m_serverId)));
            QQuickItem* entry = nullptr;
            const bool shown = QTest::qWaitFor([&] {
                m_scene.window()->grabWindow();
                entry = findText(m_scene.window()->contentItem(), text(key));
                return entry != nullptr;
            });
            if (shown)
                QTest::mouseClick(m_scene.window(), Qt::LeftButton, {}, pointOn(entry));
            return shown;
        };
        QVERIFY(choose("serverSidebar.menu.settings"));
        QTRY_VERIFY(settings->isVisible());
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!settings->isVisible());
        QVERIFY(choose("serverSidebar.menu.delete"));
        QTRY_VERIFY(exit->isVisible());
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!exit->isVisible());
    }

    // A channel dragged onto the slot after the first channel of another
    // category lands there: in the tree at once, then saved by the service
    // and kept after its answer.
    void aChannelDraggedIntoAnotherCategory() {
        const QString textChannels = categoryId("Text channels");
        const QString releases = channelId("releases");
        const QString active = servers().activeChannelIdText();
        // With "general" alone in the category, slot 1 is the place right after it, and the
        // expected order below follows from that.
        QCOMPARE(channelsIn(tree(), textChannels), QStringList({"general"}));
        QSignalSpy saving(&sidebar(), &chat::ChannelSidebar::savingChanged);

        QPoint at = pointOn(item("channel:" + releases));
        press(at);
        moveTo(at, pointOn(item("slot:" + textChannels + ":1")));
        QVERIFY(shown("dragPreview"));
        QCOMPARE(item("dragPreviewText")->property("text").toString(),
                 text("channelSidebar.preview.moveTextChannel"));
        QVERIFY(shown("dropMarker"));
        release(at);
        QVERIFY(!shown("dragPreview"));

        QTRY_COMPARE(channelsIn(tree(), textChannels), QStringList({"general", "releases"}));
        // The flag changes when the save begins and again when it ends, so the second signal marks
        // the point from which the service can be asked.
        QTRY_COMPARE(saving.size(), 2);
        const QStringList saved = servicePlaces();
        // Positions count from zero: the dragged channel stands behind the one at 0, so its place
        // reads id@category:1.
        QVERIFY(saved.contains(releases + "@" + textChannels + ":1"));
        // The store may take in the service's answer a little later than the save ends, so this
        // comparison waits.
        QTRY_COMPARE(storedPlaces(), saved);
        // Checked again now that the store agrees with the service: the order shown at once must
        // survive the answer rather than jump back.
        QCOMPARE(channelsIn(tree(), textChannels), QStringList({"general", "releases"}));
        QVERIFY(!channelsIn(tree(), categoryId("Projects")).contains("releases"));
        // The release was no click on the row.
        QCOMPARE(servers().activeChannelIdText(), active);
        // The move must leave the channel with a row in the scene, not just an entry in the tree.
        QVERIFY(item("channel:" + releases));
    }

    // A person in a voice channel dragged onto another voice channel is
    // moved there.
    void aPersonDraggedOntoAnotherVoiceChannel() {
        const QString lounge = channelId("Lounge");
        const QString standup = channelId("Stand-up");
        // This person signs in on the service only and has no client of his own here, so he joins
        // the voice channel by a plain request.
        const auto alan = m_service.signIn("alan");
        QCOMPARE(
            m_service.call("POST", "/api/channels/" + lounge + "/voice/join", {}, alan.accessToken)
                .status,
            200);
        // Returns the id of the voice channel the person sits in, or an empty string when he is in
        // none. It sends a new request on each call, so QTRY_COMPARE can poll it until the move
        // has gone through.
        const auto seatOf = [&](const QString& userId) {
            const auto state = m_service.call("GET", "/api/servers/" + m_serverId + "/voice-state",
                                              {}, m_session->accessToken);
            for (const QJsonValue& channel : state.json.toArray()) {
                for (const QJsonValue& person :
                     channel.toObject().value("participants").toArray()) {
                    if (person.toObject().value("userId").toString() == userId)
                        return channel.toObject().value("channelId").toString();
                }
            }
            return QString();
        };
        // Moving people is a right of its own, checked before the gesture that needs it.
        QVERIFY(sidebar().canDragMember(alan.id));
        // The tree lists who was in each voice channel at the last load.
        const auto state = m_service.call("GET", "/api/servers/" + m_serverId + "/voice-state", {},
                                          m_session->accessToken);
        // The join went past this client, so the service's answer is put into the store by hand;
        // the person's row is looked up from it next.
        servers().setVoiceStates(m_serverId,
                                 core::recordsFromJson<core::VoiceChannelState>(state.json));

        QQuickItem* person = item("person:" + alan.id);
        QVERIFY(person);
        QPoint at = pointOn(person);
        press(at);
        moveTo(at, pointOn(item("channel:" + standup)));
        QCOMPARE(item("dragPreviewText")->property("text").toString(),
                 text("channelSidebar.preview.voiceDrop"));
        QVERIFY(shown("dropMarker"));
        release(at);

        // The service decides who sits where, so the result is read there and not from the
        // sidebar.
        QTRY_COMPARE(seatOf(alan.id), standup);
    }

    // The settings' General, Invites and Emojis tabs at 1280 × 800, each
    // shown and used once: saving the name closes the dialog, an invite
    // made from the tab joins the history, an emoji is deleted after a
    // second yes. Each tab is grabbed to /tmp for a look.
    void serverSettingsTabs() {
        QQuickItem* dialog = find(m_scene.window()->contentItem(), "settingsDialog");
        QVERIFY(dialog);
        const QSize before = m_scene.window()->size();
        const auto restore = qScopeGuard([&] {
            m_scene.window()->resize(before);
            m_scene.root()->setSize(before);
        });
        m_scene.window()->resize(1280, 800);
        m_scene.root()->setSize({1280, 800});
        const auto grab = [&](const char* name) {
            m_scene.window()->grabWindow().save(QStringLiteral("/tmp/settings-%1.png").arg(name));
        };
        chat::ServerSettings& settings = *m_session->workspace->settings();

        QMetaObject::invokeMethod(dialog, "show");
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(item("generalTab"));
        QCOMPARE(item("serverNameField")->property("text").toString(), "Parlevo Studio");
        grab("general");
        // From the keyboard: the page scrolls to the focused button.
        item("saveGeneral")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_scene.window(), Qt::Key_Space);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(m_session->lastToast(), text("serverSettings.general.updateSuccess"));

        QMetaObject::invokeMethod(dialog, "show");
        QTRY_VERIFY(dialog->isVisible());
        dialog->setProperty("tab", static_cast<int>(chat::ServerSettings::Tab::Invites));
        QVERIFY(item("invitesTab"));
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {}, pointOn(item("createInvite")));
        QTRY_COMPARE(m_session->lastToast(), text("serverSettings.invites.create24hSuccess"));
        const QString code = settings.invites()->latestCode();
        QVERIFY(!code.isEmpty());
        QVERIFY(item("invite:" + code));
        QCOMPARE(item("latestCode")->property("text").toString(), code);
        grab("invites");

        chat::ServerEmojis& emojis = *settings.emojis();
        QTemporaryDir folder;
        const QString png = folder.filePath("wave.png");
        QFile file(png);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                                          "2mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="));
        file.close();
        dialog->setProperty("tab", static_cast<int>(chat::ServerSettings::Tab::Emojis));
        QVERIFY(item("emojisTab"));
        emojis.chooseFile(QUrl::fromLocalFile(png));
        emojis.setDraftName("wave");
        QVERIFY(QCoro::waitFor(emojis.create()));
        QVERIFY(item("emojiDelete:wave"));
        grab("emojis");
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {}, pointOn(item("emojiDelete:wave")));
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {},
                          pointOn(item("emojiConfirmDelete:wave")));
        QTRY_COMPARE(m_session->lastToast(), text("serverSettings.emojis.deleteSuccess"));
        QCOMPARE(emojis.local()->count(), 0);
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    }
};

// The scene needs a window, so this main creates a GUI application before the test object.
QTEST_MAIN(TestSidebarUi)
#include "tst_chat_sidebar_ui.moc"
