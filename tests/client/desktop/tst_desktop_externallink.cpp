/*
 * Tests ExternalLinkStore, which holds one link until the user confirms it and then opens it
 * through DesktopBridge. A request only stores the link, confirmOpen() or open() sends it to the
 * host, and success clears it while failure keeps it for another try. The host is a
 * FakeDesktopHost, whose `hold` and release() let a test act while an open is still under way.
 */
#include "FakeDesktopHost.h"
#include "client/desktop/DesktopBridge.h"
#include "client/desktop/ExternalLinkStore.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

using namespace parlevo::desktop;

// Needed for the `pending` column, where an empty optional stands for a request that was ignored.
Q_DECLARE_METATYPE(std::optional<ExternalLink>)

namespace {

// Returns the optional rather than the bare link because table cells must have exactly the
// column's type.
std::optional<ExternalLink> link(std::optional<QString> title, const QString& url,
                                 std::optional<QString> host) {
    return ExternalLink{std::move(title), url, std::move(host)};
}

// The host, the bridge over it and the store, with a link already pending.
struct Fixture {
    // The order of these members matters: the bridge takes the host and the store takes the
    // bridge, so each is created after, and destroyed before, what it uses.
    FakeDesktopHost host;
    DesktopBridge bridge{&host};
    ExternalLinkStore store{bridge};

    // The first request is made here, before a test can attach a spy, so spies count only what
    // happens later.
    explicit Fixture(const QString& url = QStringLiteral("https://www.example.com/a")) {
        store.requestExternalLink(url, QStringLiteral("Example"));
    }
};

} // namespace

class TestExternalLink : public QObject {
    Q_OBJECT

private slots:
    void request_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<ExternalLink>>("pending");
        QTest::addColumn<QString>("displayTitle");

