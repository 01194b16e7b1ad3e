// Messages per second through REST, fanned out over the hub to 50 clients on
// loopback, with the median latency from send to receipt. Prints its figures.
// Optional arguments: the number of hub clients (at least 1), then the number
// of messages. The service, the hub clients and the sender each have a thread.
#include "devservice/core/DevService.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/ServerSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>
#include <array>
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

// Horspool search over UTF-16 text, the skip table keyed by the low byte of
// each character (sharing a slot only shortens skips). Plain indexOf() on the
// 50 copies of every record cost the receivers more than the service spent.
class Finder {
public:
    explicit Finder(QStringView needle)
        : m_needle(needle) {
        m_skip.fill(needle.size());
        for (qsizetype i = 0; i + 1 < needle.size(); ++i)
            m_skip[needle.at(i).unicode() & 0xff] = needle.size() - 1 - i;
    }

    qsizetype in(QStringView text) const {
        const qsizetype n = m_needle.size();
        for (qsizetype at = 0; at + n <= text.size();
             at += m_skip[text.at(at + n - 1).unicode() & 0xff]) {
            if (text.sliced(at, n) == m_needle)
                return at;
        }
        return -1;
    }

private:
    QStringView m_needle;
    std::array<qsizetype, 256> m_skip{};
};

// Finds the message number in a NewMessage record without building a JSON
// document, or answers -1. Parsing every delivery in full would make the 50
// in-process clients, not the service, the thing being measured.
int scannedIndex(QStringView record) {
    constexpr QStringView marker = u"\"content\":\"bench ";
    static const Finder target(u"\"target\":\"NewMessage\"");
    static const Finder content(marker);
    const qsizetype at = content.in(record);
    if (at < 0 || target.in(record) < 0)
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
                             [this, checks](const QString& text) { onText(text, checks); });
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
    void onText(const QString& text, bool checks) {
        for (const auto record : QStringView(text).tokenize(QChar(0x1e), Qt::SkipEmptyParts)) {
            const int index = scannedIndex(record);
            if (index < 0 || checks) {
                const auto message = QJsonDocument::fromJson(record.toUtf8()).object();
                // The completion of JoinChannel.
                if (message.value("type").toInt() == 3) {
                    if (message.contains("error"))
                        ++malformed;
                    else if (++m_joined == clientCount)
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
    }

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
    int m_joined = 0;
};

qint64 percentile(std::vector<qint64>& values, double p) {
    if (values.empty())
        return -1;
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

// One keep-alive HTTP/1.1 connection with one request in flight at a time,
// as QNetworkAccessManager would use it, but without its extra thread and
// per-reply objects, which cost more CPU than the service's side of a request.
class Sender {
public:
    Sender(const QUrl& url, const QString& token) {
        m_head = "POST " + url.path(QUrl::FullyEncoded).toLatin1() +
                 " HTTP/1.1\r\nHost: " + url.authority().toLatin1() + "\r\nAuthorization: Bearer " +
                 token.toLatin1() + "\r\nContent-Type: application/json\r\nContent-Length: ";
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { read(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] {
            if (m_waiting)
                answer(0);
        });
        m_socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
        m_socket.waitForConnected(5000);
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    std::function<void(int status)> onAnswer;

    void post(const QByteArray& body) {
        m_waiting = true;
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            // A lost connection fails each remaining request instead of hanging the run.
            QMetaObject::invokeMethod(
                &m_socket, [this] { answer(0); }, Qt::QueuedConnection);
            return;
        }
        m_socket.write(m_head + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

private:
    void read() {
        m_buffer.append(m_socket.readAll());
        while (m_waiting) {
            const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArrayView head = QByteArrayView(m_buffer).first(headEnd);
            // "HTTP/1.1 201 Created"
            const int status = head.size() > 12 ? head.sliced(9, 3).toInt() : 0;
            qsizetype length = -1;
            for (const auto line : QLatin1StringView(head).tokenize(QLatin1StringView("\r\n"))) {
                constexpr QLatin1StringView name("content-length:");
                if (line.startsWith(name, Qt::CaseInsensitive))
                    length = line.sliced(name.size()).trimmed().toString().toLongLong();
            }
            if (length < 0) {
                // Every answer of the service carries its length; anything else is a failure.
                m_buffer.clear();
                m_socket.abort();
                answer(0);
                return;
            }
            if (m_buffer.size() < headEnd + 4 + length)
                return;
            m_buffer.remove(0, headEnd + 4 + length);
            answer(status);
        }
    }

    void answer(int status) {
        m_waiting = false;
        onAnswer(status);
    }

    QTcpSocket m_socket;
    QByteArray m_head;
    QByteArray m_buffer;
    bool m_waiting = false;
};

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

    QUrl sendUrl = setup.origin;
    sendUrl.setPath("/api/channels/" + setup.channelId + "/messages");
    int next = 0, done = 0, failures = 0;
    std::vector<std::unique_ptr<Sender>> senders;
    for (int i = 0; i < inFlight; ++i)
        senders.push_back(std::make_unique<Sender>(sendUrl, setup.tokens.first()));
    const qint64 start = clock.nsecsElapsed();
    const auto sendNext = [&](Sender& sender) {
        if (next >= messageCount)
            return;
        const int index = next++;
        sentAt[static_cast<size_t>(index)] = clock.nsecsElapsed();
        sender.post(QStringLiteral("{\"content\":\"bench %1\"}").arg(index).toUtf8());
    };
    for (auto& sender : senders) {
        Sender* raw = sender.get();
        sender->onAnswer = [&, raw](int status) {
            if (status != 201)
                ++failures;
            ++done;
            sendNext(*raw);
        };
        sendNext(*raw);
    }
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
