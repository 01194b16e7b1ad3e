/*
 * Exposes the Localizer to QML as a thin layer that keeps no language state of its own. Reads,
 * translations and formats go straight to the Localizer or its SettingsStore, and changes reach
 * QML by relaying the signals of those two objects. The Localizer is held by reference and must
 * outlive the calls made here.
 */
#include "client/core/i18n/LocaleView.h"

#include "client/core/i18n/Localizer.h"
#include "client/core/settings/SettingsStore.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace parlevo::core {

LocaleView::LocaleView(Localizer& localizer, QObject* parent)
    : QObject(parent)
    , m_localizer(localizer) {
    // The C++ side owns this object, so the QML engine's garbage collector must not delete it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    connect(&m_localizer, &Localizer::localeChanged, this, &LocaleView::localeChanged);
    // Relayed apart from the locale because one can change without the other: going from `system`
    // to `tr` on a Turkish system changes the preference but not the locale.
    connect(&m_localizer.settings(), &SettingsStore::localePreferenceChanged, this,
            &LocaleView::preferenceChanged);
}

void LocaleView::registerForQml() {
    ui::QmlSingletonInstance<LocaleView>::set(this);
}

QString LocaleView::locale() const {
    return localeCode(m_localizer.currentLocale());
}

QString LocaleView::localeTag() const {
    // Qualified because the member of the same name hides the free function.
    return core::localeTag(m_localizer.currentLocale());
}

QString LocaleView::preference() const {
    return m_localizer.settings().localePreference();
}

// Labels are translated at the time of the call, which is why the property notifies on
// localeChanged.
QVariantList LocaleView::languageOptions() const {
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

QString LocaleView::translate(const QString& key, const QVariantMap& parameters) const {
    return m_localizer.translate(key, parameters);
}

void LocaleView::setPreference(const QString& preference) {
    m_localizer.settings().setLocalePreference(preference);
}

QString LocaleView::formatDate(const QString& value) const {
    return m_localizer.formatDate(value);
}

QString LocaleView::formatTime(const QString& value) const {
    return m_localizer.formatTime(value);
}

QString LocaleView::formatDateTime(const QString& value) const {
    return m_localizer.formatDateTime(value);
}

QString LocaleView::formatNumber(double number) const {
    return m_localizer.formatNumber(number);
}

QString LocaleView::formatRelativeTime(const QString& value) const {
    return m_localizer.formatRelativeTime(value);
}

} // namespace parlevo::core
