#include "host/platform/linux/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace parlevo::host {

namespace {

// Local sockets answer at once; the longer waits cover a first instance that
// is still building its window when the hand-off arrives.
constexpr int kConnectWaitMs = 2000;
constexpr int kAnswerWaitMs = 10000;
constexpr int kLockWaitMs = 5000;
// A connection that has not sent its line by then is dropped.
constexpr int kServeWaitMs = 5000;

QString runtimeFolder() {
    // Qt creates it owner-only when it has to, and refuses one that others
    // could write to.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder;
}

// Only a socket of this user is talked to or replaced: a socket planted by
// someone else must not receive the user's sign-in codes.
bool isOwnSocketOrAbsent(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return true;
    }
    return S_ISSOCK(status.st_mode) && status.st_uid == ::getuid();
}

} // namespace

QString instanceSocketPath() {
    const QString name = qEnvironmentVariable(kInstanceNameVariable);
    if (name.startsWith(u'/')) {
        return name;
    }
    const QString file = name.isEmpty() ? QStringLiteral("parlevo-%1.sock").arg(::getuid()) : name;
    return QDir(runtimeFolder()).filePath(file);
}

QByteArray encodeHandOff(const QStringList& links) {
    QJsonArray array;
    for (const QString& link : links) {
        if (array.size() == kHandOffMaxLinks) {
            break;
        }
        if (link.size() <= kHandOffMaxLinkLength) {
            array.append(link);
        }
    }
    QByteArray line = QJsonDocument(array).toJson(QJsonDocument::Compact);
    while (line.size() > kHandOffMaxBytes) {
        array.removeLast();
        line = QJsonDocument(array).toJson(QJsonDocument::Compact);
    }
    return line + '\n';
}

std::optional<QStringList> decodeHandOff(const QByteArray& line) {
    if (line.size() > kHandOffMaxBytes) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = document.array();
    if (array.size() > kHandOffMaxLinks) {
        return std::nullopt;
    }
    QStringList links;
    for (const QJsonValue& value : array) {
        if (!value.isString() || value.toString().size() > kHandOffMaxLinkLength) {
            return std::nullopt;
        }
        links.append(value.toString());
    }
    return links;
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isListening() const {
    return m_server != nullptr && m_server->isListening();
}

SingleInstance::Outcome SingleInstance::start(const QStringList& links) {
    // Two launches at the same moment take turns: otherwise both could find
    // nobody listening and the second would remove the first one's socket.
    // A lock left by a crashed process is taken over; one that stays busy
    // only costs the protection against that race.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    lock.tryLock(kLockWaitMs);

    switch (deliver(links)) {
    case Delivery::Delivered:
        return Outcome::HandedOff;
    case Delivery::NotAnswered:
        return Outcome::NoAnswer;
    case Delivery::NobodyListening:
        break;
    }
    return listen() ? Outcome::Listening : Outcome::Alone;
}

SingleInstance::Delivery SingleInstance::deliver(const QStringList& links) {
    if (!isOwnSocketOrAbsent(m_socketPath)) {
        return Delivery::NobodyListening;
    }
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectWaitMs)) {
        return Delivery::NobodyListening;
    }
    socket.write(encodeHandOff(links));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kAnswerWaitMs)) {
            return Delivery::NotAnswered;
        }
    }
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < kHandOffAnswer.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kAnswerWaitMs)) {
            break;
        }
        answer += socket.read(kHandOffAnswer.size() - answer.size());
    }
    return answer == kHandOffAnswer ? Delivery::Delivered : Delivery::NotAnswered;
}

bool SingleInstance::listen() {
    auto server = std::make_unique<QLocalServer>(this);
    // Only this user may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        if (server->serverError() != QAbstractSocket::AddressInUseError ||
            !isOwnSocketOrAbsent(m_socketPath)) {
            return false;
        }
        // deliver() found nobody answering on it: what is left is the socket
        // of an instance that crashed.
        QLocalServer::removeServer(m_socketPath);
        if (!server->listen(m_socketPath)) {
            return false;
        }
    }
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    m_server = server.release();
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    // Qt would otherwise buffer whatever the peer sends; one byte over the
    // limit is enough to know the line is too long.
    socket->setReadBufferSize(kHandOffMaxBytes + 1);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kServeWaitMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });

    auto buffer = std::make_shared<QByteArray>();
    const auto readLine = [this, socket, buffer] {
        *buffer += socket->read(kHandOffMaxBytes + 1 - buffer->size());
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0 && buffer->size() <= kHandOffMaxBytes) {
            return;
        }
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        const auto links =
            end < 0 ? std::nullopt : decodeHandOff(QByteArray::fromRawData(buffer->data(), end));
        if (!links) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->write(kHandOffAnswer);
        socket->disconnectFromServer();
        emit handOffReceived(*links);
    };
    connect(socket, &QLocalSocket::readyRead, this, readLine);
    if (socket->bytesAvailable() > 0) {
        readLine();
    }
}

} // namespace parlevo::host
