#pragma once

#include "devservice/core/DevService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Runs the real service in-process on a free loopback port with a temporary
// data folder, and talks to it over real HTTP.
class ServiceHarness {
public:
    struct Reply {
        int status = 0;
        QJsonValue json;
        QJsonObject object() const { return json.toObject(); }
        QString code() const { return json.toObject().value("code").toString(); }
    };
    struct Account {
        QString id, username, accessToken, refreshToken;
    };
    // An answer read as bytes, with its headers (names in lower case).
    struct RawReply {
        int status = 0;
        QByteArray body;
        QHash<QByteArray, QByteArray> headers;
    };

    ServiceHarness();
    ~ServiceHarness();

    // `adjust` may change the options (beyond a free port, a temporary
    // folder and fast hashing) before the service starts.
    bool start(const std::function<void(devservice::ServiceOptions&)>& adjust = {});
    void stop();
    bool restart();
    devservice::DevService& service() { return *m_service; }
    QUrl origin() const { return m_service->origin(); }
    QString dataDir() const { return m_dir.path(); }

    Reply call(const QByteArray& method, const QString& path, const QJsonValue& body = {},
               const QString& token = {});
    Reply callRaw(const QByteArray& method, const QString& path, const QByteArray& body,
                  const QString& token = {});
    Account signUp(const QString& username);
    // Any address, answered as bytes.
    RawReply fetch(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                   const QByteArray& contentType = {});
    // Posts a multipart form the way the desktop host sends an upload
    // session's form: every field as a text part, then the file as `file`
    // with the fields' content type.
    RawReply postForm(const QUrl& url, const QJsonObject& fields, const QString& fileName,
                      const QByteArray& bytes);
    // Makes the two friends the way people do: a request and its acceptance.
    void befriend(const Account& a, const Account& b);
    // Adds a user to a server directly, as the invite flow would.
    void addMember(const QString& serverId, const QString& userId);
    // A fingerprint of every table's row count and of the rows that refused
    // requests are most likely to touch (messages, channels, roles, voice
    // seats), to prove a refused request changed nothing.
    QString databaseFingerprint();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<devservice::DevService> m_service;
    QNetworkAccessManager m_network;
};
