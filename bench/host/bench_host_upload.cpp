// A 25 MiB attachment on its way to storage, as the client sends it: the
// service's upload session, then the host posting the file to the signed
// local form of the development service. Figures: the throughput of the
// post, and the longest the UI thread went without running its event loop
// meanwhile (a 1 ms timer measures the gaps).

#include "BenchFigures.h"
#include "FrameTicker.h"
#include "client/chat/attachments/AttachmentUpload.h"
#include "client/core/AppContext.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/MessageApi.h"
#include "client/desktop/DesktopBridge.h"
#include "host/CommandRouter.h"
#include "host/HostDesktop.h"
#include "host/NativeCommands.h"
#include "host/platform/linux/FileSaveDialog.h"
#include "host/platform/linux/ProcessUrlOpener.h"
#include "tests/client/chat/ChatSession.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <cstdio>
#include <mutex>

using namespace parlevo;

namespace {

// A storage form that only takes the bytes in and answers 204, on a thread
// of its own: the host's own pace, apart from the development service's
// handling of the body.
class SinkServer : public QThread {
public:
    quint16 port() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_port != 0; });
        return m_port;
    }
    ~SinkServer() override {
        quit();
        wait();
    }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto* state = new std::pair<QByteArray, qint64>({}, -1);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, state] {
                    QByteArray& head = state->first;
                    qint64& remaining = state->second;
                    QByteArray chunk = socket->readAll();
                    if (remaining < 0) {
                        head += chunk;
                        const qsizetype end = head.indexOf("\r\n\r\n");
                        if (end < 0)
                            return;
                        const qsizetype at = head.toLower().indexOf("content-length:");
                        const qint64 length =
                            at < 0 ? 0
                                   : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15)
                                         .trimmed()
                                         .toLongLong();
                        remaining = length - (head.size() - end - 4);
                        head.clear();
                    } else {
                        remaining -= chunk.size();
                    }
                    if (remaining <= 0) {
                        socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
                        remaining = -1;
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, state] {
                    delete state;
                    socket->deleteLater();
                });
            }
        });
        {
            std::lock_guard lock(m_mutex);
            m_port = server.serverPort();
        }
        m_ready.notify_all();
        exec();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    quint16 m_port = 0;
};

// The sink's "session": where to post, nothing to sign.
QCoro::Task<core::AttachmentUploadSession> sinkSessionFor(QString url) {
    core::AttachmentUploadSession session;
    session.uploadUrl = std::move(url);
    session.objectKey = QStringLiteral("sink");
    co_return session;
}

constexpr qint64 kFileSize = 25 * 1024 * 1024;
constexpr int kRuns = 10;

struct Run {
    double seconds = 0;
    double longestGapMs = 0;
    bool ok = false;
};

// One upload with the gaps of the event loop watched while it runs.
Run uploadOnce(chat::UploadSessionOpener opener, chat::StorageFormPost post, QByteArray bytes,
               bool watchGaps) {
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, bench::milliseconds(sinceTick));
        sinceTick.restart();
    });
    // The session first: the figures are the post's.
    bool opened = false;
    core::AttachmentUploadSession session;
    chat::UploadSource file{QStringLiteral("big.bin"), QStringLiteral("application/octet-stream"),
                            bytes};
    QElapsedTimer clock;
    // Not a coroutine: the clocks start, then the post's own task is handed on.
    const chat::StorageFormPost timedPost = [&](core::AttachmentUploadSession given, QString name,
                                                QByteArray data, chat::UploadProgress progress) {
        opened = true;
        sinceTick.start();
        if (watchGaps)
            ticker.start();
        clock.start();
        return post(std::move(given), std::move(name), std::move(data), std::move(progress));
    };
    Run run;
    try {
        session = QCoro::waitFor(chat::uploadFile(opener, timedPost, file));
        run.ok = opened;
    } catch (const std::exception& error) {
        std::printf("  upload failed: %s\n", error.what());
    }
    run.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    ticker.stop();
    run.longestGapMs = longest;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    test::DevServiceProcess service(true);
    if (!service.start()) {
        std::printf("the development service did not start\n");
        return 1;
    }
    auto ada = test::signInSession(service, QStringLiteral("ada"));
    const QString serverId = ada->open(QStringLiteral("Parlevo Studio"));
    const QString channelId = ada->channelId(serverId, QStringLiteral("general"));

    host::ProcessUrlOpener opener;
    host::FileSaveDialog dialog;
    host::NativeCommands native(opener, dialog);
    host::CommandRouter router;
    host::HostDesktop desktop(router, {}, host::HostFacilities{&native, nullptr, nullptr});
    desktop::DesktopBridge bridge(&desktop);
    core::MessageApi& messages = ada->client->context->api().messageApi;
    const chat::UploadSessionOpener openSession = [&messages,
                                                   channelId](core::UploadSessionRequest file) {
        return messages.createAttachmentUploadSession(channelId, std::move(file));
    };

    QByteArray bytes(kFileSize, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);

    std::printf("a 25 MiB attachment through the host to the local storage form (load average "
                "%s)\n",
                qPrintable(bench::loadAverage()));
    std::vector<double> rates;
    std::vector<double> gaps;
    for (int at = 0; at < kRuns; ++at) {
        // Odd runs watch the event loop, even ones only the clock: the
        // watching timer's own wake-ups cost the transfer some speed.
        const bool watch = at % 2 == 1;
        const Run run = uploadOnce(openSession, chat::storageFormPost(&bridge), bytes, watch);
        if (!run.ok)
            return 1;
        if (watch)
            gaps.push_back(run.longestGapMs);
        else
            rates.push_back(static_cast<double>(kFileSize) / 1e6 / run.seconds);
    }
    // The same posts to the sink: what the host itself manages.
    SinkServer sink;
    sink.start();
    const QString sinkUrl = QStringLiteral("http://127.0.0.1:%1/form").arg(sink.port());
    const chat::UploadSessionOpener sinkSession = [sinkUrl](core::UploadSessionRequest) {
        return sinkSessionFor(sinkUrl);
    };
    std::vector<double> sinkRates;
    for (int at = 0; at < kRuns / 2; ++at) {
        const Run run = uploadOnce(sinkSession, chat::storageFormPost(&bridge), bytes, false);
        if (!run.ok)
            return 1;
        sinkRates.push_back(static_cast<double>(kFileSize) / 1e6 / run.seconds);
    }
    std::printf("  the host alone, to a form that only takes the bytes in: median %.0f MB/s\n",
                bench::median(sinkRates));
    std::printf("  throughput: median %.0f MB/s, slowest %.0f MB/s of %zu runs (target >= 200)\n",
                bench::median(rates), *std::min_element(rates.begin(), rates.end()), rates.size());
    std::printf("  UI thread: longest gap between 1 ms ticks %.1f ms, median of runs %.1f ms "
                "(target: never over 16)\n",
                *std::max_element(gaps.begin(), gaps.end()), bench::median(gaps));
    return 0;
}
