#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

namespace parlevo::core {

class Localizer;

// The locale view that QML binds to, registered as the singleton `I18n`.
// `t` is a property holding the lookup function, so that every binding
// written as I18n.t("key", ...) depends on it and is re-evaluated the moment
// the language changes.
class I18n : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(QString localeTag READ localeTag NOTIFY localeChanged)
    Q_PROPERTY(QString preference READ preference NOTIFY preferenceChanged)
    Q_PROPERTY(QJSValue t READ t NOTIFY localeChanged)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY localeChanged)

public:
    explicit I18n(Localizer& localizer, QObject* parent = nullptr);

    // Makes this instance the `I18n` singleton of the Parlevo.Core module.
    void registerForQml();

    QString locale() const;
    QString localeTag() const;
    QString preference() const;
    QJSValue t();
    // The language control's entries, in order: value and label.
    QVariantList languageOptions() const;

    Q_INVOKABLE QString translate(const QString& key, const QVariantMap& parameters = {}) const;
    Q_INVOKABLE void setPreference(const QString& preference);
    Q_INVOKABLE QString formatDate(const QString& value) const;
    Q_INVOKABLE QString formatTime(const QString& value) const;
    Q_INVOKABLE QString formatDateTime(const QString& value) const;
    Q_INVOKABLE QString formatNumber(double number) const;
    Q_INVOKABLE QString formatRelativeTime(const QString& value) const;

signals:
    void localeChanged();
    void preferenceChanged();

private:
    Localizer& m_localizer;
    QJSValue m_function;
};

} // namespace parlevo::core
