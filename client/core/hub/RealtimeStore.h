#pragma once

#include "client/core/records/MessageRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace parlevo::core {

// What screens observe of the live hub connection.
class RealtimeStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(HubConnectionStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QVariant latencyMs READ latencyValue NOTIFY latencyMsChanged)

public:
    enum class HubConnectionStatus { Disconnected, Connecting, Connected, Error };
    Q_ENUM(HubConnectionStatus)

    explicit RealtimeStore(QObject* parent = nullptr);

    HubConnectionStatus status() const { return m_status; }
    std::optional<int> latencyMs() const { return m_latencyMs; }
    QVariant latencyValue() const;

    // Who is typing under a key (a channel or conversation id), oldest
    // first; a view watches typingChanged for its own key only.
    QList<TypingEntry> typing(const QString& key) const { return m_typing.value(key); }
    // The same for QML: userId, username and displayName of each entry.
    Q_INVOKABLE QVariantList typingIn(const QString& key) const;
    // The keys that have anyone typing.
    QStringList typingKeys() const { return m_typing.keys(); }

    void setStatus(HubConnectionStatus status);
    void setLatency(std::optional<int> latencyMs);
    // The user's older entry under the key goes; the new one is last.
    void setTyping(const QString& key, const TypingEntry& entry);
    void clearTyping(const QString& key, const QString& userId);
    void reset();

signals:
    void statusChanged();
    void latencyMsChanged();
    void typingChanged(const QString& key);

private:
    HubConnectionStatus m_status = HubConnectionStatus::Disconnected;
    std::optional<int> m_latencyMs;
    QHash<QString, QList<TypingEntry>> m_typing;
};

} // namespace parlevo::core
