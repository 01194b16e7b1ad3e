/*
 * Checks parseDeepLink, which turns a list of URLs into one DeepLinkResult holding an optional
 * hand-off code and an optional invite code. One data table feeds one test; the helpers `handoff`
 * and `invite` build the expected results, and a toString overload makes mismatches readable. The
 * rows cover auth links, invite links, links to ignore and lists of several links.
 */
#include "client/desktop/DeepLink.h"

#include <QTest>

using namespace parlevo::desktop;

// Lets the result be a column of the data table and be read back by QFETCH.
Q_DECLARE_METATYPE(DeepLinkResult)

namespace {

// The order of the braces matters: hand-off code first, invite code second, both optional strings.
DeepLinkResult handoff(const QString& code, std::optional<QString> invite = std::nullopt) {
    return {code, std::move(invite)};
}

DeepLinkResult invite(const QString& code) {
    return {std::nullopt, code};
}

} // namespace

namespace QTest {
// QCOMPARE uses this to print a mismatch, such as {handoff: abc, invite: null}. QTest frees the
// text with delete[], so it is copied with qstrdup before the temporary byte array goes away.
template <>
char* toString(const DeepLinkResult& result) {
    return qstrdup(QStringLiteral("{handoff: %1, invite: %2}")
                       .arg(result.handoffCode.value_or(QStringLiteral("null")),
                            result.inviteCode.value_or(QStringLiteral("null")))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestDeepLink : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<DeepLinkResult>("expected");

        QTest::newRow("hand-off") << QStringList{"parlevo://auth?code=abc"} << handoff("abc");
        QTest::newRow("hand-off with invite")
            << QStringList{"parlevo://auth?code=abc&invite=inv1"} << handoff("abc", "inv1");
        QTest::newRow("capitals, padded code")
            << QStringList{"PARLEVO://AUTH?code=%20abc%20"} << handoff("abc");
        // In a form-encoded query + stands for a space, so "+abc+" is trimmed to "abc" and an
        // invite of "+" is blank and counts as none.
        QTest::newRow("form-encoded spaces")
            << QStringList{"parlevo://auth?code=+abc+&invite=+"} << handoff("abc");
        // The query has to be split before it is decoded; the other way round, %26 would become a
        // separator and cut the code to "a/b".
        QTest::newRow("encoded characters decoded")
            << QStringList{"parlevo://auth?code=a%2Fb%26c"} << handoff("a/b&c");
        QTest::newRow("first code wins")
            << QStringList{"parlevo://auth?code=one&code=two"} << handoff("one");
        QTest::newRow("empty invite is none")
            << QStringList{"parlevo://auth?code=abc&invite=%20"} << handoff("abc");
        QTest::newRow("invite without code")
            << QStringList{"parlevo://auth?invite=inv1"} << invite("inv1");
        QTest::newRow("auth without anything") << QStringList{"parlevo://auth"} << DeepLinkResult{};
        QTest::newRow("auth with blank code")
            << QStringList{"parlevo://auth?code=%20%20"} << DeepLinkResult{};

        QTest::newRow("invite") << QStringList{"parlevo://invite/xyz"} << invite("xyz");
        QTest::newRow("invite, double slash")
            << QStringList{"parlevo://invite//xyz"} << invite("xyz");
        QTest::newRow("invite host in capitals")
            << QStringList{"parlevo://INVITE/xyz"} << invite("xyz");
        QTest::newRow("invite keeps its query out")
            << QStringList{"parlevo://invite/xyz?code=abc"} << invite("xyz");
        // Unlike query values, the path is not decoded: %2F stays, so it cannot be mistaken for a
        // path separator.
        QTest::newRow("invite path stays encoded")
            << QStringList{"parlevo://invite/a%2Fb"} << invite("a%2Fb");
        QTest::newRow("invite without code")
            << QStringList{"parlevo://invite/"} << DeepLinkResult{};
        QTest::newRow("invite, only slashes")
            << QStringList{"parlevo://invite///"} << DeepLinkResult{};

        QTest::newRow("scheme only") << QStringList{"parlevo:"} << DeepLinkResult{};
        // Without "//" the word invite is part of the path and not the host, so nothing matches.
        QTest::newRow("no host") << QStringList{"parlevo:invite/xyz"} << DeepLinkResult{};
        QTest::newRow("other host")
            << QStringList{"parlevo://settings?code=abc"} << DeepLinkResult{};
        QTest::newRow("web link") << QStringList{"https://invite/abc"} << DeepLinkResult{};
        QTest::newRow("similar scheme") << QStringList{"parlevox://invite/abc"} << DeepLinkResult{};
        QTest::newRow("not a link") << QStringList{"::::"} << DeepLinkResult{};
        QTest::newRow("empty text") << QStringList{""} << DeepLinkResult{};
        QTest::newRow("no links") << QStringList{} << DeepLinkResult{};

        QTest::newRow("unrelated first, invite second")
            << QStringList{"https://example.com/x", "parlevo://invite/xyz"} << invite("xyz");
        // A link of ours that yields nothing does not end the search; the next one is still tried.
        QTest::newRow("empty hand-off first, invite second")
            << QStringList{"parlevo://auth", "parlevo://invite/xyz"} << invite("xyz");
        // Results are not merged: the invite "one" is taken and the code "two" of the later link
        // is dropped.
        QTest::newRow("first with a result decides")
            << QStringList{"parlevo://invite/one", "parlevo://auth?code=two"} << invite("one");
    }
    void parse() {
        QFETCH(QStringList, urls);
        QFETCH(DeepLinkResult, expected);
        QCOMPARE(parseDeepLink(urls), expected);
        QCOMPARE(parseDeepLink(urls).isEmpty(), expected.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDeepLink)
#include "tst_desktop_deeplink.moc"
