/*
 * Answers network requests from memory while behaving like a reply from the network. A factory
 * builds the reply, sets its data and headers and schedules the outcome; the signals follow from
 * the event loop, and the reader then drains the bytes while an offset moves forward. Missing and
 * refused assets take the same route with an error in place of data.
 */
#include "host/AssetReply.h"

#include <QMimeDatabase>
#include <QTimer>

namespace parlevo::host {

AssetReply::AssetReply(const QNetworkRequest& request, QObject* parent)
    : QNetworkReply(parent) {
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    open(QIODevice::ReadOnly);
}

AssetReply* AssetReply::serve(const QNetworkRequest& request, std::optional<QByteArray> bytes,
                              QObject* parent) {
    auto* reply = new AssetReply(request, parent);
    // No value means not found; bytes that are present but empty still make a successful reply of
    // length 0.
    if (!bytes) {
        reply->finishLater(ContentNotFoundError, QStringLiteral("No such embedded asset"));
        return reply;
    }
    reply->m_data = std::move(*bytes);
    static const QMimeDatabase mimeTypes;
    // The type comes from the path's extension alone, without a look at the content; an unknown
    // extension gives the generic binary type.
    reply->setHeader(
        QNetworkRequest::ContentTypeHeader,
        mimeTypes.mimeTypeForFile(request.url().path(), QMimeDatabase::MatchExtension).name());
    reply->setHeader(QNetworkRequest::ContentLengthHeader, reply->m_data.size());
    reply->finishLater(std::nullopt, {});
    return reply;
}

AssetReply* AssetReply::refuse(const QNetworkRequest& request, QObject* parent) {
    auto* reply = new AssetReply(request, parent);
    reply->finishLater(ContentAccessDenied, QStringLiteral("Refused by the network policy"));
    return reply;
}

// Emits either the error or the metadata and data signals, and finished last. With `this` as
// context, the timer does nothing if the reply is deleted first.
void AssetReply::finishLater(std::optional<NetworkError> error, const QString& errorText) {
    // Listeners connect after creation, so every signal waits one turn.
    QTimer::singleShot(0, this, [this, error, errorText] {
        if (error) {
            setError(*error, errorText);
            emit errorOccurred(*error);
        } else {
            emit metaDataChanged();
            if (!m_data.isEmpty()) {
                emit readyRead();
            }
        }
        setFinished(true);
        emit finished();
    });
}

void AssetReply::abort() {
    // Data and offset are reset together; with the old offset, bytesAvailable would go below zero.
    m_data.clear();
    m_offset = 0;
}

qint64 AssetReply::bytesAvailable() const {
    // The base class counts the bytes that QIODevice has already read ahead into its own buffer,
    // which m_offset has passed.
    return (m_data.size() - m_offset) + QNetworkReply::bytesAvailable();
}

qint64 AssetReply::readData(char* data, qint64 maxSize) {
    if (m_offset >= m_data.size()) {
        // -1 means the end of the data and is given only once the reply has finished; until then 0
        // says there is nothing to read yet.
        return isFinished() ? -1 : 0;
    }
    const qint64 count = qMin(maxSize, m_data.size() - m_offset);
    std::memcpy(data, m_data.constData() + m_offset, static_cast<size_t>(count));
    m_offset += count;
    return count;
}

} // namespace parlevo::host
