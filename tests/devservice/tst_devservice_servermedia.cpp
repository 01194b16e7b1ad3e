#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

// Only the first bytes of a picture are looked at.
QByteArray picture(const QString& type, int size) {
    QByteArray head;
    if (type == "image/png")
        head = QByteArray("\x89PNG\r\n\x1a\n", 8);
    else if (type == "image/jpeg")
        head = QByteArray("\xff\xd8\xff\xe0", 4);
    else if (type == "image/gif")
        head = QByteArray("GIF89a");
    else if (type == "image/webp")
        head = QByteArray("RIFF\x10\0\0\0WEBP", 12);
    return head + QByteArray(size - head.size(), '\x42');
}

} // namespace

// A server's name, icon and background, and its custom emoji: who may
// change them, the uploads behind the pictures, and the public reads.
class TestServerMedia : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;
    ServiceHarness::Account owner, manager, admin, member, outsider;
    QString serverId, otherServerId;

    QString base(const QString& server = {}) const {
        return "/api/servers/" + (server.isEmpty() ? serverId : server);
    }

    QString roleWith(const QString& server, const QJsonArray& perms) {
        return h
            .call("POST", base(server) + "/roles", QJsonObject{{"permissions", perms}},
                  owner.accessToken)
            .object()
            .value("id")
            .toString();
    }

    ServiceHarness::Account memberWith(const QString& username, const QJsonArray& perms) {
        const auto account = h.signUp(username);
        for (const auto& server : {serverId, otherServerId}) {
            h.addMember(server, account.id);
            h.call("PUT", base(server) + "/members/" + account.id + "/roles",
                   QJsonObject{{"roleIds", QJsonArray{roleWith(server, perms)}}},
                   owner.accessToken);
        }
        return account;
    }

    // `sessionPath` is the upload-session path under the server.
    ServiceHarness::Reply session(const ServiceHarness::Account& who, const QString& sessionPath,
                                  const QString& type, qint64 size, const QString& server = {}) {
        return h.call("POST", base(server) + sessionPath,
                      QJsonObject{{"fileName", "picture"}, {"contentType", type}, {"size", size}},
                      who.accessToken);
    }

    int upload(const QJsonObject& session, const QByteArray& bytes) {
        return h
            .postForm(QUrl(session.value("uploadUrl").toString()),
                      session.value("fields").toObject(), "picture", bytes)
            .status;
    }

    // The key of a stored picture of `who`, uploaded through that session.
    QString stored(const ServiceHarness::Account& who, const QString& sessionPath,
                   const QString& type, const QString& server = {}) {
        const QByteArray bytes = picture(type, 64);
        const auto s = session(who, sessionPath, type, bytes.size(), server).object();
        return upload(s, bytes) == 204 ? s.value("objectKey").toString() : QString();
    }

    ServiceHarness::Reply complete(const ServiceHarness::Account& who, const QString& segment,
                                   const QString& key) {
        return h.call("POST", base() + segment + "/complete", QJsonObject{{"objectKey", key}},
                      who.accessToken);
    }

    QJsonObject server() { return h.call("GET", base(), {}, owner.accessToken).object(); }

    std::unique_ptr<HubTestClient> hubOf(const ServiceHarness::Account& who) {
        auto client = std::make_unique<HubTestClient>();
        return client->connectTo(h.origin(), who.accessToken) ? std::move(client) : nullptr;
    }

    QJsonObject createEmoji(const QString& name, const QString& type = "image/png") {
        const QString key = stored(manager, "/emojis/upload-session", type);
        return h
            .call("POST", base() + "/emojis",
                  QJsonObject{{"name", name}, {"objectKey", key}, {"isAnimated", false}},
                  manager.accessToken)
            .object();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        owner = h.signUp("owner");
        outsider = h.signUp("outsider");
        serverId =
            h.call("POST", "/api/servers", QJsonObject{{"name", "Studio"}}, owner.accessToken)
                .object()
                .value("id")
                .toString();
        otherServerId =
            h.call("POST", "/api/servers", QJsonObject{{"name", "Other"}}, owner.accessToken)
                .object()
                .value("id")
                .toString();
        manager = memberWith("manager", {"ManageServerSettings", "ManageCustomEmoji"});
        admin = memberWith("admin", {"Administrator"});
        member = memberWith("member", {});
    }

    void serverNamesAreTrimmedAndBounded_data() {
        QTest::addColumn<QJsonValue>("name");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("trimmed") << QJsonValue("  Studio  ") << "Studio";
        QTest::newRow("100 characters") << QJsonValue(QString(100, 'x')) << QString(100, 'x');
        QTest::newRow("101 characters") << QJsonValue(QString(101, 'x')) << QString();
        QTest::newRow("blank") << QJsonValue("   ") << QString();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString();
        QTest::newRow("not text") << QJsonValue(7) << QString();
    }

    void serverNamesAreTrimmedAndBounded() {
        QFETCH(QJsonValue, name);
        QFETCH(QString, expected);
        for (const auto& [method, path] : {std::pair(QByteArray("POST"), QString("/api/servers")),
                                           std::pair(QByteArray("PATCH"), base())}) {
            const auto reply =
                h.call(method, path, QJsonObject{{"name", name}}, manager.accessToken);
            if (expected.isEmpty()) {
                QCOMPARE(reply.status, 400);
                if (!name.isDouble())
                    QCOMPARE(reply.code(), QString("moderation.server_name_required"));
            } else {
                QVERIFY2(reply.status / 100 == 2, method);
                QCOMPARE(reply.object().value("name").toString(), expected);
            }
        }
        h.call("PATCH", base(), QJsonObject{{"name", "Studio"}}, owner.accessToken);
    }

    void settingsNeedTheirPermission_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject png{{"fileName", "a.png"}, {"contentType", "image/png"}, {"size", 64}};
        QTest::newRow("rename") << QByteArray("PATCH") << "" << QJsonObject{{"name", "Mine"}};
        for (const char* segment : {"/icon", "/background"}) {
            const QString s = segment;
            QTest::addRow("%s session", segment)
                << QByteArray("POST") << s + "/upload-session" << png;
            QTest::addRow("%s complete", segment)
                << QByteArray("POST") << s + "/complete"
                << QJsonObject{{"objectKey", devservice::newId()}};
            QTest::addRow("%s removal", segment) << QByteArray("DELETE") << s << QJsonObject{};
        }
        QTest::newRow("emoji session") << QByteArray("POST") << "/emojis/upload-session" << png;
        QTest::newRow("emoji create")
            << QByteArray("POST") << "/emojis"
            << QJsonObject{{"name", "wave"}, {"objectKey", devservice::newId()}};
        QTest::newRow("emoji rename") << QByteArray("PATCH") << "/emojis/" + devservice::newId()
                                      << QJsonObject{{"name", "wave"}};
        QTest::newRow("emoji removal")
            << QByteArray("DELETE") << "/emojis/" + devservice::newId() << QJsonObject{};
    }

    void settingsNeedTheirPermission() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        const QString before = h.databaseFingerprint();
        QCOMPARE(h.call(method, base() + path, body, member.accessToken).code(),
                 QString("permissions.missing"));
        QCOMPARE(h.call(method, base() + path, body, outsider.accessToken).status, 404);
        QCOMPARE(h.databaseFingerprint(), before);
        // Holding the permission, or Administrator, gets past the gate: what
        // is refused then is the request itself, never the right.
        for (const auto* who : {&manager, &admin})
            QVERIFY(h.call(method, base() + path, body, who->accessToken).status != 403);
        h.call("PATCH", base(), QJsonObject{{"name", "Studio"}}, owner.accessToken);
    }

    void iconAndBackgroundRoundTrip_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("type");
        QTest::newRow("icon") << "/icon"
                              << "iconUrl"
                              << "image/png";
        QTest::newRow("background") << "/background"
                                    << "backgroundUrl"
                                    << "image/webp";
    }

    void iconAndBackgroundRoundTrip() {
        QFETCH(QString, segment);
        QFETCH(QString, field);
        QFETCH(QString, type);
        // A member who has not opened the server still hears of it: their
        // server list shows the picture.
        auto hub = hubOf(member);
        QVERIFY(hub);

        const QByteArray bytes = picture(type, 2048);
        const auto s = session(manager, segment + "/upload-session", type, bytes.size()).object();
        QCOMPARE(s.value("fields").toObject().value("Content-Type").toString(), type);
        QCOMPARE(upload(s, bytes), 204);
        const auto done = complete(manager, segment, s.value("objectKey").toString());
        QCOMPARE(done.status, 200);
        const QString url = done.object().value(field).toString();
        QVERIFY(!url.isEmpty());
        QCOMPARE(server().value(field).toString(), url);
        const auto event = hub->waitForEvent("ServerUpdated");
        QVERIFY(event);
        QCOMPARE(event->value("serverId").toString(), serverId);

        const auto read = h.fetch("GET", QUrl(url));
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body, bytes);
        QCOMPARE(read.headers.value("content-type"), type.toLatin1());
        QCOMPARE(read.headers.value("x-content-type-options"), QByteArray("nosniff"));

        // A new picture replaces the old, which is no longer served.
        const QString next = stored(owner, segment + "/upload-session", "image/jpeg");
        const QString nextUrl = complete(owner, segment, next).object().value(field).toString();
        QVERIFY(nextUrl != url);
        QCOMPARE(h.fetch("GET", QUrl(url)).status, 404);
        QCOMPARE(h.fetch("GET", QUrl(nextUrl)).status, 200);

        const auto removed = h.call("DELETE", base() + segment, {}, admin.accessToken);
        QCOMPARE(removed.status, 200);
        QVERIFY(removed.object().value(field).isNull());
        QCOMPARE(h.fetch("GET", QUrl(nextUrl)).status, 404);
    }

    void uploadSessionsAreBounded_data() {
        QTest::addColumn<QString>("sessionPath");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        const qint64 mib = 1024 * 1024;
        QTest::newRow("icon png 8 MiB") << "/icon/upload-session"
                                        << "image/png" << 8 * mib << true;
        QTest::newRow("icon 8 MiB + 1") << "/icon/upload-session"
                                        << "image/png" << 8 * mib + 1 << false;
        QTest::newRow("icon gif") << "/icon/upload-session"
                                  << "image/gif" << qint64(64) << false;
        QTest::newRow("background pdf") << "/background/upload-session"
                                        << "application/pdf" << qint64(64) << false;
        QTest::newRow("background empty") << "/background/upload-session"
                                          << "image/jpeg" << qint64(0) << false;
        QTest::newRow("emoji gif 256 KiB") << "/emojis/upload-session"
                                           << "image/gif" << 256 * qint64(1024) << true;
        QTest::newRow("emoji 256 KiB + 1") << "/emojis/upload-session"
                                           << "image/gif" << 256 * qint64(1024) + 1 << false;
        QTest::newRow("emoji jpeg") << "/emojis/upload-session"
                                    << "image/jpeg" << qint64(64) << false;
    }

    void uploadSessionsAreBounded() {
        QFETCH(QString, sessionPath);
        QFETCH(QString, type);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        const auto reply = session(manager, sessionPath, type, size);
        QCOMPARE(reply.status, accepted ? 200 : 400);
        if (!accepted)
            QCOMPARE(reply.code(), QString("moderation.server_media_invalid"));
    }

    void storageHoldsTheFormToItsPolicy() {
        const QByteArray bytes = picture("image/png", 128);
        // Bytes that are not what the session named are refused by their
        // first bytes, whatever the form claims.
        auto s = session(manager, "/icon/upload-session", "image/png", bytes.size()).object();
        QCOMPARE(upload(s, picture("image/jpeg", 128)), 400);
        // More bytes than the signed size.
        s = session(manager, "/icon/upload-session", "image/png", bytes.size()).object();
        QCOMPARE(upload(s, bytes + "x"), 413);
        QCOMPARE(complete(manager, "/icon", s.value("objectKey").toString()).code(),
                 QString("moderation.server_media_invalid"));
    }

    void completionsNameARealUpload_data() {
        QTest::addColumn<QString>("origin");
        for (const char* row :
             {"never uploaded", "unknown key", "not a key", "someone else's", "another server's",
              "the background's", "an emoji's", "already shown", "changed after upload"})
            QTest::newRow(row) << QString(row);
    }

    void completionsNameARealUpload() {
        QFETCH(QString, origin);
        QString key;
        if (origin == "never uploaded")
            key = session(manager, "/icon/upload-session", "image/png", 64)
                      .object()
                      .value("objectKey")
                      .toString();
        else if (origin == "unknown key")
            key = devservice::newId();
        else if (origin == "not a key")
            key = "../../secret";
        else if (origin == "someone else's")
            key = stored(admin, "/icon/upload-session", "image/png");
        else if (origin == "another server's")
            key = stored(manager, "/icon/upload-session", "image/png", otherServerId);
        else if (origin == "the background's")
            key = stored(manager, "/background/upload-session", "image/png");
        else if (origin == "an emoji's")
            key = stored(manager, "/emojis/upload-session", "image/png");
        else if (origin == "already shown") {
            key = stored(manager, "/icon/upload-session", "image/png");
            QCOMPARE(complete(manager, "/icon", key).status, 200);
            QCOMPARE(h.call("DELETE", base() + "/icon", {}, manager.accessToken).status, 200);
        } else if (origin == "changed after upload") {
            key = stored(manager, "/icon/upload-session", "image/png");
            QVERIFY(h.service().context().storage.write(key, "<svg onload=alert(1)>"));
        }
        QVERIFY(!key.isEmpty());
        const QString before = h.databaseFingerprint();
        const auto reply = complete(manager, "/icon", key);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.code(), QString("moderation.server_media_invalid"));
        QCOMPARE(h.databaseFingerprint(), before);
        QVERIFY(server().value("iconUrl").isNull());
    }

    void looseUploadsAndMessageFilesAreNotServedAsMedia() {
        const QString key = stored(manager, "/icon/upload-session", "image/png");
        QCOMPARE(h.fetch("GET", QUrl(h.origin().toString() + "/storage/media/" + key)).status, 404);
        QCOMPARE(h.fetch("GET", QUrl(h.origin().toString() + "/storage/media/nonsense")).status,
                 404);
    }

    void emojiCatalogueLifecycle() {
        const QString key = stored(manager, "/emojis/upload-session", "image/gif");
        const auto created = h.call(
            "POST", base() + "/emojis",
            QJsonObject{{"name", " party_parrot "}, {"objectKey", key}, {"isAnimated", true}},
            manager.accessToken);
        QCOMPARE(created.status, 201);
        const auto emoji = created.object();
        QCOMPARE(emoji.value("name").toString(), QString("party_parrot"));
        QCOMPARE(emoji.value("isAnimated").toBool(), true);
        QCOMPARE(emoji.value("isExternal").toBool(), false);
        QVERIFY(emoji.value("sourceServerName").isNull());
        const QString id = emoji.value("id").toString();
        const QUrl image(emoji.value("imageUrl").toString());
        QCOMPARE(h.fetch("GET", image).headers.value("content-type"), QByteArray("image/gif"));

        // Members read the catalogue; elsewhere it comes with its server's name.
        const auto listed =
            h.call("GET", base() + "/emojis", {}, member.accessToken).json.toArray();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().toObject().value("id").toString(), id);
        QCOMPARE(h.call("GET", base() + "/emojis", {}, outsider.accessToken).status, 404);
        const auto mine = h.call("GET", "/api/users/me/emojis", {}, member.accessToken).json;
        QCOMPARE(mine.toArray().first().toObject().value("sourceServerName").toString(),
                 QString("Studio"));
        QCOMPARE(mine.toArray().first().toObject().value("isExternal").toBool(), true);
        QVERIFY(h.call("GET", "/api/users/me/emojis", {}, outsider.accessToken)
                    .json.toArray()
                    .isEmpty());

        const auto renamed = h.call("PATCH", base() + "/emojis/" + id,
                                    QJsonObject{{"name", "parrot"}}, manager.accessToken);
        QCOMPARE(renamed.object().value("name").toString(), QString("parrot"));
        QCOMPARE(renamed.object().value("imageUrl").toString(), image.toString());
        // Only this server's emoji are its to rename.
        QCOMPARE(h.call("PATCH", base(otherServerId) + "/emojis/" + id,
                        QJsonObject{{"name", "mine"}}, manager.accessToken)
                     .code(),
                 QString("emojis.not_found"));

        QCOMPARE(h.call("DELETE", base() + "/emojis/" + id, {}, manager.accessToken).status, 204);
        QVERIFY(h.call("GET", base() + "/emojis", {}, member.accessToken).json.toArray().isEmpty());
        QCOMPARE(h.fetch("GET", image).status, 404);
        QCOMPARE(h.call("DELETE", base() + "/emojis/" + id, {}, manager.accessToken).status, 404);
    }

    void emojiNamesFollowTheirRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code"); // empty: accepted
        QTest::newRow("two characters") << "ok" << QString();
        QTest::newRow("32 characters") << QString(32, 'a') << QString();
        QTest::newRow("digits and underscores") << "x_2" << QString();
        QTest::newRow("one character") << "a"
                                       << "emojis.name_invalid";
        QTest::newRow("33 characters") << QString(33, 'a') << "emojis.name_invalid";
        QTest::newRow("space inside") << "two words"
                                      << "emojis.name_invalid";
        QTest::newRow("dash") << "a-b"
                              << "emojis.name_invalid";
        QTest::newRow("colons") << ":wave:"
                                << "emojis.name_invalid";
        QTest::newRow("non-ASCII letter") << "çay"
                                          << "emojis.name_invalid";
        QTest::newRow("taken in another case") << "TAKEN"
                                               << "emojis.name_taken";
    }

    void emojiNamesFollowTheirRules() {
        QFETCH(QString, name);
        QFETCH(QString, code);
        const auto taken = createEmoji("taken");
        const auto reply = h.call(
            "POST", base() + "/emojis",
            QJsonObject{{"name", name},
                        {"objectKey", stored(manager, "/emojis/upload-session", "image/webp")}},
            manager.accessToken);
        const auto renamed = h.call("PATCH", base() + "/emojis/" + taken.value("id").toString(),
                                    QJsonObject{{"name", name}}, manager.accessToken);
        if (code.isEmpty()) {
            QCOMPARE(reply.status, 201);
            // Renaming to a name another emoji holds is refused too.
            QCOMPARE(renamed.code(), QString("emojis.name_taken"));
        } else {
            QCOMPARE(reply.code(), code);
            // Its own name in another case is free to the emoji itself.
            if (code == "emojis.name_taken")
                QCOMPARE(renamed.status, 200);
            else
                QCOMPARE(renamed.code(), code);
        }
        for (const auto& e :
             h.call("GET", base() + "/emojis", {}, owner.accessToken).json.toArray())
            h.call("DELETE", base() + "/emojis/" + e.toObject().value("id").toString(), {},
                   owner.accessToken);
    }

    void emojiCataloguesAreLimited() {
        auto& ctx = h.service().context();
        for (int i = 0; i < 99; ++i) {
            devservice::EmojiRecord e;
            e.id = devservice::newId();
            e.serverId = serverId;
            e.name = QString("filler_%1").arg(i);
            e.objectKey = devservice::newId();
            e.createdAt = devservice::nowIso();
            ctx.emojis.create(e, owner.id);
        }
        QCOMPARE(createEmoji("last_one").value("name").toString(), QString("last_one"));
        const QString key = stored(manager, "/emojis/upload-session", "image/png");
        const auto refused =
            h.call("POST", base() + "/emojis",
                   QJsonObject{{"name", "one_more"}, {"objectKey", key}}, manager.accessToken);
        QCOMPARE(refused.code(), QString("emojis.limit_exceeded"));
        QCOMPARE(refused.object().value("metadata").toObject().value("max").toInt(), 100);
        // The refused upload stays free to take once there is room.
        ctx.db.exec("DELETE FROM custom_emojis WHERE name LIKE 'filler_%'");
        QCOMPARE(h.call("POST", base() + "/emojis",
                        QJsonObject{{"name", "one_more"}, {"objectKey", key}}, manager.accessToken)
                     .status,
                 201);
    }

    void deletingAServerTellsEveryMember() {
        const QString doomed =
            h.call("POST", "/api/servers", QJsonObject{{"name", "Doomed"}}, owner.accessToken)
                .object()
                .value("id")
                .toString();
        h.addMember(doomed, member.id);
        auto hub = hubOf(member);
        QVERIFY(hub);
        QCOMPARE(h.call("DELETE", base(doomed), {}, owner.accessToken).status, 204);
        const auto event = hub->waitForEvent("ServerRemoved");
        QVERIFY(event);
        QCOMPARE(event->value("serverId").toString(), doomed);
    }
};

QTEST_GUILESS_MAIN(TestServerMedia)
#include "tst_devservice_servermedia.moc"
