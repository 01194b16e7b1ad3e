/*
 * Decides the interface language and produces messages, error texts and formatted values in it.
 * The language is worked out from the stored preference and a cached system tag;
 * refreshSystemLanguage() renews the tag, and checkLocale() compares the result with the last one
 * announced and signals only a real difference. Messages go through the catalogue and template
 * filling, while dates, numbers, comparison and lower-casing go to the formatter.
 */
#include "client/core/i18n/Localizer.h"

#include "assets/i18n/MessageTemplate.h"
#include "client/core/api/ApiError.h"
#include "client/core/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <unicode/reldatefmt.h>

namespace parlevo::core {
namespace {

// Exact halves go towards positive infinity (-0.5 -> 0, 0.5 -> 1).
double roundHalfUp(double value) {
    // std::round would take halves away from zero instead, -0.5 to -1.
    return std::floor(value + 0.5);
}

} // namespace

// Member order matters: the tag is read through m_systemLanguage, and m_lastLocale then comes from
// currentLocale(), which needs the settings and the tag. An empty systemLanguage or clock is
// replaced by the real system source.
Localizer::Localizer(MessageCatalogue catalogue, SettingsStore& settings,
                     SystemLanguage systemLanguage, Clock clock, QObject* parent)
    : QObject(parent)
    , m_catalogue(std::move(catalogue))
    , m_settings(settings)
    , m_systemLanguage(systemLanguage ? std::move(systemLanguage) : SystemLanguage(&osLanguage))
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
    , m_systemTag(m_systemLanguage())
    , m_lastLocale(currentLocale()) {
    connect(&m_settings, &SettingsStore::localePreferenceChanged, this, &Localizer::checkLocale);
    // A filter on the application object sees the events of other objects too, so eventFilter()
    // checks the receiver.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

std::optional<QString> Localizer::osLanguage() {
    // The system lists its languages by preference, so the first one counts; an empty list becomes
    // no tag, which resolves to Turkish under `system`.
    const QStringList languages = QLocale::system().uiLanguages();
    if (languages.isEmpty())
        return std::nullopt;
    return languages.first();
}

UiLocale Localizer::currentLocale() const {
    return resolveLocale(m_settings.localePreference(), m_systemTag);
}

void Localizer::refreshSystemLanguage() {
    m_systemTag = m_systemLanguage();
    checkLocale();
}

void Localizer::checkLocale() {
    const UiLocale locale = currentLocale();
    if (locale == m_lastLocale)
        return;
    // Stored before the signal, so a slot that leads back here finds no difference and does not
    // signal again.
    m_lastLocale = locale;
    emit localeChanged();
}

bool Localizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
        refreshSystemLanguage();
    // The event is only observed; the base call lets it go on to its receiver.
    return QObject::eventFilter(watched, event);
}

QString Localizer::translate(const QString& key, const QVariantMap& parameters) const {
    return translate(key, parameters, currentLocale());
}

QString Localizer::translate(const QString& key, const QVariantMap& parameters,
                             UiLocale locale) const {
    const std::optional<QString> text = m_catalogue.lookup(locale, key);
    // The key itself stands in for a missing text, and getErrorMessage() relies on this to notice
    // an unknown error code.
    if (!text)
        return key;
    return catalogue::fillTemplate(*text, parameters);
}

QString Localizer::getErrorMessage(const ApiError& error, const QString& fallbackKey,
                                   const QVariantMap& parameters) const {
    if (error.body && !error.body->code.isEmpty()) {
        const QString key = QStringLiteral("errors.api.") + error.body->code;
        QVariantMap metadata;
        // Numbers stay numbers for the template; JSON kinds other than strings, such as booleans
        // or null, become empty strings because QJsonValue::toString() does not convert them.
        for (auto it = error.body->metadata.begin(); it != error.body->metadata.end(); ++it)
            metadata.insert(it.key(), it.value().isDouble() ? QVariant(it.value().toDouble())
                                                            : QVariant(it.value().toString()));
        // This text is filled from the error's metadata; `parameters` serve only the fallback
        // text.
        const QString text = translate(key, metadata);
        if (text != key)
            return text;
    }
    if (error.isNetworkError)
        return translate(QStringLiteral("errors.common.network"));
    return translate(fallbackKey, parameters);
}

QString Localizer::getErrorMessage(const ApiError& error) const {
    return getErrorMessage(error, QStringLiteral("errors.common.unexpected"));
}

QString Localizer::getErrorMessage(std::exception_ptr failure, const QString& fallbackKey,
                                   const QVariantMap& parameters) const {
    try {
        // Rethrowing reveals the type held in the pointer. A null pointer must not be rethrown and
        // gets the fallback, as does a failure that is not an ApiError.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        return getErrorMessage(error, fallbackKey, parameters);
    } catch (...) {
    }
    return translate(fallbackKey, parameters);
}

QString Localizer::formatDate(const QString& value, std::optional<UiLocale> locale) {
    const std::optional<QDateTime> parsed = parseDateValue(value);
    return parsed ? formatDate(*parsed, DateOptions::date(), locale) : value;
}

QString Localizer::formatDate(const QDateTime& value, const DateOptions& options,
                              std::optional<UiLocale> locale) {
    return m_formatter.formatDate(locale.value_or(currentLocale()), value, options);
}

QString Localizer::formatTime(const QString& value, std::optional<UiLocale> locale) {
    const std::optional<QDateTime> parsed = parseDateValue(value);
    return parsed ? formatDate(*parsed, DateOptions::time(), locale) : value;
}

QString Localizer::formatDateTime(const QString& value, std::optional<UiLocale> locale) {
    const std::optional<QDateTime> parsed = parseDateValue(value);
    return parsed ? m_formatter.formatDateTime(locale.value_or(currentLocale()), *parsed) : value;
}

QString Localizer::formatNumber(double number, const NumberOptions& options,
                                std::optional<UiLocale> locale) {
    return m_formatter.formatNumber(locale.value_or(currentLocale()), number, options);
}

QString Localizer::formatRelativeTime(const QString& value, std::optional<UiLocale> locale) {
    const std::optional<QDateTime> parsed = parseDateValue(value);
    // Unlike the date formats above, text that does not parse gives the just-now message, not the
    // input.
    if (!parsed)
        return translate(QStringLiteral("notifications.time.justNow"), {},
                         locale.value_or(currentLocale()));
    return formatRelativeTime(*parsed, locale);
}

QString Localizer::formatRelativeTime(const QDateTime& value, std::optional<UiLocale> locale) {
    const UiLocale active = locale.value_or(currentLocale());
    // Positive for a future time and negative for a past one; the sign is kept through to the
    // formatter.
    const double difference = double(m_clock().msecsTo(value));
    // Larger units are rounded from the already rounded smaller one: 89.5 minutes ahead becomes 90
    // minutes, then 2 hours. Halves go up, so 59.5 minutes ahead becomes 60 and reads as 1 hour,
    // while 59.5 minutes ago stays at -59 minutes.
    const double minutes = roundHalfUp(difference / 60000.0);
    if (std::abs(minutes) < 1)
        return translate(QStringLiteral("notifications.time.justNow"), {}, active);
    if (std::abs(minutes) < 60)
        return m_formatter.formatRelative(active, minutes, UDAT_REL_UNIT_MINUTE);
    const double hours = roundHalfUp(minutes / 60.0);
    if (std::abs(hours) < 24)
        return m_formatter.formatRelative(active, hours, UDAT_REL_UNIT_HOUR);
    const double days = roundHalfUp(hours / 24.0);
    // Past six days a short date takes over: 156 hours ahead is 6.5 days and rounds to 7, so it
    // gets the date, but 156 hours ago rounds to -6 and stays relative.
    if (std::abs(days) < 7)
        return m_formatter.formatRelative(active, days, UDAT_REL_UNIT_DAY);
    return formatDate(value, DateOptions::shortDate(), active);
}

int Localizer::compareText(const QString& a, const QString& b, std::optional<UiLocale> locale) {
    return m_formatter.compareText(locale.value_or(currentLocale()), a, b);
}

QString Localizer::lowerCaseText(const QString& text, std::optional<UiLocale> locale) {
    return m_formatter.lowerCaseText(locale.value_or(currentLocale()), text);
}

} // namespace parlevo::core
