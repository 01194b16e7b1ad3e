/*
 * Fetches one web page over a plain or TLS socket, following redirects, and reports a single
 * result. Each hop runs from beginHop through an optional name lookup to connectTo and
 * sendRequest; incoming bytes collect in m_buffer, and advance decides whether to wait, follow a
 * redirect or end. Every redirect goes back through beginHop, so its address meets the same checks
 * as the first. One deadline covers all hops, and all endings meet in finish, where m_finished
 * ensures that the callback runs once.
 */
#include "devservice/preview/PageFetch.h"

#include "devservice/preview/AddressPolicy.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>

#include <optional>

namespace devservice::preview {

namespace {

constexpr qsizetype maxHeadBytes = 16 * 1024;

// The status and headers of one response. Lookup ignores case and returns the first match, or an
// empty value when the header is absent.
struct Head {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// Splitting at line feeds and trimming also removes the carriage returns. "HTTP/1.1 301 Moved"
// gives status 301; a status line of another form gives nothing, while a header line without a
// name before its colon is merely skipped.
std::optional<Head> parseHead(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    const QList<QByteArray> status = lines.first().trimmed().split(' ');
    if (status.size() < 2 || !status.first().startsWith("HTTP/1."))
        return std::nullopt;
    Head head;
    bool ok = false;
    head.status = status.at(1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            head.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return head;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A missing type counts as a page. Parameters are cut off first, so "text/html; charset=utf-8"
// compares as text/html.
bool isPageType(const QByteArray& contentType) {
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type.isEmpty() || type == "text/html" || type == "application/xhtml+xml";
}

} // namespace

// Decodes from the start of the raw bytes each time, so it can be called again as more arrive.
// "5\r\nhello\r\n0\r\n" gives "hello" and sets complete at the zero-size chunk. Input that stops
// early or has an unreadable size returns what was decoded so far, with complete left false.
QByteArray decodeChunked(const QByteArray& raw, bool* complete) {
    *complete = false;
    QByteArray out;
    qsizetype at = 0;
    while (true) {
        const qsizetype lineEnd = raw.indexOf("\r\n", at);
        if (lineEnd < 0)
            return out;
        bool ok = false;
        // Anything after a semicolon on the size line is a chunk extension and is ignored; the
        // size is hexadecimal, so "1a" means 26 bytes.
        const qsizetype size =
            raw.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return out;
        if (size == 0) {
            *complete = true;
            return out;
        }
        const qsizetype start = lineEnd + 2;
        out.append(raw.mid(start, size));
        // The part of an unfinished chunk that has arrived is already in the output. Moving on
        // needs the whole chunk and the line break after it.
        if (raw.size() < start + size + 2)
            return out;
        at = start + size + 2;
    }
}

PageFetch::PageFetch(QUrl url, Limits limits, Done done, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_limits(limits)
    , m_done(std::move(done)) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { fail(Failure::Unreachable); });
}

// Destroying an unfinished fetch does not call the callback. The socket is disconnected first, so
// that closing it cannot call back into an object being torn down.
PageFetch::~PageFetch() {
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    if (m_socket)
        m_socket->disconnect(this);
}

bool PageFetch::acceptableUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

void PageFetch::start() {
    m_deadline.start(m_limits.timeoutMs);
    beginHop(m_url);
}

void PageFetch::beginHop(const QUrl& url) {
    if (!acceptableUrl(url)) {
        fail(Failure::NotAllowed);
        return;
    }
    // From here on m_url is the current hop: the host header, the TLS name, the base for relative
    // redirects and the reported final address all come from it.
    m_url = url;
    m_buffer.clear();
    // A redirect is handled inside a signal of this very socket, so the socket is released and
    // deleted later instead of being destroyed on the spot.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.release()->deleteLater();
    }
    // A host written as an IP address needs no lookup and is judged directly; any other host
    // leaves this null.
    const QHostAddress literal(url.host());
    if (!literal.isNull()) {
        if (!m_limits.allowPrivate && !isPublicAddress(literal)) {
            fail(Failure::NotAllowed);
            return;
        }
        connectTo(literal);
        return;
    }
    m_lookupId = QHostInfo::lookupHost(url.host(), this, &PageFetch::onLookup);
}

void PageFetch::onLookup(const QHostInfo& info) {
    m_lookupId = -1;
    if (m_finished)
        return;
    const auto addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        fail(Failure::Unreachable);
        return;
    }
    // A name with any address that is not public is refused as a whole:
    // which of its addresses a later lookup would give is not ours to know.
    if (!m_limits.allowPrivate) {
        for (const auto& address : addresses) {
            if (!isPublicAddress(address)) {
                fail(Failure::NotAllowed);
                return;
            }
        }
    }
    // The connection goes to an address from this answer, not to the name, so no second lookup can
    // yield one that was not checked.
    connectTo(addresses.first());
}

void PageFetch::connectTo(const QHostAddress& address) {
    const bool secure = m_url.scheme() == QLatin1String("https");
    if (secure && !QSslSocket::supportsSsl()) {
        fail(Failure::Unreachable);
        return;
    }
    m_socket = secure ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    // With a proxy the proxy would make the connection, and the address chosen here would no
    // longer decide what is reached.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &PageFetch::onReadyRead);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &PageFetch::onClosed);
    // An error and a disconnect may both arrive for one connection; advance ignores whatever comes
    // after the end.
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { onClosed(); });
    if (secure) {
        auto* ssl = static_cast<QSslSocket*>(m_socket.get());
        connect(ssl, &QSslSocket::encrypted, this, &PageFetch::sendRequest);
        connect(ssl, &QTcpSocket::connected, this, [this, ssl] {
            // Certificates are checked against the name asked for, and the
            // name goes out as the server name: the address alone says nothing.
            ssl->setPeerVerifyName(m_url.host());
            ssl->startClientEncryption();
        });
    } else {
        connect(m_socket.get(), &QTcpSocket::connected, this, &PageFetch::sendRequest);
    }
    const int defaultPort = m_url.scheme() == QLatin1String("https") ? 443 : 80;
    m_socket->connectToHost(address, quint16(m_url.port(defaultPort)));
}

