#pragma once

#include <QByteArray>
#include <QNetworkReply>

#include <optional>

namespace parlevo::host {

// A finished-at-once reply: the decompressed bytes of an embedded asset, a
// not-found error, or a refusal by the network policy.
class AssetReply : public QNetworkReply {
    Q_OBJECT
public:
    static AssetReply* serve(const QNetworkRequest& request, std::optional<QByteArray> bytes,
                             QObject* parent);
    static AssetReply* refuse(const QNetworkRequest& request, QObject* parent);

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    AssetReply(const QNetworkRequest& request, QObject* parent);
    void finishLater(std::optional<NetworkError> error, const QString& errorText);

    QByteArray m_data;
    qint64 m_offset = 0;
};

} // namespace parlevo::host
