// Messages per second through REST, fanned out over the hub to 50 clients on
// loopback, with the median latency from send to receipt. Prints its figures.
// An optional first argument sets the number of hub clients (at least 1).
#include "devservice/core/DevService.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/ServerSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>

using namespace devservice;

namespace {

int clientCount = 50;
constexpr int messageCount = 3000;
constexpr int inFlight = 6;

struct Setup {
    QUrl origin;
    QString channelId;
    QStringList tokens; // [0] sends, the rest listen
};

// The service on its own thread, as it would be in its own process.
class ServiceThread : public QThread {
public:
    explicit ServiceThread(QString dataDir)
        : m_dataDir(std::move(dataDir)) {}
    Setup setup;
    QString error;

protected:
    void run() override {
        ServiceOptions options;
        options.port = 0;
        options.dataDir = m_dataDir;
        options.fastHashing = true;
        DevService service(options);
        if (!service.start(&error)) {
            m_ready.release();
            return;
        }
        auto& ctx = service.context();
        Transaction tx(ctx.db);
        QStringList ids;
        for (int i = 0; i <= clientCount; ++i) {
            UserRecord user{QUuid::createUuid().toString(QUuid::WithoutBraces),
                            QStringLiteral("bench%1").arg(i),
                            QStringLiteral("bench%1@example.test").arg(i),
                            QStringLiteral("Bench %1").arg(i),
                            {},
                            QStringLiteral("online"),
                            QStringLiteral("2026-01-01T00:00:00.000Z")};
            ctx.users.create(user, ctx.hasher.hash(QStringLiteral("bench password")));
            ids.append(user.id);
            setup.tokens.append(ctx.jwt.issue(user.id));
        }
        const auto server = createServer(ctx, ids.first(), QStringLiteral("Bench"));
        for (const auto& id : ids)
            ctx.servers.addMember(server.id, id);
        for (const auto& channel : ctx.channels.channels(server.id)) {
            if (channel.type == QLatin1String("text"))
                setup.channelId = channel.id;
        }
        tx.commit();
        setup.origin = service.origin();
        m_ready.release();
        exec();
    }

public:
    void waitReady() { m_ready.acquire(); }

private:
    QString m_dataDir;
    QSemaphore m_ready;
};

qint64 percentile(std::vector<qint64>& values, double p) {
    if (values.empty())
        return -1;
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc > 1)
        clientCount = std::max(1, QByteArray(argv[1]).toInt());
    QTemporaryDir dir;
    ServiceThread serviceThread(dir.path());
    serviceThread.start();
    serviceThread.waitReady();
    if (!serviceThread.error.isEmpty()) {
        std::fprintf(stderr, "service failed: %s\n", qPrintable(serviceThread.error));
        return 1;
    }
    const Setup& setup = serviceThread.setup;

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> sentAt(messageCount, -1);
    std::vector<qint64> latencies;
    latencies.reserve(static_cast<size_t>(messageCount) * clientCount);
    qint64 deliveries = 0;
    int handshakes = 0;
    qint64 lastDelivery = 0;

    std::vector<std::unique_ptr<QWebSocket>> clients;
    for (int i = 1; i <= clientCount; ++i) {
        auto socket = std::make_unique<QWebSocket>();
        QWebSocket* raw = socket.get();
        QObject::connect(raw, &QWebSocket::connected, raw, [raw, &setup] {
            raw->sendTextMessage(QStringLiteral("{\"protocol\":\"json\",\"version\":1}\x1e"));
            raw->sendTextMessage(
                QStringLiteral("{\"type\":1,\"invocationId\":\"1\",\"target\":\"JoinChannel\","
                               "\"arguments\":[\"%1\"]}\x1e")
                    .arg(setup.channelId));
        });
        QObject::connect(raw, &QWebSocket::textMessageReceived, raw, [&](const QString& text) {
            for (const auto& record : text.split(QChar(0x1e), Qt::SkipEmptyParts)) {
                const auto message = QJsonDocument::fromJson(record.toUtf8()).object();
                if (message.value("type").toInt() == 3)
                    ++handshakes;
                if (message.value("target").toString() != QLatin1String("NewMessage"))
                    continue;
                const int index = message.value("arguments")
                                      .toArray()
                                      .at(0)
                                      .toObject()
                                      .value("content")
                                      .toString()
                                      .mid(6)
                                      .toInt();
                if (index >= 0 && index < messageCount && sentAt[static_cast<size_t>(index)] >= 0) {
                    lastDelivery = clock.nsecsElapsed();
                    latencies.push_back(lastDelivery - sentAt[static_cast<size_t>(index)]);
                    ++deliveries;
                }
            }
        });
        QUrl url = setup.origin;
        url.setScheme("ws");
        url.setPath("/hubs/chat");
        url.setQuery("access_token=" + setup.tokens.at(i));
        raw->open(url);
        clients.push_back(std::move(socket));
    }
    while (handshakes < clientCount)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QNetworkAccessManager network;
    QUrl sendUrl = setup.origin;
    sendUrl.setPath("/api/channels/" + setup.channelId + "/messages");
    int next = 0, done = 0, failures = 0;
    const qint64 start = clock.nsecsElapsed();
    std::function<void()> sendOne = [&] {
        if (next >= messageCount)
            return;
        const int index = next++;
        QNetworkRequest request(sendUrl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + setup.tokens.first().toLatin1());
        sentAt[static_cast<size_t>(index)] = clock.nsecsElapsed();
        QNetworkReply* reply =
            network.post(request, QStringLiteral("{\"content\":\"bench %1\"}").arg(index).toUtf8());
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201)
                ++failures;
            reply->deleteLater();
            ++done;
            sendOne();
        });
    };
    for (int i = 0; i < inFlight; ++i)
        sendOne();
    while (done < messageCount ||
           deliveries < static_cast<qint64>(messageCount - failures) * clientCount) {
        if (clock.nsecsElapsed() - start > 120'000'000'000LL)
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double seconds = static_cast<double>(lastDelivery - start) / 1e9;
    std::printf("bench_devservice_fanout: %d messages, %d hub clients, %d requests in flight\n",
                messageCount, clientCount, inFlight);
    std::printf("  send failures:        %d\n", failures);
    std::printf("  deliveries:           %lld of %lld\n", static_cast<long long>(deliveries),
                static_cast<long long>(messageCount) * clientCount);
    std::printf("  messages per second:  %.0f\n", messageCount / seconds);
    std::printf("  deliveries per second: %.0f\n", static_cast<double>(deliveries) / seconds);
    std::printf("  latency median:       %.2f ms\n",
                static_cast<double>(percentile(latencies, 0.5)) / 1e6);
    std::printf("  latency p95:          %.2f ms\n",
                static_cast<double>(percentile(latencies, 0.95)) / 1e6);

    serviceThread.quit();
    serviceThread.wait();
    return failures == 0 ? 0 : 1;
}
