#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace parlevo::test {

// The real development service as a child process on a loopback port, with
// its data in a temporary folder that outlives restarts.
class DevServiceProcess {
public:
    struct Reply {
        int status = 0;
        QJsonValue json;
    };
    struct Account {
        QString id, accessToken, refreshToken;
        QJsonObject user;
    };

    // `arguments` go to the service after the port, folder and seed ones.
    explicit DevServiceProcess(bool seedDemo = false, QStringList arguments = {})
        : m_seedDemo(seedDemo)
        , m_arguments(std::move(arguments)) {}
    ~DevServiceProcess();

    // Port 0 takes any free port; a restart passes the previous one.
    bool start(quint16 port = 0);
    void kill();
    bool restart() {
        const quint16 port = static_cast<quint16>(m_origin.port());
        kill();
        return start(port);
    }
    QUrl origin() const { return m_origin; }

    Reply call(const QByteArray& method, const QString& path, const QJsonValue& body = {},
               const QString& token = {});
    Account signUp(const QString& username);
    // A demo account (seeded services only): ada, grace, alan, ...
    Account signIn(const QString& username);

private:
    Account accountFrom(const Reply& reply);

    bool m_seedDemo = false;
    QStringList m_arguments;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QUrl m_origin;
    QNetworkAccessManager m_network;
};

} // namespace parlevo::test