void PageFetch::sendRequest() {
    QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (m_url.hasQuery())
        target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = m_url.host(QUrl::EncodeUnicode).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = m_url.scheme() == QLatin1String("https") ? 443 : 80;
    if (m_url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(m_url.port());
    // The reply is asked for uncompressed because nothing here decompresses, and with "Connection:
    // close" the server's closing can mark the end of a body that has no length.
    m_socket->write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                    "\r\nUser-Agent: ParlevoDevService/1 (link preview)\r\n"
                    "Accept: text/html,application/xhtml+xml;q=0.9,*/*;q=0.1\r\n"
                    "Accept-Encoding: identity\r\nConnection: close\r\n\r\n");
}

void PageFetch::onReadyRead() {
    m_buffer += m_socket->readAll();
    advance(false);
}

// Bytes may still be waiting in the socket when it closes, so they are taken in before the reply
// is judged as final.
void PageFetch::onClosed() {
    if (m_socket)
        m_buffer += m_socket->readAll();
    advance(true);
}

// Looks at the whole buffer afresh on every call, so no parsing state has to survive between
// reads. `closed` means that no more bytes will come: a head still incomplete is then a failure,
// and a body counts as finished.
void PageFetch::advance(bool closed) {
    if (m_finished)
        return;
    const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (closed || m_buffer.size() > maxHeadBytes)
            fail(Failure::Unreachable);
        return;
    }
    const auto head = parseHead(m_buffer.left(headEnd));
    if (!head || headEnd > maxHeadBytes) {
        fail(Failure::Unreachable);
        return;
    }
    if (isRedirect(head->status)) {
        const QByteArray location = head->header("Location");
        // With maxRedirects at 3, three redirects are followed and a fourth fails.
        if (location.isEmpty() || m_redirects >= m_limits.maxRedirects) {
            fail(Failure::Unreachable);
            return;
        }
        ++m_redirects;
        beginHop(m_url.resolved(QUrl::fromEncoded(location)));
        return;
    }
    if (head->status < 200 || head->status > 299) {
        fail(Failure::Unreachable);
        return;
    }
    const QByteArray contentType = head->header("Content-Type");
    const QByteArray encoding = head->header("Content-Encoding").toLower();
    if (!isPageType(contentType) || (!encoding.isEmpty() && encoding != "identity")) {
        fail(Failure::NotPage);
        return;
    }
    const QByteArray raw = m_buffer.mid(headEnd + 4);
    QByteArray body;
    // A closed connection completes the body even when it is shorter than announced; a preview can
    // be made from part of a page.
    bool complete = closed;
    if (head->header("Transfer-Encoding").toLower().contains("chunked")) {
        bool last = false;
        body = decodeChunked(raw, &last);
        complete = complete || last;
    } else {
        body = raw;
        bool ok = false;
        // Without a readable length `ok` is false, and the body ends at the close or at the size
        // limit. With one, bytes beyond it are cut off.
        const qsizetype length = head->header("Content-Length").toLongLong(&ok);
        complete = complete || (ok && body.size() >= length);
        if (ok)
            body.truncate(length);
    }
    // Past the limit the page is read as far as it came: the head of a page
    // is at its top. Chunk framing counts too, or tiny chunks could make
    // the raw bytes many times the body.
    if (body.size() >= m_limits.maxBodyBytes ||
        raw.size() >= 2 * m_limits.maxBodyBytes + maxHeadBytes) {
        body.truncate(m_limits.maxBodyBytes);
        complete = true;
    }
    if (!complete)
        return;
    finish({Failure::None, m_url, contentType, body});
}

// A redirect target that acceptableUrl refuses was not stored in m_url, so the result then still
// names the hop before it.
void PageFetch::fail(Failure failure) {
    finish({failure, m_url, {}, {}});
}

void PageFetch::finish(Result result) {
    if (m_finished)
        return;
    // Set before the socket is aborted and the callback runs, so anything that leads back here
    // returns at the check above.
    m_finished = true;
    m_deadline.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // A fetch answers once and then goes, when control is back in the event
    // loop and never from inside its own socket's signal.
    deleteLater();
    // Moving the callback into a local releases what it captured when this function returns,
    // without waiting for the deferred deletion.
    const Done done = std::move(m_done);
    done(result);
}

} // namespace devservice::preview
