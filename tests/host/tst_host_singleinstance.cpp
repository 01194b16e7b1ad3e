#include "host/ClientModules.h"
#include "host/DeepLinkArguments.h"
#include "host/HostApplication.h"
#include "host/HostDesktop.h"
#include "host/MainWindow.h"
#include "host/platform/linux/SingleInstance.h"
#include "tests/host/IsolatedHost.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace parlevo::host;

namespace {

// Long enough for a process start on a loaded machine; the waits end with
// the signal, not the time.
constexpr int kProcessWaitMs = 60000;

QByteArray jsonLine(const QJsonArray& array) {
    // Compact JSON escapes a newline inside a string, so the one added here is the line's only raw
    // newline. Callers that feed decodeHandOff directly chop it off again.
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

QJsonArray strings(qsizetype count, qsizetype length) {
    // Count and length vary separately so a row can break one limit at a time: kHandOffMaxLinks +
    // 1 strings of length 1 are too many but short.
    QJsonArray array;
    for (qsizetype i = 0; i < count; ++i) {
        array.append(QString(length, u'a'));
    }
    return array;
}

// A socket file with nobody behind it, as a crashed instance leaves it.
bool leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    // bind() creates the file, and closing the descriptor does not remove it. With no listen()
    // call, a connection to the path is refused.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    int m_next = 0;

    // A fresh socket path per test, so that nothing reaches a real instance.
    QString socketPath() { return m_folder.filePath(QStringLiteral("s%1").arg(++m_next)); }

    // Runs the real executable as a later launch; its exit status.
    int launch(const QString& socket, const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kInstanceNameVariable, socket);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Waiting through a spy runs this thread's event loop, which the first instance needs to
        // accept and answer the child. QProcess::waitForFinished would block that loop and stall
        // the hand-off.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(PARLEVO_BIN, arguments);
        // A timeout gives -1, after the child is killed and reaped so that the QProcess is not
        // destroyed while running.
        if (!finished.wait(kProcessWaitMs)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // A crash gives -2, as exitCode() means nothing then; neither negative value can pass for
        // the expected 0.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        parlevo::test::isolateHost(m_folder);
    }

    void deepLinkArgumentsOfALaunch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("none") << QStringList{"parlevo"} << QStringList{};
        QTest::newRow("one") << QStringList{"parlevo", "parlevo://auth?code=a"}
                             << QStringList{"parlevo://auth?code=a"};
        // The scheme matches without regard to case, the links keep their spelling and order, and
        // a bare parlevo: counts as a link.
        QTest::newRow("among options") << QStringList{"parlevo",
                                                      "--service-origin",
                                                      "http://127.0.0.1:5080",
                                                      "PARLEVO://invite/x",
                                                      "--hidden",
                                                      "https://example.com",
                                                      "parlevo:"}
                                       << QStringList{"PARLEVO://invite/x", "parlevo:"};
        // The first argument is the program itself and is skipped even when it looks like a link.
        QTest::newRow("program path is not a link") << QStringList{"parlevo:"} << QStringList{};
        QTest::newRow("similar scheme")
            << QStringList{"parlevo", "parlevox://a", "parlevo//a"} << QStringList{};
    }
    void deepLinkArgumentsOfALaunch() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QCOMPARE(deepLinkArguments(arguments, "parlevo"), links);
    }

    void framing_data() {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("none") << QStringList{} << QStringList{};
        // The quote and the newline in the second link must come back intact, though the encoded
        // line may hold no raw newline but its last.
        QTest::newRow("two") << QStringList{"parlevo://a", "parlevo://b \"q\"\n"}
                             << QStringList{"parlevo://a", "parlevo://b \"q\"\n"};
        const QString longest(kHandOffMaxLinkLength, u'x');
        // An overlong link is skipped without ending the list, and a link of exactly the maximum
        // length still goes.
        QTest::newRow("too long left out")
            << QStringList{longest + "x", longest} << QStringList{longest};
        QStringList many;
        for (int i = 0; i < kHandOffMaxLinks + 3; ++i) {
            many.append(QString::number(i));
        }
        QTest::newRow("only the first that fit") << many << many.mid(0, kHandOffMaxLinks);
        const QString wide(kHandOffMaxLinkLength, QChar(0x20AC)); // three bytes each
        // In a compact JSON array, n links of L three-byte characters take 3nL bytes plus 3n + 1
        // for quotes, commas and brackets. Two links of 10 would take 60 + 7 = 67. The quotient
        // counts the text alone, so the row holds while the division's remainder covers the rest;
        // check this when changing either limit.
        QTest::newRow("byte limit") << QStringList(kHandOffMaxLinks, wide)
                                    << QStringList(kHandOffMaxBytes / (3 * wide.size()), wide);
    }
    void framing() {
        QFETCH(QStringList, links);
        QFETCH(QStringList, sent);
        const QByteArray line = encodeHandOff(links);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        QVERIFY(line.size() - 1 <= kHandOffMaxBytes);
        // The optional separates an empty list from a refusal: the row without links must decode
        // to an empty list, not to nullopt.
        QCOMPARE(decodeHandOff(line.chopped(1)), std::optional<QStringList>(sent));
    }

    void refusedLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("parlevo://auth?code=a");
        QTest::newRow("object") << QByteArray("{\"links\":[\"parlevo://a\"]}");
        QTest::newRow("number entry") << QByteArray("[\"parlevo://a\",1]");
        QTest::newRow("null entry") << QByteArray("[null]");
        QTest::newRow("nested") << QByteArray("[[\"parlevo://a\"]]");
        QTest::newRow("too many") << jsonLine(strings(kHandOffMaxLinks + 1, 1)).chopped(1);
        QTest::newRow("entry too long")
            << jsonLine(strings(1, kHandOffMaxLinkLength + 1)).chopped(1);
        QTest::newRow("line too long")
            << QByteArray("[\"") + QByteArray(kHandOffMaxBytes, 'a') + "\"]";
        QTest::newRow("binary") << QByteArray("\x00\xff[]", 4);
    }
    void refusedLines() {
        QFETCH(QByteArray, line);
        QCOMPARE(decodeHandOff(line), std::nullopt);
    }

    void aSecondProcessHandsItsLinksToTheFirst_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("links") << QStringList{"parlevo://auth?code=abc&invite=x",
                                              "--service-origin", "http://127.0.0.1:5080",
                                              "parlevo://invite/y"}
                               << QStringList{"parlevo://auth?code=abc&invite=x",
                                              "parlevo://invite/y"};
        // An empty hand-off is still delivered, so the first instance learns of the launch.
        QTest::newRow("started again without links") << QStringList{} << QStringList{};
        // --hidden travels in the same list as the links and is passed on once, though given
        // twice.
        QTest::newRow("started at login")
            << QStringList{"--hidden", "--hidden"} << QStringList{"--hidden"};
    }
    void aSecondProcessHandsItsLinksToTheFirst() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        SingleInstance first(socketPath());
        QCOMPARE(first.start({}), SingleInstance::Outcome::Listening);
        QSignalSpy received(&first, &SingleInstance::handOffReceived);

        QCOMPARE(launch(first.socketPath(), arguments), 0);
        // No wait follows the launch: the signal must already have come by the time the child's
        // exit is seen.
        QCOMPARE(received.count(), 1);
        QCOMPARE(received[0][0].toStringList(), links);
    }

    // A start at login while the application runs leaves its window alone;
    // any other later launch brings it forward.
    void theRunningApplicationComesForwardWithTheLinks_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("shown");
        QTest::newRow("link") << QStringList{"parlevo://invite/abc"}
                              << QStringList{"parlevo://invite/abc"} << true;
        QTest::newRow("started again") << QStringList{} << QStringList{} << true;
        QTest::newRow("started at login") << QStringList{"--hidden"} << QStringList{} << false;
        QTest::newRow("link while started hidden")
            << QStringList{"--hidden", "parlevo://invite/abc"}
            << QStringList{"parlevo://invite/abc"} << true;
        QTest::newRow("hidden misspelt") << QStringList{"--Hidden"} << QStringList{} << true;
    }
    void theRunningApplicationComesForwardWithTheLinks() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QFETCH(bool, shown);
        const QString socket = socketPath();
        qputenv(kInstanceNameVariable, socket.toUtf8());
        HostApplication first({"parlevo"});
        QCOMPARE(first.start(), std::nullopt);
        QQuickView& view = first.mainWindow()->view();
        view.hide(); // as in the tray
        QSignalSpy received(first.desktop(), &parlevo::desktop::DesktopHost::deepLinksReceived);

        QCOMPARE(launch(socket, arguments), 0);
        QCOMPARE(received.count(), links.isEmpty() ? 0 : 1);
        if (!links.isEmpty()) {
            QCOMPARE(received[0][0].toStringList(), links);
        }
        QCOMPARE(view.isVisible(), shown);
        qunsetenv(kInstanceNameVariable);
    }

    // bind() fails on a path that exists, even with nobody listening, so start() has to get past
    // the leftover file before it can report Listening; the launch then proves that the new socket
    // works.
    void aStaleSocketIsReplaced() {
        const QString path = socketPath();
        QVERIFY(leaveStaleSocket(path));
        SingleInstance first(path);
        QCOMPARE(first.start({}), SingleInstance::Outcome::Listening);
        QSignalSpy received(&first, &SingleInstance::handOffReceived);
        QCOMPARE(launch(path, {"parlevo://invite/z"}), 0);
        QCOMPARE(received.count(), 1);
    }

    void theSocketIsOwnerOnlyAndGoesAwayWithTheInstance() {
        const QString path = socketPath();
        {
            SingleInstance first(path);
            QCOMPARE(first.start({}), SingleInstance::Outcome::Listening);
            QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup |
                                                      QFile::ReadOther | QFile::WriteOther),
                     QFileDevice::Permissions());
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    void badInputIsDroppedAndServingGoesOn_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("not json") << QByteArray("hello\n");
        QTest::newRow("object") << QByteArray("{}\n");
        QTest::newRow("number entry") << QByteArray("[1]\n");
        QTest::newRow("too many") << jsonLine(strings(kHandOffMaxLinks + 1, 1));
        QTest::newRow("entry too long") << jsonLine(strings(1, kHandOffMaxLinkLength + 1));
        // No newline ever comes, so the connection has to be dropped on size alone.
        QTest::newRow("endless line") << QByteArray(kHandOffMaxBytes + 4096, 'a');
        // Leading spaces are valid JSON, so the length, kHandOffMaxBytes + 3 before the newline,
        // is the one reason to refuse this.
        QTest::newRow("long line then newline") << QByteArray(kHandOffMaxBytes + 1, ' ') + "[]\n";
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\n", 4);
    }
    void badInputIsDroppedAndServingGoesOn() {
        QFETCH(QByteArray, input);
        SingleInstance first(socketPath());
        QCOMPARE(first.start({}), SingleInstance::Outcome::Listening);
        QSignalSpy received(&first, &SingleInstance::handOffReceived);

        QLocalSocket bad;
        QSignalSpy dropped(&bad, &QLocalSocket::disconnected);
        bad.connectToServer(first.socketPath());
        QVERIFY(bad.waitForConnected());
        bad.write(input);
        QVERIFY(dropped.wait(kProcessWaitMs));
        QVERIFY(!bad.readAll().contains("ok"));
        QCOMPARE(received.count(), 0);

        // The instance still takes a proper hand-off, here in two pieces.
        QLocalSocket good;
        QByteArray answer;
        connect(&good, &QLocalSocket::readyRead, this, [&] { answer += good.readAll(); });
        good.connectToServer(first.socketPath());
        QVERIFY(good.waitForConnected());
        const QByteArray line = encodeHandOff({"parlevo://invite/ok"});
        good.write(line.left(5));
        // Pushes the first five bytes out on their own, so the instance can meet a line without
        // its end and has to keep it until the rest arrives.
        good.flush();
        good.write(line.mid(5));
        QVERIFY(received.wait(kProcessWaitMs));
        QCOMPARE(received[0][0].toStringList(), QStringList{"parlevo://invite/ok"});
        // The signal does not show that the answer has reached this socket, so the comparison is
        // retried while events run.
        QTRY_COMPARE(answer, kHandOffAnswer);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_host_singleinstance.moc"
