/*
 * Takes files through the service over real HTTP: ask for an upload session, post its form to the
 * storage, send the stored key with a message, then read the bytes back through a signed address.
 * One service and three accounts (the server's owner, a member and an outsider) are set up first
 * and shared, so state piles up and refusals are judged against the state just before them. Small
 * helpers wrap the HTTP steps, and the data-driven tests spoil one thing at a time in an otherwise
 * good request. The demo data test starts a service of its own.
 */
#include "ServiceHarness.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/seed/DemoSeed.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

namespace {

// The first bytes of a PNG are all the service looks at.
QByteArray pngBytes(int size) {
    // The length is given so that exactly the eight signature bytes are taken. `size` counts them
    // too: pngBytes(100) is 8 signature bytes and 92 filler bytes. A size below 8 still yields the
    // whole signature, so ask for at least 8 when the length matters.
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.append(QByteArray(size - bytes.size(), '\x42'));
    return bytes;
}

} // namespace

// Files beside messages: upload sessions, the signed storage form, sending
// the stored objects with a message, signed reads, and every way to get it
// wrong.
class TestAttachments : public QObject {
    Q_OBJECT

private:
    // One service for the whole class. Its database, folder and request limits carry over, so a
    // rule or a used-up limit left behind by one test can change what later ones see.
    ServiceHarness h;
    ServiceHarness::Account owner, member, outsider;
    QString serverId, channelId, otherChannelId;

    QString path(const QString& suffix, const QString& channel = {}) const {
        return "/api/channels/" + (channel.isEmpty() ? channelId : channel) + suffix;
    }

    // Returns the reply unchecked, so refusal tests can look at its status and code. `size` is
    // only the declared size, which the storage later treats as a ceiling.
    ServiceHarness::Reply session(const ServiceHarness::Account& who, const QString& fileName,
                                  const QString& type, qint64 size, const QString& channel = {}) {
        return h.call("POST", path("/messages/attachments/upload-session", channel),
                      QJsonObject{{"fileName", fileName}, {"contentType", type}, {"size", size}},
                      who.accessToken);
    }

    ServiceHarness::RawReply upload(const QJsonObject& session, const QByteArray& bytes,
                                    const QString& fileName = "file.bin") {
        return h.postForm(QUrl(session.value("uploadUrl").toString()),
                          session.value("fields").toObject(), fileName, bytes);
    }

    // A stored object of `who`, ready to be sent; its key.
    QString stored(const ServiceHarness::Account& who, const QString& fileName, const QString& type,
                   const QByteArray& bytes, const QString& channel = {}) {
        // The declared size is the real size here, so the upload just fits. Anything but 204 from
        // the storage gives an empty key, which callers can test for.
        const auto s = session(who, fileName, type, bytes.size(), channel).object();
        if (upload(s, bytes, fileName).status != 204)
            return {};
        return s.value("objectKey").toString();
    }

    ServiceHarness::Reply sendFiles(const ServiceHarness::Account& who, const QJsonArray& files,
                                    const QString& content = {}, const QString& channel = {}) {
        QJsonObject body{{"attachments", files}};
        if (!content.isEmpty())
            body.insert("content", content);
        return h.call("POST", path("/messages", channel), body, who.accessToken);
    }

    // One entry of a message's `attachments` list. Without a name the entry holds the key alone,
    // and the service falls back to the name given when the file was uploaded.
    static QJsonObject file(const QString& key, const QString& name = {}) {
        QJsonObject entry{{"objectKey", key}};
        if (!name.isEmpty())
            entry.insert("fileName", name);
        return entry;
    }

    // `index` picks the attachment by its place in the message as the service returned it. The
    // address is asked for in channelId, so this suits only messages sent there. A reply without
    // `url` gives an empty QUrl.
    QUrl accessUrl(const ServiceHarness::Account& who, const QJsonObject& message, int index = 0) {
        const QString attachmentId =
            message.value("attachments").toArray().at(index).toObject().value("id").toString();
        return QUrl(h.call("GET",
                           path("/messages/" + message.value("id").toString() + "/attachments/" +
                                attachmentId + "/access-url"),
                           {}, who.accessToken)
                        .object()
                        .value("url")
                        .toString());
    }

