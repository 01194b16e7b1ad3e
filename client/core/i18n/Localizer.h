#pragma once

#include "client/core/i18n/LocaleFormatter.h"
#include "client/core/i18n/MessageCatalogue.h"
#include "client/core/i18n/UiLocale.h"

#include <QDateTime>
#include <QObject>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <optional>

namespace parlevo::core {

class ApiError;
class SettingsStore;

// Texts, failures and formats in the interface language. The language is
// resolved at each call from the preference and the system language, and
// localeChanged() tells views to redraw when either changes.
class Localizer : public QObject {
    Q_OBJECT

public:
    using SystemLanguage = std::function<std::optional<QString>()>;
    using Clock = std::function<QDateTime()>;

    Localizer(MessageCatalogue catalogue, SettingsStore& settings,
              SystemLanguage systemLanguage = {}, Clock clock = {}, QObject* parent = nullptr);

    static std::optional<QString> osLanguage();

    UiLocale currentLocale() const;
    SettingsStore& settings() const { return m_settings; }

    QString translate(const QString& key, const QVariantMap& parameters = {}) const;
    // The same in a given language (the key first, as in every lookup).
    QString translate(const QString& key, const QVariantMap& parameters, UiLocale locale) const;

    // errors.api.<code> when the catalogue knows it, else the network text
    // for a request without response, else the caller's fallback. The
    // service's own message is never shown.
    QString getErrorMessage(const ApiError& error, const QString& fallbackKey,
                            const QVariantMap& parameters = {}) const;
    // With the general fallback, errors.common.unexpected.
    QString getErrorMessage(const ApiError& error) const;
    QString getErrorMessage(std::exception_ptr failure, const QString& fallbackKey,
                            const QVariantMap& parameters = {}) const;

    // Texts that do not parse are returned unchanged.
    QString formatDate(const QString& value, std::optional<UiLocale> locale = {});
    QString formatDate(const QDateTime& value, const DateOptions& options = DateOptions::date(),
                       std::optional<UiLocale> locale = {});
    QString formatTime(const QString& value, std::optional<UiLocale> locale = {});
    QString formatDateTime(const QString& value, std::optional<UiLocale> locale = {});
    QString formatNumber(double number, const NumberOptions& options = {},
                         std::optional<UiLocale> locale = {});
    QString formatRelativeTime(const QString& value, std::optional<UiLocale> locale = {});
    QString formatRelativeTime(const QDateTime& value, std::optional<UiLocale> locale = {});
    int compareText(const QString& a, const QString& b, std::optional<UiLocale> locale = {});
    QString lowerCaseText(const QString& text, std::optional<UiLocale> locale = {});

    // Re-reads the system language (the host calls it too when the desktop
    // reports a change).
    void refreshSystemLanguage();

signals:
    void localeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkLocale();

    MessageCatalogue m_catalogue;
    SettingsStore& m_settings;
    SystemLanguage m_systemLanguage;
    Clock m_clock;
    LocaleFormatter m_formatter;
    std::optional<QString> m_systemTag;
    UiLocale m_lastLocale;
};

} // namespace parlevo::core
