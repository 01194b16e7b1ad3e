/*
 * Pins down how a message's attachments, link previews and reactions behave, by calling the rules
 * directly and comparing what they return. Attachments, cards and reactions are plain value
 * checks, most of them driven by tables of rows. The two resolver tests are asynchronous: each
 * hands the resolver its own resolve coroutine, changes the draft and lets the event loop run
 * until the expected state appears. Every test function builds its own data, so their order does
 * not matter.
 */
#include "client/chat/attachments/AttachmentRules.h"
#include "client/chat/linkpreview/LinkPreviewCard.h"
#include "client/chat/linkpreview/LinkPreviewResolver.h"
#include "client/chat/reactions/ReactionRules.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/CancelSignal.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorosignal.h>

using namespace parlevo;
using chat::OfferedFile;

namespace {

OfferedFile file(const QString& name, qint64 size) {
    return {"/tmp/" + name, name, size, {}};
}

core::MessageReaction group(const QString& key, int count, bool mine) {
    core::MessageReaction reaction;
    reaction.key = key;
    reaction.unicodeEmoji = key;
    reaction.count = count;
    reaction.reactedByCurrentUser = mine;
    return reaction;
}

// Reactions as "key:count" with a "*" for the user's own, in order.
QString shown(const QList<core::MessageReaction>& reactions) {
    QStringList out;
    for (const core::MessageReaction& r : reactions)
        out.append(r.key + u':' + QString::number(r.count) + (r.reactedByCurrentUser ? "*" : ""));
    return out.join(u' ');
}

// Lets the test answer a held request.
class Gate : public QObject {
    Q_OBJECT
signals:
    // A signal is not remembered: emitting it before a coroutine waits on it wakes nobody, so the
    // test has to see the request running first.
    void opened();
};

// A resolve call the test answers by hand.
struct PendingResolve {
    QString url;
    // Becomes null when the signal object is deleted, so a test may look at it after the request
    // has ended, provided it checks for null first.
    QPointer<core::CancelSignal> cancel;
};

} // namespace

class TestMessageParts : public QObject {
    Q_OBJECT

private slots:
    // Five places per message, each file at most 25 MiB and not empty.
    void staging_data() {
        QTest::addColumn<int>("alreadyStaged");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<int>("staged");
        QTest::addColumn<QString>("toast");
        const QString several = " dosya eklenemedi. Dosya başına sınır 25 MB.";
        // With two places taken, 5 - 2 = 3 of the seven files fit and 7 - 3 = 4 are refused, which
        // is the number the toast starts with. A single refused file is worded with "Bir" instead
        // of a number.
        QTest::newRow("seven offered, two staged")
            << 2 << QList<qint64>{1, 2, 3, 4, 5, 6, 7} << 3 << "4" + several;
        // 25 * 1024 * 1024 = 26,214,400 bytes is still accepted; the next row shows that one byte
        // more is not.
        QTest::newRow("exactly the limit") << 0 << QList<qint64>{26'214'400} << 1 << "";
        QTest::newRow("one byte over") << 0 << QList<qint64>{26'214'401} << 0
                                       << "Bir dosya eklenemedi. Dosya başına sınır 25 MB.";
        QTest::newRow("empty file")
            << 0 << QList<qint64>{0, 10} << 1 << "Bir dosya eklenemedi. Dosya başına sınır 25 MB.";
        // 5 - 7 leaves -2 places, which has to act as none: the file is refused and nothing is
        // staged.
        QTest::newRow("more staged than places")
            << 7 << QList<qint64>{1} << 0 << "Bir dosya eklenemedi. Dosya başına sınır 25 MB.";
    }

