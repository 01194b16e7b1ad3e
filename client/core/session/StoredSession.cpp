/*
 * Keeps the tokens and the user text in memory and mirrors them to the credential store as one
 * JSON record. Each change updates the fields first and then requests a write, which builds the
 * record from the fields.
 */
#include "client/core/session/StoredSession.h"

#include "client/core/Logging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace parlevo::core {

StoredSession::StoredSession(std::unique_ptr<CredentialStore> store)
    : m_store(std::move(store)) {}

QCoro::Task<> StoredSession::load() {
    const CredentialRead read = co_await m_store->read();
    // Set even when the read failed, so isLoaded() means that a read was tried, not that a session
    // was found.
    m_loaded = true;
    if (read.status != CredentialStatus::Ok)
        co_return;
    const QJsonObject record = QJsonDocument::fromJson(read.data).object();
    m_accessToken = record.value(u"accessToken").toString().trimmed();
    m_refreshToken = record.value(u"refreshToken").toString().trimmed();
    m_userText = record.value(u"user").toString().trimmed();
}

QString StoredSession::userId() const {
    const QJsonDocument document = QJsonDocument::fromJson(m_userText.toUtf8());
    return document.object().value(u"id").toString();
}

void StoredSession::save(QString accessToken, QString refreshToken, QString userText) {
    m_accessToken = accessToken.trimmed();
    m_refreshToken = refreshToken.trimmed();
    m_userText = userText.trimmed();
    ++m_generation;
    flush();
}

void StoredSession::saveUser(QString userText) {
    // The generation stays put here, so work in flight for this session does not count as
    // overtaken by a profile change.
    m_userText = userText.trimmed();
    flush();
}

void StoredSession::clear() {
    m_accessToken.clear();
    m_refreshToken.clear();
    m_userText.clear();
    ++m_generation;
    flush();
}

QCoro::Task<> StoredSession::flush() {
    // The lambda carries no data: writeCurrent reads the fields when it starts, so one write can
    // cover several earlier changes.
    return m_writes.request([this] { return writeCurrent(); });
}

QCoro::Task<> StoredSession::writeCurrent() {
    CredentialStatus status;
    if (m_accessToken.isEmpty() && m_refreshToken.isEmpty() && m_userText.isEmpty()) {
        status = co_await m_store->remove();
        // A record that is already absent is the wanted result, so clearing twice logs no warning.
        if (status == CredentialStatus::NotFound)
            status = CredentialStatus::Ok;
    } else {
        QJsonObject record;
        if (!m_accessToken.isEmpty())
            record.insert(u"accessToken", m_accessToken);
        if (!m_refreshToken.isEmpty())
            record.insert(u"refreshToken", m_refreshToken);
        if (!m_userText.isEmpty())
            record.insert(u"user", m_userText);
        status = co_await m_store->write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    }
    if (status != CredentialStatus::Ok)
        qCWarning(lcSession) << "[app] The stored session could not be updated";
}

} // namespace parlevo::core
