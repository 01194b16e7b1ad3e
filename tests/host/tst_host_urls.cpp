/*
 * Checks the rules that decide which addresses and media types the host accepts, first as plain
 * functions and then through the network manager. Data tables feed the URL parser, the media type
 * check and NetworkPolicy, which sorts a URL into asset table, allowed or refused by comparing it
 * with the service's origin. The last test drives a manager made by RestrictedNetworkAccessFactory
 * and shows how such decisions surface as replies: content, not found, or access denied. Allowed
 * remote addresses are judged but not fetched.
 */
#include "assets/AssetTable.h"
#include "host/MultipartForm.h"
#include "host/NetworkPolicy.h"
#include "host/RestrictedNetworkAccess.h"
#include "host/UrlRules.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace parlevo::host;

class TestUrls : public QObject {
    Q_OBJECT

private slots:
    void parsesAbsoluteUrls_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("serialized"); // empty: refused
        QTest::addColumn<bool>("http");
        // Scheme and host are lowered, the path keeps its case, and the space becomes %20.
        QTest::newRow("upper-case scheme and host, space in path")
            << "HTTPS://Example.COM/a b?q=1"
            << "https://example.com/a%20b?q=1" << true;
        QTest::newRow("bare host gets a slash") << "http://example.com"
                                                << "http://example.com/" << true;
        QTest::newRow("surrounding spaces") << "  https://x.org/p  "
                                            << "https://x.org/p" << true;
        QTest::newRow("tab and newline removed") << "https://x.org/a\tb\n"
                                                 << "https://x.org/ab" << true;
        QTest::newRow("mail link") << "mailto:someone@example.com"
                                   << "mailto:someone@example.com" << false;
        // Parsing does not filter by scheme; isHttpUrl() is what tells this apart from a web
        // address.
        QTest::newRow("script link") << "javascript:alert(1)"
                                     << "javascript:alert(1)" << false;
        QTest::newRow("relative path") << "/files/report.pdf"
                                       << "" << false;
        QTest::newRow("no scheme") << "example.com/file"
                                   << "" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
        // Http and https need a host, while mailto parses without one.
        QTest::newRow("http without host") << "http://"
                                           << "" << false;
        QTest::newRow("https without host") << "https:///path"
                                            << "" << false;
    }
    void parsesAbsoluteUrls() {
        QFETCH(QString, input);
        QFETCH(QString, serialized);
        QFETCH(bool, http);
        const auto url = parseAbsoluteUrl(input);
        // An empty expected text means refusal; the http column is then not looked at.
        QCOMPARE(url.has_value(), !serialized.isEmpty());
        if (url) {
            QCOMPARE(serializeUrl(*url), serialized);
            QCOMPARE(isHttpUrl(*url), http);
        }
    }

    void validatesMediaTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("valid");
        QTest::newRow("simple") << "image/png" << true;
        QTest::newRow("parameter") << "text/plain; charset=utf-8" << true;
        // Inside quotes a parameter value may hold a space, which is refused in the type itself.
        QTest::newRow("quoted parameter") << "multipart/mixed; boundary=\"a b\"" << true;
        QTest::newRow("vendor") << "application/vnd.ms-excel" << true;
        QTest::newRow("no subtype") << "image" << false;
        QTest::newRow("empty subtype") << "image/" << false;
        QTest::newRow("space in type") << "ima ge/png" << false;
        // A line break would end the header the type is written into and start another one, so it
        // makes the whole value invalid.
        QTest::newRow("header injection") << "image/png\r\nX-Evil: 1" << false;
        QTest::newRow("bad parameter") << "text/plain; charset" << false;
        QTest::newRow("empty") << "" << false;
    }
    void validatesMediaTypes() {
        QFETCH(QString, type);
        QFETCH(bool, valid);
        QCOMPARE(isValidMediaType(type), valid);
    }

    void restrictsWhatTheInterfaceLoads_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("decision");
        const int asset = int(NetworkPolicy::Decision::AssetTable);
        const int allowed = int(NetworkPolicy::Decision::Allowed);
        const int refused = int(NetworkPolicy::Decision::Refused);
        const QString prod = "https://api.parlevo.app";
        QTest::newRow("asset table") << prod << "asset:/assets/logo-128.png" << asset;
        QTest::newRow("data url") << prod << "data:image/png;base64,AAAA" << allowed;
        QTest::newRow("service origin")
            << prod << "https://api.parlevo.app/avatars/1.png" << allowed;
        // The domain is taken from the origin: api.parlevo.app gives parlevo.app, so the domain
        // itself and its other subdomains are allowed too.
        QTest::newRow("service subdomain") << prod << "https://cdn.parlevo.app/e/1.png" << allowed;
        QTest::newRow("service domain") << prod << "https://parlevo.app/x.png" << allowed;
        // The host would pass, but an https origin does not admit plain http.
        QTest::newRow("service over plain http")
            << prod << "http://cdn.parlevo.app/e/1.png" << refused;
        // The text ends with parlevo.app, yet the match has to fall on a label boundary.
        QTest::newRow("look-alike domain") << prod << "https://evilparlevo.app/x.png" << refused;
        QTest::newRow("suffix trick") << prod << "https://parlevo.app.evil.com/x.png" << refused;
        QTest::newRow("other site") << prod << "https://example.com/x.png" << refused;
        QTest::newRow("local file") << prod << "file:///etc/passwd" << refused;
        QTest::newRow("loopback in production") << prod << "http://127.0.0.1:8080/x" << refused;
        // The service's domain is the registrable one, by the public-suffix
        // list: a country's second level is nobody's own domain.
        const QString tr = "https://parlevo.com.tr";
        QTest::newRow("registrable origin") << tr << "https://parlevo.com.tr/x.png" << allowed;
        QTest::newRow("its subdomain") << tr << "https://cdn.parlevo.com.tr/e/1.png" << allowed;
        QTest::newRow("other site under the same suffix")
            << tr << "https://evil.com.tr/x.png" << refused;
        // com.tr is itself a public suffix, so an origin under it does not reach up to it.
        QTest::newRow("the suffix itself") << tr << "https://com.tr/x.png" << refused;
        const QString trApi = "https://api.parlevo.com.tr";
        QTest::newRow("sibling of a subdomain origin")
            << trApi << "https://cdn.parlevo.com.tr/e/1.png" << allowed;
        QTest::newRow("other site beside a subdomain origin")
            << trApi << "https://other.com.tr/x.png" << refused;
        QTest::newRow("deep origin reaches its domain")
            << "https://eu.api.parlevo.app"
            << "https://cdn.parlevo.app/e/1.png" << allowed;
        // github.io is on the list as a suffix too, so each name below it counts as a separate
        // site.
        QTest::newRow("private suffix") << "https://parlevo.github.io"
                                        << "https://evil.github.io/x.png" << refused;
        QTest::newRow("address origin") << "https://203.0.113.5"
                                        << "https://203.0.113.5/x.png" << allowed;
        // An address has no parent domain; 113.5 is merely the tail of its text, so dropping
        // labels from it must not match.
        QTest::newRow("beside an address origin") << "https://203.0.113.5"
                                                  << "https://113.5/x.png" << refused;
        const QString dev = "http://127.0.0.1:5080";
        QTest::newRow("dev service") << dev << "http://127.0.0.1:5080/api/x.png" << allowed;
        QTest::newRow("dev hub") << dev << "ws://127.0.0.1:5080/hubs/chat" << allowed;
        // For a loopback origin the port counts as well: 5080 is the service, 6000 is not.
        QTest::newRow("dev other port") << dev << "http://127.0.0.1:6000/x.png" << refused;
        QTest::newRow("dev remote") << dev << "https://example.com/x.png" << refused;
    }
    void restrictsWhatTheInterfaceLoads() {
        QFETCH(QString, origin);
        QFETCH(QString, url);
        QFETCH(int, decision);
        QCOMPARE(int(NetworkPolicy(QUrl(origin)).decide(QUrl(url))), decision);
    }

    void servesAssetsAndRefusesTheRestThroughTheEngineManager() {
        RestrictedNetworkAccessFactory factory(NetworkPolicy(QUrl("https://api.parlevo.app")));
        // Created without a parent, so the pointer owns it. The replies are declared later and are
        // destroyed first, before their manager.
        std::unique_ptr<QNetworkAccessManager> nam(factory.create(nullptr));

        std::unique_ptr<QNetworkReply> asset(
            nam->get(QNetworkRequest(QUrl("asset:/sounds/voice/join.wav"))));
        // The spy is attached after get(), so a reply must finish from the event loop; one that
        // finished inside get() would be missed and the wait would time out.
        QSignalSpy assetDone(asset.get(), &QNetworkReply::finished);
        QVERIFY(assetDone.wait());
        QCOMPARE(asset->error(), QNetworkReply::NoError);
        QCOMPARE(asset->readAll(), *parlevo::assets::AssetTable::read(u"/sounds/voice/join.wav"));

        std::unique_ptr<QNetworkReply> missing(
            nam->get(QNetworkRequest(QUrl("asset:/nothing.png"))));
        QSignalSpy missingDone(missing.get(), &QNetworkReply::finished);
        QVERIFY(missingDone.wait());
        // An unknown asset fails as not found, which keeps it distinct from a refusal by the
        // policy.
        QCOMPARE(missing->error(), QNetworkReply::ContentNotFoundError);

        // Set before the loads, since the warning comes while they run; the test fails if it never
        // appears.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("refused a load from https://example.com"));
        for (int i = 0; i < 2; ++i) { // logged once
            std::unique_ptr<QNetworkReply> refused(
                nam->get(QNetworkRequest(QUrl("https://example.com/tracker.png"))));
            QSignalSpy refusedDone(refused.get(), &QNetworkReply::finished);
            QVERIFY(refusedDone.wait());
            QCOMPARE(refused->error(), QNetworkReply::ContentAccessDenied);
        }
    }
};

// No window system is needed, but the waits above need the event loop of a core application.
QTEST_GUILESS_MAIN(TestUrls)
#include "tst_host_urls.moc"
