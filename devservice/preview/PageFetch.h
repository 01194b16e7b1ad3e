#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QHostInfo;
class QTcpSocket;

namespace devservice::preview {

// One guarded fetch of a web page for its preview. Each hop (the address
// and every redirect) is resolved here and refused unless every address
// it resolves to is public; the connection then goes to exactly the
// address that was checked, never through a proxy, so a name cannot point
// somewhere else between the check and the request. Bounded in time, in
// redirects and in bytes read.
class PageFetch : public QObject {
    Q_OBJECT

public:
    struct Limits {
        int timeoutMs = 3000;
        qsizetype maxBodyBytes = 512 * 1024;
        int maxRedirects = 3;
        bool allowPrivate = false;
    };
    enum class Failure { None, NotAllowed, Unreachable, NotPage };
    struct Result {
        Failure failure = Failure::None;
        QUrl finalUrl;
        QByteArray contentType;
        QByteArray body;
    };
    using Done = std::function<void(const Result&)>;

    // Answers `done` once and then deletes itself; destroyed before that, it
    // never answers.
    PageFetch(QUrl url, Limits limits, Done done, QObject* parent = nullptr);
    ~PageFetch() override;

    // Whether a URL may be fetched at all: http or https, a host, no
    // credentials.
    static bool acceptableUrl(const QUrl& url);

    void start();

private:
    void beginHop(const QUrl& url);
    void onLookup(const QHostInfo& info);
    void connectTo(const QHostAddress& address);
    void sendRequest();
    void onReadyRead();
    void onClosed();
    // Parses what has arrived; finishes the hop when it has all it needs.
    void advance(bool closed);
    void finish(Result result);
    void fail(Failure failure);

    QUrl m_url;
    Limits m_limits;
    Done m_done;
    QTimer m_deadline;
    int m_redirects = 0;
    int m_lookupId = -1;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    bool m_finished = false;
};

// Response-reading helpers, public for tests.
// The body of a chunked transfer as far as it has arrived; `complete`
// tells whether its last chunk came.
QByteArray decodeChunked(const QByteArray& raw, bool* complete);

} // namespace devservice::preview
