/*
 * Keeps one presence value in memory and mirrors it to a small JSON file when a path was given.
 * The constructor reads that file once; afterwards it is only written or removed, and reads come
 * from memory. setPreference and reset deal with the file first and then go through set, the one
 * place that emits the signal. A file error is logged, and the new value still applies in memory.
 */
#include "client/chat/social/PresencePreferenceStore.h"

#include "client/chat/ChatLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace parlevo::chat {

namespace {

const QString kKey = QStringLiteral("presencePreference");

// Only the four values mean something; anything else reads as online.
core::PresenceStatus storedPreference(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return core::PresenceStatus::Online;
    // Broken JSON, a missing key or a value that is no string gives an empty string here instead
    // of an error.
    const QString value = QJsonDocument::fromJson(file.readAll()).object().value(kKey).toString();
    for (const core::PresenceStatus status :
         {core::PresenceStatus::Online, core::PresenceStatus::Idle, core::PresenceStatus::Dnd,
          core::PresenceStatus::Offline}) {
        if (value == core::presenceName(status))
            return status;
    }
    return core::PresenceStatus::Online;
}

} // namespace

PresencePreferenceStore::PresencePreferenceStore(std::optional<QString> filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(std::move(filePath)) {
    if (m_filePath)
        m_preference = storedPreference(*m_filePath);
}

QString PresencePreferenceStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/presence.json");
}

void PresencePreferenceStore::setPreference(core::PresenceStatus preference) {
    if (m_filePath) {
        // QSaveFile does not create folders, so the path has to exist before it opens.
        QDir().mkpath(QFileInfo(*m_filePath).absolutePath());
        QSaveFile file(*m_filePath);
        const QJsonObject record{{kKey, core::presenceName(preference)}};
        // The checks run in order, so commit is reached only after a good write; until then a
        // previous file stays as it was.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QJsonDocument(record).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
            qCWarning(lcChat) << "[app] the presence preference could not be stored";
    }
    set(preference);
}

void PresencePreferenceStore::reset() {
    if (m_filePath && QFile::exists(*m_filePath) && !QFile::remove(*m_filePath))
        qCWarning(lcChat) << "[app] the presence preference could not be removed";
    set(core::PresenceStatus::Online);
}

void PresencePreferenceStore::set(core::PresenceStatus preference) {
    // Storing the same value again rewrites the file but emits nothing.
    if (m_preference == preference)
        return;
    m_preference = preference;
    emit preferenceChanged();
}

} // namespace parlevo::chat
