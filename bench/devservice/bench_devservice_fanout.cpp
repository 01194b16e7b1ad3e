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
#include <atomic>
#include <cstdio>

using namespace devservice;

namespace {

int clientCount = 50;
int messageCount = 3000;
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

// Finds the message number in a NewMessage record without building a JSON
// document, or answers -1. Parsing every delivery in full would make the 50
// in-process clients, not the service, the thing being measured.
int scannedIndex(QStringView record) {
    if (!record.contains(u"\"target\":\"NewMessage\""))
        return -1;
    constexpr QStringView marker = u"\"content\":\"bench ";
    const qsizetype at = record.indexOf(marker);
    if (at < 0)
        return -1;
    int value = 0;
    qsizetype i = at + marker.size();
    const qsizetype first = i;
    for (; i < record.size() && record.at(i).isDigit() && i - first < 9; ++i)
        value = value * 10 + record.at(i).digitValue();
    return i > first ? value : -1;
}

// The hub clients, on a thread of their own so that reading their sockets
// does not hold up the sender. One of them parses every record in full and
// checks the payload; the others only find the message number.
class ReceiverThread : public QThread {
public:
    ReceiverThread(const Setup& setup, const QElapsedTimer& clock)
        : m_setup(setup)
        , m_clock(clock) {}

    std::atomic<qint64> deliveries{0};
    std::atomic<int> malformed{0};
    // (message index, receipt time); read only after the thread has finished.
    std::vector<std::pair<int, qint64>> receipts;

    void waitReady() { m_ready.acquire(); }

protected:
    void run() override {
        receipts.reserve(static_cast<size_t>(messageCount) * clientCount);
        int joined = 0;
        std::vector<std::unique_ptr<QWebSocket>> clients;
        for (int i = 1; i <= clientCount; ++i) {
            auto socket = std::make_unique<QWebSocket>();
            QWebSocket* raw = socket.get();
            const bool checks = i == 1;
            QObject::connect(raw, &QWebSocket::connected, raw, [this, raw] {
                raw->sendTextMessage(QStringLiteral("{\"protocol\":\"json\",\"version\":1}\x1e"));
                raw->sendTextMessage(QStringLiteral("{\"type\":1,\"invocationId\":\"1\",\"target\":"
                                                    "\"JoinChannel\",\"arguments\":[\"%1\"]}\x1e")
                                         .arg(m_setup.channelId));
            });
            QObject::connect(raw, &QWebSocket::textMessageReceived, raw,
                             [this, checks, &joined](const QString& text) {
                                 for (const auto record :
                                      QStringView(text).tokenize(QChar(0x1e), Qt::SkipEmptyParts)) {
                                     const int index = scannedIndex(record);
                                     if (index < 0 || checks) {
                                         const auto message =
                                             QJsonDocument::fromJson(record.toUtf8()).object();
                                         if (message.value("type").toInt() == 3) {
                                             if (message.contains("error"))
                                                 ++malformed;
                                             else if (++joined == clientCount)
                                                 m_ready.release();
                                         }
                                         if (index >= 0 && !wellFormed(message, index))
                                             ++malformed;
                                     }
                                     if (index >= 0 && index < messageCount) {
                                         receipts.emplace_back(index, m_clock.nsecsElapsed());
                                         ++deliveries;
                                     }
                                 }
                             });
            QUrl url = m_setup.origin;
            url.setScheme("ws");
            url.setPath("/hubs/chat");
            url.setQuery("access_token=" + m_setup.tokens.at(i));
            raw->open(url);
            clients.push_back(std::move(socket));
        }
        exec();
    }

private:
    bool wellFormed(const QJsonObject& message, int index) const {
        const auto payload = message.value("arguments").toArray().at(0).toObject();
        return message.value("type").toInt() == 1 &&
               message.value("target").toString() == QLatin1String("NewMessage") &&
               payload.value("channelId").toString() == m_setup.channelId &&
               payload.value("content").toString() == QStringLiteral("bench %1").arg(index) &&
               payload.value("id").isString() && payload.value("authorId").isString();
    }

    const Setup& m_setup;
    const QElapsedTimer& m_clock;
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
    if (argc > 2)
        messageCount = std::max(1, QByteArray(argv[2]).toInt());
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
    std::vector<qint64> sentAt(static_cast<size_t>(messageCount), -1);
    ReceiverThread receivers(setup, clock);
    receivers.start();
    receivers.waitReady();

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
    const auto timedOut = [&] {
        return clock.nsecsElapsed() - start > 120'000'000'000LL;
    };
    QTimer watchdog;
    watchdog.start(1000);
    while (done < messageCount && !timedOut())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The figures come from the receipt times, so how soon this notices does not matter.
    while (receivers.deliveries < static_cast<qint64>(messageCount - failures) * clientCount &&
           !timedOut())
        QThread::msleep(1);
    receivers.quit();
    receivers.wait();
    std::vector<qint64> latencies;
    latencies.reserve(receivers.receipts.size());
    qint64 lastDelivery = start;
    for (const auto& [index, receivedAt] : receivers.receipts) {
        latencies.push_back(receivedAt - sentAt[static_cast<size_t>(index)]);
        lastDelivery = std::max(lastDelivery, receivedAt);
    }
    const qint64 deliveries = receivers.deliveries;
    const double seconds = static_cast<double>(lastDelivery - start) / 1e9;
    std::printf("bench_devservice_fanout: %d messages, %d hub clients, %d requests in flight\n",
                messageCount, clientCount, inFlight);
    std::printf("  send failures:        %d\n", failures);
    std::printf("  malformed records:    %d\n", receivers.malformed.load());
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
    return failures == 0 && receivers.malformed == 0 ? 0 : 1;
}
