#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/preview/AddressPolicy.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// A small web server on loopback that answers each path with a fixed
// response and counts what it was asked.
class PageFixture : public QTcpServer {
public:
    QHash<QString, QByteArray> responses;
    int requests = 0;

    bool start() { return listen(QHostAddress::LocalHost); }
    QString url(const QString& path) const {
        return QString("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

    void page(const QString& path, const QByteArray& html,
              const QByteArray& type = "text/html; charset=utf-8") {
        responses.insert(path, "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                                   "\r\nContent-Length: " + QByteArray::number(html.size()) +
                                   "\r\nConnection: close\r\n\r\n" + html);
    }
    void redirect(const QString& path, int status, const QByteArray& location) {
        responses.insert(path, "HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " +
                                   location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->peek(socket->bytesAvailable());
            if (!request.contains("\r\n\r\n"))
                return;
            socket->readAll();
            ++requests;
            const QString path = QString::fromLatin1(request.split(' ').value(1));
            socket->write(responses.value(
                path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
            socket->disconnectFromHost();
        });
    }
};

} // namespace

// Link previews: the service fetches pages itself, with limits, and never
// from addresses off the public internet unless told so for tests; and
// previews that clients send with their messages are checked and kept.
class TestPreviews : public QObject {
    Q_OBJECT

private:
    ServiceHarness open;   // --allow-private-previews, to reach the fixture
    ServiceHarness strict; // the default
    PageFixture fixture;
    ServiceHarness::Account reader, writer, other, strictReader;
    QString channelId;

    ServiceHarness::Reply resolve(ServiceHarness& h, const QString& token, const QString& url) {
        return h.call("POST", "/api/link-previews/resolve", QJsonObject{{"url", url}}, token);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(fixture.start());
        QVERIFY(open.start([](devservice::ServiceOptions& o) { o.allowPrivatePreviews = true; }));
        QVERIFY(strict.start());
        reader = open.signUp("reader");
        strictReader = strict.signUp("strict");

        const QByteArray article =
            "<!doctype html><html><head>"
            "<!-- <meta property=\"og:title\" content=\"in a comment\"> -->"
            "<script>var s = '<meta property=\"og:title\" content=\"in a script\">';</script>"
            "<title>Fallback title</title>"
            "<meta property='og:title' content='Launch &amp; notes'>"
            "<META NAME=description CONTENT=\"Plain description\">"
            "<meta property=\"og:description\" content=\"What shipped &#x2014; and why\">"
            "<meta property=\"og:site_name\" content=\"Fixture News\">"
            "<meta property=\"og:image\" content=\"/img/cover.png\">"
            "</head><body>Hello</body></html>";
        fixture.page("/article", article);
        fixture.page("/plain", "<html><title>\n  Just a   title &#8212; ok \n</title></html>");
        fixture.page("/latin1", "<title>Caf\xe9 du coin</title>", "text/html; charset=iso-8859-1");
        fixture.page("/empty", "<html><body>nothing here</body></html>");
        fixture.page("/image", "\x89PNG\r\n\x1a\n", "image/png");
        fixture.page(
            "/script-image",
            "<title>x</title><meta property=\"og:image\" content=\"javascript:alert(1)\">");
        fixture.page("/big", "<title>Big page</title>" + QByteArray(600 * 1024, ' ') +
                                 "<meta property=\"og:description\" content=\"too late\">");
        fixture.responses.insert("/chunked",
                                 "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: "
                                 "chunked\r\nConnection: close\r\n\r\n"
                                 "7\r\n<title>\r\n"
                                 "b;ext=1\r\nChunked pag\r\n"
                                 "a\r\ne</title> \r\n0\r\n\r\n");
        fixture.responses.insert("/gzip", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                          "Content-Encoding: gzip\r\nContent-Length: 4\r\n"
                                          "Connection: close\r\n\r\nxxxx");
        fixture.redirect("/hop1", 302, "/hop2");
        fixture.redirect("/hop2", 301, fixture.url("/hop3").toLatin1());
        fixture.redirect("/hop3", 307, "article");
        fixture.redirect("/loop1", 302, "/loop2");
        fixture.redirect("/loop2", 302, "/loop3");
        fixture.redirect("/loop3", 302, "/loop4");
        fixture.redirect("/loop4", 302, "/article");
        fixture.redirect("/to-file", 302, "file:///etc/passwd");
    }

    void publicAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPublic");
        const QList<QPair<const char*, bool>> cases = {
            {"8.8.8.8", true},
            {"1.1.1.1", true},
            {"172.32.0.1", true},
            {"127.0.0.1", false},
            {"127.8.9.10", false},
            {"10.0.0.1", false},
            {"172.16.5.4", false},
            {"192.168.1.1", false},
            {"100.64.0.1", false},
            {"169.254.169.254", false},
            {"0.0.0.0", false},
            {"224.0.0.1", false},
            {"255.255.255.255", false},
            {"198.18.0.1", false},
            {"192.0.2.7", false},
            {"::1", false},
            {"::", false},
            {"::ffff:127.0.0.1", false},
            {"::ffff:8.8.8.8", true},
            {"::127.0.0.1", false},
            {"fe80::1", false},
            {"fc00::1", false},
            {"fd12:3456::1", false},
            {"ff02::1", false},
            {"2001:db8::1", false},
            {"2001::1", false},
            {"2002:7f00:1::1", false},
            {"2002:808:808::1", true},
            {"64:ff9b::7f00:1", false},
            {"64:ff9b::808:808", true},
            {"2606:4700:4700::1111", true},
            {"2a00:1450:4001:82b::200e", true},
        };
        for (const auto& [address, isPublic] : cases)
            QTest::newRow(address) << QString(address) << isPublic;
    }

    void publicAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, isPublic);
        const QHostAddress parsed(address);
        QVERIFY(!parsed.isNull());
        QCOMPARE(devservice::preview::isPublicAddress(parsed), isPublic);
    }

    void resolvesPages_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("expected");
        const auto preview = [](const QJsonValue& site, const QJsonValue& title,
                                const QJsonValue& description, const QJsonValue& image) {
            return QJsonObject{{"siteName", site},
                               {"title", title},
                               {"description", description},
                               {"imageUrl", image}};
        };
        const QJsonValue none = QJsonValue::Null;
        const auto article = preview("Fixture News", "Launch & notes", "What shipped — and why",
                                     fixture.url("/img/cover.png"));
        QTest::newRow("open graph") << "/article" << article;
        QTest::newRow("three redirects") << "/hop1" << article;
        QTest::newRow("title only") << "/plain" << preview(none, "Just a title — ok", none, none);
        QTest::newRow("declared charset") << "/latin1" << preview(none, "Café du coin", none, none);
        QTest::newRow("chunked") << "/chunked" << preview(none, "Chunked page", none, none);
        QTest::newRow("read up to the limit") << "/big" << preview(none, "Big page", none, none);
        QTest::newRow("images are web addresses")
            << "/script-image" << preview(none, "x", none, none);
    }

    void resolvesPages() {
        QFETCH(QString, path);
        QFETCH(QJsonObject, expected);
        const auto reply = resolve(open, reader.accessToken, fixture.url(path));
        QCOMPARE(reply.status, 200);
        expected.insert("url", fixture.url(path));
        QCOMPARE(reply.object(), expected);
    }

    void refusesWhatIsNoPage_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("four redirects")
            << fixture.url("/loop1") << 502 << "linkPreviews.fetch_failed";
        QTest::newRow("not found") << fixture.url("/nothing") << 502 << "linkPreviews.fetch_failed";
        QTest::newRow("an image") << fixture.url("/image") << 422 << "linkPreviews.not_previewable";
        QTest::newRow("nothing to show")
            << fixture.url("/empty") << 422 << "linkPreviews.not_previewable";
        QTest::newRow("compressed")
            << fixture.url("/gzip") << 422 << "linkPreviews.not_previewable";
        QTest::newRow("redirect off the web")
            << fixture.url("/to-file") << 400 << "linkPreviews.address_not_allowed";
        QTest::newRow("not the web")
            << "ftp://example.com/file" << 400 << "linkPreviews.url_invalid";
        QTest::newRow("credentials")
            << "http://user:secret@example.com/" << 400 << "linkPreviews.url_invalid";
        QTest::newRow("no host") << "http:///path" << 400 << "linkPreviews.url_invalid";
        QTest::newRow("spaces") << "http://example.com/a b" << 400 << "linkPreviews.url_invalid";
    }

    void refusesWhatIsNoPage() {
        QFETCH(QString, url);
        QFETCH(int, status);
        QFETCH(QString, code);
        const auto reply = resolve(open, reader.accessToken, url);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
    }

    // Without the test option nothing off the public internet is fetched,
    // however it is spelled, and nothing is even connected to.
    void refusesPrivateAddressesByDefault_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("loopback") << fixture.url("/article");
        QTest::newRow("loopback by name")
            << QString("http://localhost:%1/article").arg(fixture.serverPort());
        QTest::newRow("loopback in IPv6") << QString("http://[::1]:%1/").arg(fixture.serverPort());
        QTest::newRow("mapped loopback")
            << QString("http://[::ffff:127.0.0.1]:%1/").arg(fixture.serverPort());
        QTest::newRow("private") << "http://10.1.2.3/";
        QTest::newRow("cloud metadata") << "http://169.254.169.254/latest/meta-data/";
        QTest::newRow("unspecified") << QString("http://0.0.0.0:%1/").arg(fixture.serverPort());
    }

    void refusesPrivateAddressesByDefault() {
        QFETCH(QString, url);
        const int before = fixture.requests;
        const auto reply = resolve(strict, strictReader.accessToken, url);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.code(), QString("linkPreviews.address_not_allowed"));
        QCOMPARE(fixture.requests, before);
    }

    void needsASignedInCaller() {
        QCOMPARE(resolve(open, {}, fixture.url("/article")).status, 401);
    }

    // Previews that clients send are checked and kept with the message.
    void sentPreviewsAreKept() {
        auto& h = open;
        writer = h.signUp("writer");
        const QString serverId =
            h.call("POST", "/api/servers", QJsonObject{{"name", "Links"}}, writer.accessToken)
                .object()
                .value("id")
                .toString();
        for (const auto& c :
             h.call("GET", "/api/servers/" + serverId + "/channels", {}, writer.accessToken)
                 .json.toArray()) {
            if (c.toObject().value("type").toString() == "text")
                channelId = c.toObject().value("id").toString();
        }
        const QString messages = "/api/channels/" + channelId + "/messages";
        const QJsonObject preview{{"url", "https://example.com/post"},
                                  {"siteName", "Example"},
                                  {"title", "  A post  "},
                                  {"description", QJsonValue::Null},
                                  {"imageUrl", "https://example.com/cover.png"}};
        const auto sent = h.call("POST", messages,
                                 QJsonObject{{"content", "see https://example.com/post"},
                                             {"linkPreview", preview}},
                                 writer.accessToken)
                              .object();
        const auto kept = sent.value("linkPreview").toObject();
        QCOMPARE(kept.value("url").toString(), QString("https://example.com/post"));
        QCOMPARE(kept.value("title").toString(), QString("A post"));
        QVERIFY(kept.value("description").isNull());
        QCOMPARE(h.call("GET", messages + "?limit=1", {}, writer.accessToken)
                     .object()
                     .value("messages")
                     .toArray()
                     .first()
                     .toObject()
                     .value("linkPreview")
                     .toObject(),
                 kept);

        const auto suppressed = h.call("POST", messages,
                                       QJsonObject{{"content", "no card please"},
                                                   {"linkPreview", preview},
                                                   {"suppressLinkPreview", true}},
                                       writer.accessToken)
                                    .object();
        QVERIFY(suppressed.value("linkPreview").isNull());

        // Editing with the preview dismissed drops it, and says so.
        auto hub = std::make_unique<HubTestClient>();
        QVERIFY(hub->connectTo(h.origin(), writer.accessToken));
        QVERIFY(!hub->invoke("JoinChannel", {channelId}).contains("error"));
        const auto edited =
            h.call("PATCH", messages + "/" + sent.value("id").toString(),
                   QJsonObject{{"content", "see it"}, {"suppressLinkPreview", true}},
                   writer.accessToken)
                .object();
        QVERIFY(edited.value("linkPreview").isNull());
        const auto event = hub->waitForEvent("MessageUpdated");
        QVERIFY(event);
        QVERIFY(event->value("linkPreview").isNull());

        // Conversations keep them as well.
        other = h.signUp("other");
        const QString conversation =
            h.call("POST", "/api/conversations/direct/" + other.id, {}, writer.accessToken)
                .object()
                .value("id")
                .toString();
        const auto said =
            h.call("POST", "/api/conversations/" + conversation + "/messages",
                   QJsonObject{{"content", "https://example.com/post"}, {"linkPreview", preview}},
                   writer.accessToken)
                .object();
        QCOMPARE(said.value("linkPreview").toObject(), kept);
    }

    void badPreviewsAreRefused_data() {
        QTest::addColumn<QJsonValue>("preview");
        const QJsonObject good{{"url", "https://example.com/"}, {"title", "t"}};
        const auto with = [&good](const char* field, const QJsonValue& value) {
            QJsonObject preview = good;
            preview.insert(field, value);
            return QJsonValue(preview);
        };
        QTest::newRow("script address") << with("url", "javascript:alert(1)");
        QTest::newRow("no address") << with("url", QJsonValue::Null);
        QTest::newRow("file image") << with("imageUrl", "file:///etc/passwd");
        QTest::newRow("address with spaces") << with("url", "https://example.com/a b");
        QTest::newRow("title too long") << with("title", QString(301, 't'));
        QTest::newRow("site name not text") << with("siteName", 7);
        QTest::newRow("control characters") << with("description", "a\u0001b");
        QTest::newRow("not an object") << QJsonValue(QJsonArray{"https://example.com/"});
    }

    void badPreviewsAreRefused() {
        QFETCH(QJsonValue, preview);
        const QString before = open.databaseFingerprint();
        const auto reply =
            open.call("POST", "/api/channels/" + channelId + "/messages",
                      QJsonObject{{"content", "x"}, {"linkPreview", preview}}, writer.accessToken);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.code(), QString("messages.request_invalid"));
        QCOMPARE(open.databaseFingerprint(), before);
    }
};

QTEST_GUILESS_MAIN(TestPreviews)
#include "tst_devservice_previews.moc"