    void staging() {
        QFETCH(int, alreadyStaged);
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, staged);
        QFETCH(QString, toast);
        QList<OfferedFile> offered;
        for (qint64 size : sizes)
            offered.append(file(QString::number(offered.size()) + ".bin", size));
        const chat::StagingResult result = chat::stageFiles(offered, alreadyStaged);
        QCOMPARE(result.staged.size(), staged);
        QCOMPARE(chat::rejectionText(result.rejected).value_or(QString()), toast);
        // Each offered file ends up either staged or counted as refused; none may vanish without
        // being reported.
        QCOMPARE(result.staged.size() + result.rejected, sizes.size());
    }

    void stagingRefusesBlankNames() {
        const auto result = chat::stageFiles({file("  ", 10), file("a.txt", 10)}, 0);
        QCOMPARE(result.staged.size(), 1);
        QCOMPARE(result.staged.first().name, "a.txt");
        QCOMPARE(result.rejected, 1);
    }

    // A type reported with the file is sent as it is, even when the extension says otherwise. Only
    // an empty report falls back to the extension after the last dot, compared without regard to
    // case, and then to application/octet-stream.
    void mediaTypes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("sent");
        QTest::newRow("reported wins") << "a.pdf"
                                       << "text/plain"
                                       << "text/plain";
        QTest::newRow("upper-case PDF") << "REPORT.PDF"
                                        << ""
                                        << "application/pdf";
        QTest::newRow("jpeg") << "x.Jpeg"
                              << ""
                              << "image/jpeg";
        QTest::newRow("last dot counts") << "a.png.zip"
                                         << ""
                                         << "application/octet-stream";
        QTest::newRow("no extension") << "README"
                                      << ""
                                      << "application/octet-stream";
    }

    void mediaTypes() {
        QFETCH(QString, name);
        QFETCH(QString, reported);
        QFETCH(QString, sent);
        QCOMPARE(chat::mediaTypeOf(name, reported), sent);
    }

    void sizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(1023) << "1023 B";
        // Units step by 1024: 1536 / 1024 = 1.5, and 5,242,880 / 1024 / 1024 = 5.0 below. The
        // decimal is kept even when it is zero.
        QTest::newRow("kilobytes") << qint64(1536) << "1.5 KB";
        QTest::newRow("megabytes") << qint64(5'242'880) << "5.0 MB";
    }

    void sizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(chat::sizeText(bytes), text);
    }

    void previewCards_data() {
        QTest::addColumn<bool>("hasPreview");
        QTest::addColumn<QString>("siteName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("siteLine");
        QTest::addColumn<QString>("shownTitle");
        QTest::newRow("resolved") << true << " Docs "
                                  << " Guide " << false << "Docs"
                                  << "Guide";
        QTest::newRow("no site name: host without www") << true << ""
                                                        << "" << false << "parlevo.app"
                                                        << "parlevo.app";
        QTest::newRow("loading") << false << ""
                                 << "" << true << "parlevo.app"
                                 << "Bağlantı önizlemesi hazırlanıyor";
    }

    void previewCards() {
        QFETCH(bool, hasPreview);
        QFETCH(QString, siteName);
        QFETCH(QString, title);
        QFETCH(bool, loading);
        QFETCH(QString, siteLine);
        QFETCH(QString, shownTitle);
        std::optional<core::LinkPreview> preview;
        if (hasPreview)
            preview = core::LinkPreview{"https://WWW.parlevo.app/docs", siteName, title, {}, {}};
        const auto card = chat::linkPreviewCard(preview, "https://www.parlevo.app/x", loading);
        QVERIFY(card);
        QCOMPARE(card->siteLine, siteLine);
        QCOMPARE(card->title, shownTitle);
        // Without preview, address or loading there is no card at all, whereas an address that
        // cannot be read as a URL still gets one, with a general label for its site.
        QVERIFY(!chat::linkPreviewCard({}, {}, false));
        QCOMPARE(chat::linkPreviewCard({}, "not a url", false)->siteLine, "Harici bağlantı");
    }

    // The draft's address resolves after a pause; a new address abandons
    // the old request, edits around the same address do not, and a
    // dismissed address stays quiet until the address changes.
    void previewResolution() {
        QList<PendingResolve> calls;
        auto answer = std::make_shared<QHash<QString, core::LinkPreview>>();
        chat::LinkPreviewResolver resolver(
            [&calls, answer](QString url, QPointer<core::CancelSignal> cancel)
                -> QCoro::Task<core::LinkPreview> {
                calls.append({url, cancel});
                QTimer wait;
                wait.setSingleShot(true);
                wait.start(30);
                auto waiting = qCoro(&wait, &QTimer::timeout);
                co_await std::move(waiting);
                // An abandoned request ends with an exception after its wait, so the resolver has
                // to cope with failures that arrive late for an address it has left.
                if (cancel && cancel->isCancelled())
                    throw core::ApiError::local("client.aborted");
                // The reply carries the address it was asked for, so preview()->url shows which
                // request it belongs to.
                co_return answer->value(url, core::LinkPreview{url, {}, {"Title"}, {}, {}});
            },
            20);
        const QString a = "https://a.io/x";
        const QString b = "https://b.io/y";

        resolver.setDraft("see " + a, true);
        QCOMPARE(resolver.url(), a);
        QTRY_COMPARE(calls.size(), 1);
        QTRY_VERIFY(resolver.preview());
        QCOMPARE(resolver.preview()->url, a);
        // Only the words around the address change. 60 ms is well past the resolver's 20 ms pause,
        // so a second request would have been counted by then.
        resolver.setDraft("now see " + a + " again", true);
        QTest::qWait(60);
        QCOMPARE(calls.size(), 1);

        resolver.setDraft("see " + b, true);
        QVERIFY(!resolver.preview());
        // Waits until b is being resolved, since abandoning it can only be checked while a request
        // exists. The next setDraft has to cancel it at once, before a's own pause has passed; a
        // signal already deleted counts too.
        QTRY_VERIFY(resolver.isLoading());
        resolver.setDraft("see " + a, true);
        QVERIFY(calls.last().cancel.isNull() || calls.last().cancel->isCancelled());
        QTRY_VERIFY(resolver.preview());
        QCOMPARE(resolver.preview()->url, a);

        resolver.dismiss();
        QVERIFY(resolver.isSuppressed());
        QVERIFY(!resolver.preview());
        // Taken here instead of written as a number, because the test leaves open whether
        // returning to a needed another request.
        const qsizetype before = calls.size();
        resolver.setDraft("edited, still " + a, true);
        QTest::qWait(60);
        QCOMPARE(calls.size(), before);
        QVERIFY(resolver.isSuppressed());

        // Commands resolve nothing; no address clears the dismissal.
        resolver.setDraft("/echo " + b, false);
        QTest::qWait(60);
        QCOMPARE(calls.size(), before);
        resolver.setDraft("no address", true);
        QVERIFY(!resolver.isSuppressed());
        QCOMPARE(resolver.url(), QString());
    }

    // The composer's card shows while its address resolves and once it
    // came; a failed or dismissed preview shows nothing.
    void composerCard() {
        // Declared before the resolver, as is the gate, so both outlive it: locals are destroyed
        // in reverse order and the resolve function holds references to them.
        bool fails = false;
        Gate answer;
        chat::LinkPreviewResolver resolver(
            [&fails, &answer](QString url,
                              QPointer<core::CancelSignal>) -> QCoro::Task<core::LinkPreview> {
                // The inner lambda is the coroutine and takes what it needs as parameters, which
                // are copied into its frame and stay valid across the wait. The flag is read when
                // the request starts, so changing it later affects only the next request.
                return [](QString address, bool failing,
                          Gate* gate) -> QCoro::Task<core::LinkPreview> {
                    auto waiting = qCoro(gate, &Gate::opened);
                    co_await std::move(waiting);
                    if (failing)
                        throw core::ApiError::local("client.aborted");
                    co_return core::LinkPreview{address, {"Docs"}, {}, {" About "}, {}};
                }(std::move(url), fails, &answer);
            },
            5);
        resolver.setDraft("https://www.parlevo.app/a", true);
        QVERIFY(!resolver.hasCard());
        QTRY_VERIFY(resolver.isLoading());
        QVERIFY(resolver.hasCard());
        QCOMPARE(resolver.title(), "Bağlantı önizlemesi hazırlanıyor");
        QCOMPARE(resolver.siteLine(), "parlevo.app");
        emit answer.opened();
        QTRY_VERIFY(!resolver.isLoading());
        QCOMPARE(resolver.title(), "Docs");
        QCOMPARE(resolver.description(), "About");
        QCOMPARE(resolver.cardUrl(), "https://www.parlevo.app/a");
        resolver.dismiss();
        QVERIFY(!resolver.hasCard());
        QCOMPARE(resolver.hideLabel(), "Bağlantı önizlemesini gizle");

        // Set before the draft so that the coming request picks it up. Loading starts again for
        // the new address, which shows that the dismissal did not carry over.
        fails = true;
        resolver.setDraft("https://parlevo.app/b", true);
        QTRY_VERIFY(resolver.isLoading());
        emit answer.opened();
        QTRY_VERIFY(!resolver.isLoading());
        QVERIFY(!resolver.hasCard());
    }

    void ownReactions_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("after");
        // Start: 👍 2 (mine), 🔥 1.
        QTest::newRow("add to a new group") << "🎉" << true << "👍:2* 🔥:1 🎉:1*";
        // The count of 1 belongs to someone else, so adding gives 1 + 1 = 2 and marks the group.
        // Adding to 👍, already marked, leaves its 2 alone, so a repeat is not counted twice.
        QTest::newRow("add to another's group") << "🔥" << true << "👍:2* 🔥:2*";
        QTest::newRow("add to my own group") << "👍" << true << "👍:2* 🔥:1";
        QTest::newRow("remove mine") << "👍" << false << "👍:1 🔥:1";
        // 1 - 1 = 0, and a group without reactions leaves the list instead of staying at zero.
        QTest::newRow("remove the last") << "🔥" << false << "👍:2*";
        QTest::newRow("remove from no group") << "🎉" << false << "👍:2* 🔥:1";
    }

    void ownReactions() {
        QFETCH(QString, key);
        QFETCH(bool, add);
        QFETCH(QString, after);
        const QList<core::MessageReaction> start{group("👍", 2, true), group("🔥", 1, false)};
        // Independent of the add column: 👍 is the only group marked as the user's own, so it is
        // the only key for which choosing it would not add.
        QCOMPARE(chat::reactionAdds(start, key), key != u"👍");
        QCOMPARE(shown(chat::withOwnReaction(start, core::ReactionKey::unicode(key), add)), after);
    }

    void reactionTexts() {
        QCOMPARE(chat::pickerEmoji().size(), 48);
        QCOMPARE(chat::pickerEmoji().first(), "😀");
        QCOMPARE(chat::pickerEmoji().last(), "🤖");
        // The label has to use the custom emoji's name, parrot, not the key e1. Once the custom
        // emoji is gone as well, a general word takes its place.
        core::MessageReaction custom = group("e1", 3, false);
        custom.unicodeEmoji.reset();
        custom.customEmoji = core::CustomEmoji{"e1", "parrot", "https://cdn/p.png"};
        QCOMPARE(chat::reactionPillLabel(custom), "parrot ile tepki verildi, 3 kişi");
        custom.customEmoji.reset();
        QCOMPARE(chat::reactionDetailsLabel(custom), "emoji tepkisini görüntüle");
        QCOMPARE(chat::reactionDialogSubtitle(4), "4 tepki");
        QCOMPARE(chat::reactionDialogSubtitle(std::nullopt), "Tepki listesi");
    }
};

// Starts an application without a GUI but with the event loop that the timers and signals need.
// The .moc file is included because classes with Q_OBJECT are declared in this source file.
QTEST_GUILESS_MAIN(TestMessageParts)
#include "tst_chat_messageparts.moc"