    // Reads the upload's row straight from the database. The answer is size, slash, message:
    // `none/free` for a session whose bytes have not arrived, `100/free` once 100 bytes are
    // stored, and a message id in place of `free` when one is recorded.
    QString uploadState(const QString& key) {
        return h.service()
            .context()
            .db
            .scalar("SELECT COALESCE(size_bytes, 'none') || '/' || COALESCE(message_id, 'free') "
                    "FROM uploads WHERE object_key = ?",
                    {key})
            .toString();
    }

private Q_SLOTS:
    // The outsider gets an account but is not added to the server. A failed check here makes Qt
    // Test skip the test functions, which need these accounts and ids.
    void initTestCase() {
        QVERIFY(h.start());
        owner = h.signUp("owner");
        member = h.signUp("member");
        outsider = h.signUp("outsider");
        serverId = h.call("POST", "/api/servers", QJsonObject{{"name", "Files"}}, owner.accessToken)
                       .object()
                       .value("id")
                       .toString();
        h.addMember(serverId, member.id);
        // Takes a text channel the new server came with; if there are several, the last one wins.
        // This runs before `other` is created, so the two ids cannot be the same.
        for (const auto& c :
             h.call("GET", "/api/servers/" + serverId + "/channels", {}, owner.accessToken)
                 .json.toArray()) {
            if (c.toObject().value("type").toString() == "text")
                channelId = c.toObject().value("id").toString();
        }
        otherChannelId = h.call("POST", "/api/servers/" + serverId + "/channels",
                                QJsonObject{{"name", "other"}, {"type", "text"}}, owner.accessToken)
                             .object()
                             .value("id")
                             .toString();
        QVERIFY(!channelId.isEmpty() && !otherChannelId.isEmpty());
    }

    // The whole way: session, form upload, send, access address, download.
    void uploadSendAndDownload() {
        // Declares 2048 bytes but sends 2000: the declared size is an upper bound, and the message
        // must report the 2000 that arrived.
        const auto s = session(member, "screen.png", "image/png", 2048).object();
        QCOMPARE(QUrl(s.value("uploadUrl").toString()).path(), QString("/storage/upload"));
        const auto fields = s.value("fields").toObject();
        QCOMPARE(fields.value("key").toString(), s.value("objectKey").toString());
        QCOMPARE(fields.value("Content-Type").toString(), QString("image/png"));
        QVERIFY(!fields.value("policy").toString().isEmpty());
        QVERIFY(!fields.value("signature").toString().isEmpty());
        QVERIFY(!s.value("publicUrl").toString().isEmpty());
        const QByteArray picture = pngBytes(2000);
        QCOMPARE(upload(s, picture, "screen.png").status, 204);
        const QByteArray notes = "meeting notes\n";
        const QString notesKey = stored(member, "notes.txt", "text/plain", notes);
        QVERIFY(!notesKey.isEmpty());

        // The first file is renamed on sending, the second is not. That covers both sources of the
        // shown name: the one in the request wins, and without one the upload's own name is kept.
        const auto sent = sendFiles(
            member, {file(s.value("objectKey").toString(), "Screen shot.png"), file(notesKey)});
        QCOMPARE(sent.status, 201);
        const auto message = sent.object();
        QCOMPARE(message.value("content").toString(), QString());
        const auto attachments = message.value("attachments").toArray();
        QCOMPARE(attachments.size(), 2);
        const auto image = attachments.at(0).toObject();
        QCOMPARE(image.value("fileName").toString(), QString("Screen shot.png"));
        QCOMPARE(image.value("contentType").toString(), QString("image/png"));
        QCOMPARE(image.value("sizeBytes").toInteger(), qint64(picture.size()));
        QCOMPARE(image.value("isImage").toBool(), true);
        QVERIFY(!image.value("id").toString().isEmpty());
        const auto text = attachments.at(1).toObject();
        QCOMPARE(text.value("fileName").toString(), QString("notes.txt"));
        QCOMPARE(text.value("isImage").toBool(), false);
        // The stored address alone reads nothing.
        QCOMPARE(h.fetch("GET", QUrl(image.value("url").toString())).status, 403);

        // Others read the files through short-lived signed addresses.
        const auto read = h.fetch("GET", accessUrl(owner, message));
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body, picture);
        QCOMPARE(read.headers.value("content-type"), QByteArray("image/png"));
        // The name is percent-encoded in the header, hence %20 for the space. `attachment` makes a
        // browser save the file instead of showing it, and `nosniff` keeps it from guessing
        // another type than the one sent.
        QVERIFY(read.headers.value("content-disposition").startsWith("attachment;"));
        QVERIFY(read.headers.value("content-disposition").contains("Screen%20shot.png"));
        QCOMPARE(read.headers.value("x-content-type-options"), QByteArray("nosniff"));
        const auto readText = h.fetch("GET", accessUrl(owner, message, 1));
        QCOMPARE(readText.body, notes);
        QCOMPARE(readText.headers.value("content-type"), QByteArray("text/plain"));