        const std::optional<QString> none;
        QTest::newRow("mail link ignored") << "mailto:a@example.com"
                                           << "Mail" << std::optional<ExternalLink>() << "";
        QTest::newRow("script ignored") << "javascript:alert(1)"
                                        << "" << std::optional<ExternalLink>() << "";
        QTest::newRow("no host ignored") << "https:example.com"
                                         << "" << std::optional<ExternalLink>() << "";
        QTest::newRow("https without www")
            << "https://www.example.com/path?q=1"
            << "" << link(none, "https://www.example.com/path?q=1", "example.com") << "example.com";
        QTest::newRow("www in capitals")
            << "http://WWW.Example.com"
            << "" << link(none, "http://WWW.Example.com", "example.com") << "example.com";
        // The prefix counts only as a whole label with its dot, so "wwwexample.com" is left alone.
        QTest::newRow("only a leading www label")
            << "https://wwwexample.com"
            << "" << link(none, "https://wwwexample.com", "wwwexample.com") << "wwwexample.com";
        QTest::newRow("www further in stays")
            << "https://docs.www.example.com"
            << "" << link(none, "https://docs.www.example.com", "docs.www.example.com")
            << "docs.www.example.com";
        // The host is shown in its ASCII form, so letters that look alike across alphabets do not
        // pass for another name. The URL keeps its original spelling.
        QTest::newRow("international name as punycode")
            << "https://bücher.example"
            << "" << link(none, "https://bücher.example", "xn--bcher-kva.example")
            << "xn--bcher-kva.example";
        QTest::newRow("title trimmed")
            << "https://example.com"
            << "  The docs \n"
            << link("The docs", "https://example.com", "example.com") << "The docs";
        QTest::newRow("blank title is none")
            << "https://example.com"
            << "   " << link(none, "https://example.com", "example.com") << "example.com";
    }
    void request() {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QFETCH(std::optional<ExternalLink>, pending);
        QFETCH(QString, displayTitle);
        FakeDesktopHost host;
        DesktopBridge bridge(&host);
        ExternalLinkStore store(bridge);
        QSignalSpy changed(&store, &ExternalLinkStore::pendingLinkChanged);
        store.requestExternalLink(url, title);
        QCOMPARE(store.pendingLink(), pending);
        QCOMPARE(store.hasPendingLink(), pending.has_value());
        QCOMPARE(store.displayTitle(), displayTitle);
        // An ignored request leaves the store as it was and therefore signals nothing.
        QCOMPARE(changed.count(), pending ? 1 : 0);
        // Storing a link must not open it; the host hears of it only after confirmation.
        QVERIFY(host.invocations.isEmpty());
    }

    void pendingLinkAsQmlSeesIt() {
        FakeDesktopHost host;
        DesktopBridge bridge(&host);
        ExternalLinkStore store(bridge);
        // With nothing pending QML gets a null value, not a map with empty fields, and can test
        // for it directly.
        QVERIFY(store.pendingLinkValue().isNull());
        store.requestExternalLink("https://www.example.com/a");
        const QVariantMap value = store.pendingLinkValue().toMap();
        QVERIFY(value.value("title").isNull());
        QCOMPARE(value.value("url").toString(), "https://www.example.com/a");
        QCOMPARE(value.value("host").toString(), "example.com");
    }

    void aNewRequestReplacesTheOld() {
        Fixture f;
        QSignalSpy changed(&f.store, &ExternalLinkStore::pendingLinkChanged);
        f.store.requestExternalLink("https://www.example.com/a", "Example");
        QCOMPARE(changed.count(), 0); // the same link again is no change
        f.store.requestExternalLink("https://other.example/b");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.store.pendingLink(),
                 link(std::nullopt, "https://other.example/b", "other.example"));
        // A link that cannot be opened does not push out the one already waiting.
        f.store.requestExternalLink("ftp://ignored.example");
        QCOMPARE(f.store.pendingLink()->url, "https://other.example/b");
    }

    void clearing() {
        Fixture f;
        QSignalSpy changed(&f.store, &ExternalLinkStore::pendingLinkChanged);
        f.store.clearPendingLink();
        QVERIFY(!f.store.hasPendingLink());
        QCOMPARE(f.store.displayTitle(), "");
        // Clearing an empty store is no change, hence one signal for two calls.
        f.store.clearPendingLink();
        QCOMPARE(changed.count(), 1);
    }

    void openingSucceeds() {
        Fixture f;
        // Keeps the host command suspended until release(), so that the state during the opening
        // can be checked.
        f.host.hold = true;
        QSignalSpy opening(&f.store, &ExternalLinkStore::openingChanged);
        QSignalSpy failed(&f.store, &ExternalLinkStore::openFailed);
        f.store.confirmOpen();
        QVERIFY(f.store.opening());

        f.store.clearPendingLink(); // refused while the browser is starting
        f.store.confirmOpen();      // and a second open does not start
        QVERIFY(f.store.hasPendingLink());
        QCOMPARE(f.host.invocations.size(), 1);
        QCOMPARE(f.host.invocations[0].first, "open_external_url");
        QCOMPARE(f.host.invocations[0].second, QJsonObject({{"url", "https://www.example.com/a"}}));

        f.host.release();
        // The store finishes once the suspended command resumes, so the test keeps the event loop
        // running until then. The two opening signals are the change to true and the change back.
        QTRY_VERIFY(!f.store.opening());
        QVERIFY(!f.store.hasPendingLink());
        QCOMPARE(opening.count(), 2);
        QCOMPARE(failed.count(), 0);
    }

    void openingFailsKeepsTheLink() {
        Fixture f;
        f.host.failure = "Varsayılan tarayıcı başlatılamadı.";
        QSignalSpy failed(&f.store, &ExternalLinkStore::openFailed);
        // A failed open is reported twice over: open() returns false and openFailed is emitted
        // once. The store is no longer opening, and the link stays, so the same call can simply be
        // repeated.
        QCOMPARE(QCoro::waitFor(f.store.open()), false);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!f.store.opening());
        QCOMPARE(f.store.pendingLink()->url, "https://www.example.com/a");

        f.host.failure.reset(); // the user tries again
        QCOMPARE(QCoro::waitFor(f.store.open()), true);
        QVERIFY(!f.store.hasPendingLink());
    }

    // Success clears only the link that was opened. Here the first link is with the host when the
    // second replaces it, so when the first finishes, the second must still be pending.
    void aLinkRequestedWhileOpeningStays() {
        Fixture f;
        f.host.hold = true;
        f.store.confirmOpen();
        f.store.requestExternalLink("https://later.example/");
        f.host.release();
        QTRY_VERIFY(!f.store.opening());
        QCOMPARE(f.store.pendingLink()->url, "https://later.example/");
    }

    void nothingToOpen() {
        FakeDesktopHost host;
        DesktopBridge bridge(&host);
        ExternalLinkStore store(bridge);
        // With no pending link open() answers false without sending a command.
        QCOMPARE(QCoro::waitFor(store.open()), false);
        QVERIFY(host.invocations.isEmpty());
    }
};

QTEST_MAIN(TestExternalLink)
#include "tst_desktop_externallink.moc"
