#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace parlevo::host {

// One hand-off is one line: a JSON array of strings, then "\n": the later
// launch's links, after its start-hidden argument when it was given one. The
// running instance answers "ok\n" once it has taken them.
inline constexpr qsizetype kHandOffMaxBytes = 64 * 1024; // the line without its "\n"
inline constexpr qsizetype kHandOffMaxLinks = 16;
inline constexpr qsizetype kHandOffMaxLinkLength = 4096;
inline const QByteArray kHandOffAnswer = QByteArrayLiteral("ok\n");

// Names another instance socket than the user's own (tests, a second build
// running next to an installed one). A bare name is placed in the user's
// runtime folder; an absolute path is used as it is.
inline constexpr char kInstanceNameVariable[] = "PARLEVO_INSTANCE_NAME";

// The socket the first instance listens on: in the user's private runtime
// folder, named after the user id, unless PARLEVO_INSTANCE_NAME says other.
QString instanceSocketPath();

// The line for `links`. Links longer than the limit are left out and only
// the first ones that fit are sent: a launch with more is not a link click.
QByteArray encodeHandOff(const QStringList& links);

// The links of one line (without its "\n"); nothing when the line is too
// long, is not a JSON array, has too many entries, or has an entry that is
// not a string or is too long.
std::optional<QStringList> decodeHandOff(const QByteArray& line);

// Keeps the application to one process per user. The first launch listens;
// a later one hands its links over and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Listening, // this is the first instance
        HandedOff, // a running instance took the links; end this process
        NoAnswer,  // a running instance took the connection but did not answer
        Alone,     // nobody answered and listening failed: run without it
    };

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocks for at most a few seconds; call before the window opens.
    Outcome start(const QStringList& links);

    const QString& socketPath() const { return m_socketPath; }
    bool isListening() const;

signals:
    // A later launch handed over these entries (possibly none: it was only
    // started again).
    void handOffReceived(const QStringList& links);

private:
    enum class Delivery { Delivered, NotAnswered, NobodyListening };
    Delivery deliver(const QStringList& links);
    bool listen();
    void acceptConnections();
    void serve(QLocalSocket* socket);

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};

} // namespace parlevo::host