        // Pages carry the files too; outsiders get no address.
        const auto page = h.call("GET", path("/messages?limit=1"), {}, owner.accessToken)
                              .object()
                              .value("messages")
                              .toArray()
                              .first()
                              .toObject();
        QCOMPARE(page.value("attachments").toArray().size(), 2);
        const QString attachmentId = image.value("id").toString();
        QCOMPARE(h.call("GET",
                        path("/messages/" + message.value("id").toString() + "/attachments/" +
                             attachmentId + "/access-url"),
                        {}, outsider.accessToken)
                     .status,
                 404);
        QCOMPARE(h.call("GET",
                        path("/messages/" + message.value("id").toString() +
                             "/attachments/00000000-0000-0000-0000-000000000000/access-url"),
                        {}, owner.accessToken)
                     .code(),
                 QString("messages.attachment_not_found"));

        // A deleted message takes its files with it: no address, no bytes.
        const QUrl signedBefore = accessUrl(owner, message);
        // The address is signed before the deletion and is still unexpired afterwards, so the 404
        // comes from the message being gone and not from the signature.
        QCOMPARE(h.call("DELETE", path("/messages/" + message.value("id").toString()), {},
                        member.accessToken)
                     .status,
                 204);
        QCOMPARE(h.fetch("GET", signedBefore).status, 404);
        const QString objects = h.dataDir() + "/objects/";
        // Deleting only cuts off access at first. The bytes stay on disk until a later cleanup,
        // which the start of the service runs; the restart makes that visible without waiting.
        QVERIFY(QFile::exists(objects + notesKey));
        QVERIFY(h.restart());
        QVERIFY(!QFile::exists(objects + notesKey));
    }

    // One good row stands beside the bad ones. 26214400 is 25 × 1024 × 1024, so the first two rows
    // pin the limit from both sides: that size gets 200, one byte more gets 400.
    void sessionRefusals_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // Takes QJsonValue so that a row can also send a fraction or null. QJsonValue() puts an
        // explicit null in the body; the key is still present.
        const auto with = [](const QJsonValue& name, const QJsonValue& type,
                             const QJsonValue& size) {
            return QJsonObject{{"fileName", name}, {"contentType", type}, {"size", size}};
        };
        const QString nameInvalid = "messages.attachment_file_name_invalid";
        QTest::newRow("largest file")
            << with("big.bin", "application/octet-stream", 26214400) << 200 << "";
        QTest::newRow("one byte more") << with("big.bin", "application/octet-stream", 26214401)
                                       << 400 << "messages.attachment_limit_exceeded";
        QTest::newRow("empty file")
            << with("a.txt", "text/plain", 0) << 400 << "messages.attachment_upload_invalid";
        QTest::newRow("no size") << with("a.txt", "text/plain", QJsonValue()) << 400
                                 << "messages.attachment_upload_invalid";
        QTest::newRow("fractional size")
            << with("a.txt", "text/plain", 1.5) << 400 << "messages.attachment_upload_invalid";
        QTest::newRow("odd type") << with("a.txt", "not a type", 10) << 400
                                  << "messages.attachment_upload_invalid";
        QTest::newRow("blank name") << with("  ", "text/plain", 10) << 400 << nameInvalid;
        QTest::newRow("no name") << with(QJsonValue(), "text/plain", 10) << 400 << nameInvalid;
        QTest::newRow("a path") << with("../secret", "text/plain", 10) << 400 << nameInvalid;
        QTest::newRow("backslash") << with("a\\b.txt", "text/plain", 10) << 400 << nameInvalid;
        QTest::newRow("dot dot") << with("..", "text/plain", 10) << 400 << nameInvalid;
        QTest::newRow("control character")
            << with("a\u0007.txt", "text/plain", 10) << 400 << nameInvalid;
        // U+202E makes the characters after it display from right to left, so a name could look as
        // if it had another extension than it has.
        QTest::newRow("direction override")
            << with("gpj.\u202Eexe", "image/jpeg", 10) << 400 << nameInvalid;
        QTest::newRow("too long") << with(QString(256, 'a'), "text/plain", 10) << 400
                                  << nameInvalid;
    }

    void sessionRefusals() {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const QString before = h.databaseFingerprint();
        const auto reply =
            h.call("POST", path("/messages/attachments/upload-session"), body, member.accessToken);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        // The 200 row is left out of the comparison because an accepted session adds a row to
        // `uploads`, even before any bytes arrive.
        if (status != 200)
            QCOMPARE(h.databaseFingerprint(), before);
    }

    // Who may not send may not upload either.
    void sessionsNeedSendRights() {
        QCOMPARE(session(outsider, "a.txt", "text/plain", 10).status, 404);
        const QJsonObject rule{{"targetType", "Member"},
                               {"targetUserId", member.id},
                               {"allowPermissions", QJsonArray()},
                               {"denyPermissions", QJsonArray{"SendMessages"}}};
        const QString rules =
            "/api/servers/" + serverId + "/channels/" + otherChannelId + "/permissions";
        QCOMPARE(
            h.call("PUT", rules, QJsonObject{{"overrides", QJsonArray{rule}}}, owner.accessToken)
                .status,
            204);
        QCOMPARE(session(member, "a.txt", "text/plain", 10, otherChannelId).code(),
                 QString("permissions.missing"));
        // Putting an empty list takes the rule away again. Without this, the `elsewhere` row of
        // sendRefusals could not store its upload in this channel.
        QCOMPARE(h.call("PUT", rules, QJsonObject{{"overrides", QJsonArray()}}, owner.accessToken)
                     .status,
                 204);
    }

    // The storage takes only what a signed, unexpired policy allows.
    void storageRefusals_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("forged signature") << "signature" << 403 << "storage.signature_invalid";
        QTest::newRow("policy changed") << "policy" << 403 << "storage.signature_invalid";
        QTest::newRow("another key") << "key" << 403 << "storage.signature_invalid";
        QTest::newRow("expired") << "expired" << 403 << "storage.policy_expired";
        QTest::newRow("more bytes than declared") << "oversize" << 413 << "storage.too_large";
        QTest::newRow("no bytes") << "empty" << 400 << "storage.empty";
        QTest::newRow("not what the type says")
            << "notPng" << 400 << "storage.content_type_mismatch";
        QTest::newRow("another type") << "type" << 400 << "storage.content_type_mismatch";
        QTest::newRow("extra field") << "extra" << 400 << "storage.form_invalid";
        QTest::newRow("not a form") << "json" << 400 << "storage.form_invalid";
        QTest::newRow("twice") << "twice" << 409 << "storage.object_exists";
    }

    void storageRefusals() {
        QFETCH(QString, change);
        QFETCH(int, status);
        QFETCH(QString, code);
        // The service's own storage object, used to encode and sign policies with the real secret.
        // That is what allows the `expired` case to fail for its date alone.
        auto& storage = h.service().context().storage;
        auto s = session(member, "pic.png", "image/png", 100).object();
        const QString key = s.value("objectKey").toString();
        auto fields = s.value("fields").toObject();
        QByteArray bytes = pngBytes(100);
        if (change == "signature") {
            QString signature = fields.value("signature").toString();
            // Swaps one character for another letter whatever it was: `A` becomes `B`, and
            // everything else becomes `A`. The length stays the same.
            signature[3] = signature[3] == 'A' ? 'B' : 'A';
            fields["signature"] = signature;
        } else if (change == "policy") {
            // A well-formed policy that raises the limit from 100 to 1 << 24, that is 16777216
            // bytes, and keeps the old signature. The signature covers the policy text, so this
            // must fail although every value in it is plausible.
            fields["policy"] = storage.encodePolicy(
                {key, member.id, 1 << 24, "image/png", QDateTime::currentSecsSinceEpoch() + 600});
        } else if (change == "key") {
            fields["key"] =
                session(member, "b.png", "image/png", 100).object().value("objectKey").toString();
        } else if (change == "expired") {
            // The signature is made anew over the changed policy and is therefore right. Only the
            // expiry, one second in the past, is left to object to, hence a different code from
            // the rows above.
            const QString policy = storage.encodePolicy(
                {key, member.id, 100, "image/png", QDateTime::currentSecsSinceEpoch() - 1});
            fields["policy"] = policy;
            fields["signature"] = storage.signPolicy(policy);
        } else if (change == "oversize") {
            bytes = pngBytes(101);
        } else if (change == "empty") {
            bytes.clear();
        } else if (change == "notPng") {
            bytes = QByteArray(100, 'x');
        } else if (change == "type") {
            fields["Content-Type"] = "text/plain";
        } else if (change == "extra") {
            fields["acl"] = "public-read";
        } else if (change == "twice") {
            // The first post must succeed; the shared post below then repeats the same form for a
            // key that already has its bytes.
            QCOMPARE(
                h.postForm(QUrl(s.value("uploadUrl").toString()), fields, "pic.png", bytes).status,
                204);
        }
        const auto reply =
            change == "json"
                ? h.fetch("POST", QUrl(s.value("uploadUrl").toString()), "{}", "application/json")
                : h.postForm(QUrl(s.value("uploadUrl").toString()), fields, "pic.png", bytes);
        QCOMPARE(reply.status, status);
        QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("code").toString(), code);
        // A refused upload leaves the session as it was, with no size. After `twice` the size is
        // that of the first, accepted post: the second one changed nothing.
        QCOMPARE(uploadState(key), change == "twice" ? QString("100/free") : QString("none/free"));
    }

    // A message takes only its sender's own stored uploads for its channel,
    // each once.
    void sendRefusals_data() {
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("code");
        QTest::newRow("someone else's") << "theirs"
                                        << "messages.attachment_upload_invalid";
        QTest::newRow("bytes never came") << "pending"
                                          << "messages.attachment_upload_invalid";
        QTest::newRow("for another channel") << "elsewhere"
                                             << "messages.attachment_upload_invalid";
        QTest::newRow("made up key") << "unknown"
                                     << "messages.attachment_upload_invalid";
        QTest::newRow("a path as key") << "path"
                                       << "messages.attachment_upload_invalid";
        QTest::newRow("already sent") << "used"
                                      << "messages.attachment_duplicate";
        QTest::newRow("twice in one") << "double"
                                      << "messages.attachment_duplicate";
        QTest::newRow("six files") << "six"
                                   << "messages.attachment_limit_exceeded";
        QTest::newRow("bad shown name") << "badName"
                                        << "messages.attachment_file_name_invalid";
        QTest::newRow("not a list") << "object"
                                    << "messages.request_invalid";
    }

    void sendRefusals() {
        QFETCH(QString, files);
        QFETCH(QString, code);
        const QByteArray bytes = "hello";
        const QString mine = stored(member, "mine.txt", "text/plain", bytes);
        QJsonArray list;
        if (files == "theirs") {
            list = {file(stored(owner, "owner.txt", "text/plain", bytes))};
        } else if (files == "pending") {
            list = {file(session(member, "later.txt", "text/plain", 5)
                             .object()
                             .value("objectKey")
                             .toString())};
        } else if (files == "elsewhere") {
            list = {file(stored(member, "x.txt", "text/plain", bytes, otherChannelId))};
        } else if (files == "unknown") {
            list = {file("00000000-0000-0000-0000-000000000000")};
        } else if (files == "path") {
            // The data folder holds `signing-secret` next to `objects`, so this key would name
            // that file if it were used as a path from the objects folder.
            list = {file("../signing-secret")};
        } else if (files == "used") {
            // The first message takes the upload and must succeed, which leaves the key used up
            // before the refused request.
            QCOMPARE(sendFiles(member, {file(mine)}).status, 201);
            list = {file(mine)};
        } else if (files == "double") {
            list = {file(mine), file(mine)};
        } else if (files == "six") {
            for (int i = 0; i < 6; ++i)
                list.append(file(stored(member, "f.txt", "text/plain", bytes)));
        } else if (files == "badName") {
            // The upload itself is good; the slash in the shown name is what is refused, so the
            // name rules hold on sending as well as for sessions.
            list = {file(mine, "a/b")};
        }
        // Taken after the setup above, which itself adds uploads and, for `used`, a message. From
        // here on nothing may change: even the text `with files` must not be sent when its files
        // are refused.
        const QString before = h.databaseFingerprint();
        // Here `attachments` is a single object where a list is expected. sendFiles can only build
        // lists, so this row writes its own body.
        const auto reply = files == "object"
                               ? h.call("POST", path("/messages"),
                                        QJsonObject{{"content", "x"}, {"attachments", file(mine)}},
                                        member.accessToken)
                               : sendFiles(member, list, "with files");
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.code(), code);
        QCOMPARE(h.databaseFingerprint(), before);
    }

    // Read addresses: only ours, only unexpired, only for the key signed.
    void readRefusals() {
        const QString key = stored(member, "r.png", "image/png", pngBytes(64));
        const auto message = sendFiles(member, {file(key)}).object();
        const QUrl good = accessUrl(member, message);
        QCOMPARE(h.fetch("GET", good).status, 200);
        auto& storage = h.service().context().storage;
        const auto withQuery = [&](const QString& objectKey, const QString& query) {
            QUrl url = good;
            url.setPath("/storage/objects/" + objectKey);
            url.setQuery(query);
            return h.fetch("GET", url);
        };
        QUrlQuery query(good);
        QString signature = query.queryItemValue("signature");
        signature[0] = signature[0] == 'A' ? 'B' : 'A';
        const QString expires = query.queryItemValue("expires");
        QCOMPARE(withQuery(key, "expires=" + expires + "&signature=" + signature).status, 403);
        // The signature covers the expiry too: one second more with the old signature is refused.
        // Otherwise a link could be prolonged at will.
        QCOMPARE(withQuery(key, "expires=" + QString::number(expires.toLongLong() + 1) +
                                    "&signature=" + query.queryItemValue("signature"))
                     .status,
                 403);
        // Correctly signed for a moment one second ago, so the service must get past the signature
        // and refuse for the date; the code tells the two apart.
        const auto expired =
            withQuery(key, storage.signedQuery(key, QDateTime::currentSecsSinceEpoch() - 1));
        QCOMPARE(expired.status, 403);
        QCOMPARE(QJsonDocument::fromJson(expired.body).object().value("code").toString(),
                 QString("storage.link_expired"));
        // A signature holds for its own key only.
        const QString other = stored(member, "o.png", "image/png", pngBytes(64));
        QCOMPARE(withQuery(other, good.query()).status, 403);
        // Nothing outside the stored objects can be named.
        QFile secretFile(h.dataDir() + "/signing-secret");
        QVERIFY(secretFile.open(QIODevice::ReadOnly));
        const QByteArray secret = secretFile.readAll();
        for (const QString& name : {QString("..%2Fsigning-secret"), QString("signing-secret"),
                                    QString("..%2F..%2Fetc%2Fpasswd")}) {
            const auto traversal =
                withQuery(name, storage.signedQuery(QUrl::fromPercentEncoding(name.toLatin1()),
                                                    QDateTime::currentSecsSinceEpoch() + 60));
            // Either refusal will do, since a name can fail as wrongly signed or as not found.
            // What counts is that the body does not carry the secret.
            QVERIFY2(traversal.status == 403 || traversal.status == 404, qPrintable(name));
            QVERIFY(!traversal.body.contains(secret));
        }
        QCOMPARE(h.fetch("GET", QUrl(h.origin().toString() + "/storage/objects/" + key)).status,
                 403);
    }

    // Uploads that no message took are forgotten after a day, files and all.
    void unusedUploadsAreSwept() {
        const QString key = stored(member, "left.txt", "text/plain", "left behind");
        const QString onDisk = h.dataDir() + "/objects/" + key;
        QVERIFY(QFile::exists(onDisk));
        h.service().context().db.exec("UPDATE uploads SET created_at = ? WHERE object_key = ?",
                                      {"2000-01-01T00:00:00.000Z", key});
        // The sweep runs when the service starts. Afterwards both halves must be gone: the file on
        // disk, and the record that would let the key be sent.
        QVERIFY(h.restart());
        QVERIFY(!QFile::exists(onDisk));
        QCOMPARE(sendFiles(member, {file(key)}).code(),
                 QString("messages.attachment_upload_invalid"));
    }

    // Sessions come at a bounded pace per person.
    void sessionsAreRateLimited() {
        // An account of its own starts with an unused allowance, so the count below is exact and
        // the shared member is not locked out of other tests.
        const auto hurried = h.signUp("hurried");
        h.addMember(serverId, hurried.id);
        int refused = 0;
        // The requests with i = 0 to 119 are within the limit, and the one with i = 120, the
        // 121st, is the first refusal. The loop stops there; its bound of 125 ends the test if no
        // limit is met, and `refused` then stays 0 and fails the last check.
        for (int i = 0; i < 125 && refused == 0; ++i) {
            const auto reply = session(hurried, "a.txt", "text/plain", 1);
            if (reply.status == 429) {
                QCOMPARE(reply.code(), QString("messages.attachment_rate_limited"));
                QCOMPARE(i, 120);
                ++refused;
            }
        }
        QCOMPARE(refused, 1);
    }

    // Seeds a separate service, so the exact counts below see the demo data and nothing from the
    // other tests.
    void demoSeedHasPinsReactionsAndFiles() {
        ServiceHarness demo;
        QVERIFY(demo.start());
        auto& ctx = demo.service().context();
        const auto accounts = devservice::seedDemo(ctx);
        const QString ada = demo.call("POST", "/api/auth/login",
                                      QJsonObject{{"identifier", accounts.first().username},
                                                  {"password", accounts.first().password}})
                                .object()
                                .value("accessToken")
                                .toString();
        // Walks over the servers and text channels the account can see and counts what it finds.
        // It runs after the first and after the second seeding: the same numbers both times show
        // that seeding again adds no further pins or files.
        const auto check = [&] {
            int pins = 0, reacted = 0, images = 0, files = 0;
            for (const auto& server : demo.call("GET", "/api/servers", {}, ada).json.toArray()) {
                const QString id = server.toObject().value("id").toString();
                for (const auto& c :
                     demo.call("GET", "/api/servers/" + id + "/channels", {}, ada).json.toArray()) {
                    const QString channel = c.toObject().value("id").toString();
                    if (c.toObject().value("type").toString() != "text")
                        continue;
                    pins += int(demo.call("GET", "/api/channels/" + channel + "/pins", {}, ada)
                                    .json.toArray()
                                    .size());
                    for (const auto& m :
                         demo.call("GET", "/api/channels/" + channel + "/messages?limit=100", {},
                                   ada)
                             .object()
                             .value("messages")
                             .toArray()) {
                        const auto message = m.toObject();
                        reacted += message.value("reactions").toArray().isEmpty() ? 0 : 1;
                        for (const auto& a : message.value("attachments").toArray()) {
                            (a.toObject().value("isImage").toBool() ? images : files) += 1;
                            // Each file found is downloaded through a signed address, which shows
                            // that its bytes were really stored and match the recorded size.
                            const auto read = demo.fetch(
                                "GET", QUrl(demo.call("GET",
                                                      "/api/channels/" + channel + "/messages/" +
                                                          message.value("id").toString() +
                                                          "/attachments/" +
                                                          a.toObject().value("id").toString() +
                                                          "/access-url",
                                                      {}, ada)
                                                .object()
                                                .value("url")
                                                .toString()));
                            QCOMPARE(read.status, 200);
                            QCOMPARE(read.body.size(), a.toObject().value("sizeBytes").toInteger());
                        }
                    }
                }
            }
            QCOMPARE(pins, 4);
            QVERIFY(reacted >= 4);
            QCOMPARE(images, 1);
            QCOMPARE(files, 1);
        };
        check();
        devservice::seedDemo(ctx);
        check();
    }
};

// Builds a main with a QCoreApplication: the network code needs an event loop but no display. The
// include below is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestAttachments)
#include "tst_devservice_attachments.moc"
