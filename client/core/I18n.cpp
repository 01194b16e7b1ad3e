/*
 * Exposes the localizer to QML as one object: current language, stored preference, translation and
 * formatting. It keeps no language state of its own; reads go to the Localizer or its settings on
 * each call. Changes come back through the signals wired in the constructor.
 */
#include "client/core/I18n.h"

#include "client/core/Localizer.h"
#include "client/core/SettingsStore.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace parlevo::core {

I18n::I18n(Localizer& localizer, QObject* parent)
    : QObject(parent)
    , m_localizer(localizer) {
    // Marks the object as owned by C++, so the QML engine does not garbage-collect it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    connect(&m_localizer, &Localizer::localeChanged, this, &I18n::localeChanged);
    connect(&m_localizer.settings(), &SettingsStore::localePreferenceChanged, this,
            &I18n::preferenceChanged);
}

void I18n::registerForQml() {
    ui::QmlSingletonInstance<I18n>::set(this);
}

QString I18n::locale() const {
    return localeCode(m_localizer.currentLocale());
}

QString I18n::localeTag() const {
    // The core:: qualifier is needed: inside the class, plain localeTag would find this member and
    // not the free function.
    return core::localeTag(m_localizer.currentLocale());
}

QString I18n::preference() const {
    return m_localizer.settings().localePreference();
}

// The values are fixed, but the labels are translated on each call, so a list fetched before a
// language change keeps its old labels.
QVariantList I18n::languageOptions() const {
    const auto option = [this](const QString& value, const QString& label) {
        return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
    };
    return {
        option(QStringLiteral("system"),
               m_localizer.translate(QStringLiteral("settings.audio.locale.system"))),
        option(QStringLiteral("tr"),
               m_localizer.translate(QStringLiteral("settings.audio.locale.tr"))),
        option(QStringLiteral("en"),
               m_localizer.translate(QStringLiteral("settings.audio.locale.en"))),
    };
}

QString I18n::translate(const QString& key, const QVariantMap& parameters) const {
    return m_localizer.translate(key, parameters);
}

// Emits nothing itself; preferenceChanged follows when the settings store reports the change.
void I18n::setPreference(const QString& preference) {
    m_localizer.settings().setLocalePreference(preference);
}

QString I18n::formatDate(const QString& value) const {
    return m_localizer.formatDate(value);
}

QString I18n::formatTime(const QString& value) const {
    return m_localizer.formatTime(value);
}

QString I18n::formatDateTime(const QString& value) const {
    return m_localizer.formatDateTime(value);
}

QString I18n::formatNumber(double number) const {
    return m_localizer.formatNumber(number);
}

QString I18n::formatRelativeTime(const QString& value) const {
    return m_localizer.formatRelativeTime(value);
}

} // namespace parlevo::core
