/*
 * Loads and saves the preferences as one JSON object that wraps the state with a version number.
 * Loading turns each kind of unusable file into none, so the caller can go on with its defaults;
 * saving reports failure through its result.
 */
#include "client/core/settings/SettingsFile.h"

#include "client/core/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace parlevo::core {

SettingsFile::SettingsFile(QString filePath)
    : m_filePath(std::move(filePath)) {}

QString SettingsFile::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/parlevo-settings.json");
}

std::optional<QJsonObject> SettingsFile::load() const {
    QFile file(m_filePath);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettings) << "[app] parlevo-settings could not be read; using defaults";
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Kept aside so that the next write, which replaces the record, does
        // not lose it silently.
        QFile::remove(backupPath());
        // QFile::copy refuses to overwrite an existing file, so an earlier backup has to be
        // removed first.
        QFile::copy(m_filePath, backupPath());
        qCWarning(lcSettings) << "[app] parlevo-settings could not be parsed; using defaults "
                                 "(a copy was kept as"
                              << backupPath() << ")";
        return std::nullopt;
    }
    const QJsonObject record = document.object();
    const QJsonValue version = record.value(u"version");
    // A version that is absent or not a number passes as the current one; a stored 1 is turned
    // away here.
    if (version.isDouble() && version.toDouble() != kVersion) {
        qCCritical(lcSettings) << "State loaded from storage couldn't be migrated since no "
                                  "migrate function was provided";
        return std::nullopt;
    }
    // A missing state, or one that is not an object, gives an empty object rather than none.
    return record.value(u"state").toObject();
}

bool SettingsFile::save(const QJsonObject& state) const {
    // QSaveFile does not create folders, so a missing one is made first; mkpath also succeeds when
    // the folder exists.
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        return false;
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("state"), state},
                                                      {QStringLiteral("version"), kVersion}})
                                .toJson(QJsonDocument::Compact);
    // The old record is replaced at commit(). After a short write commit() is skipped, and the
    // temporary file is discarded with the QSaveFile object.
    return file.write(data) == data.size() && file.commit();
}

} // namespace parlevo::core
