#pragma once

#include "client/ui/QmlSingletonInstance.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <qqmlintegration.h>

namespace parlevo::core {

class Localizer;

// The locale view behind QML's `I18n` singleton (the app module's qml/I18n.qml), which
// reads `locale` in every lookup so that each binding calling I18n.t(...)
// is evaluated again the moment the language changes.
class LocaleView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LocaleView)
    QML_SINGLETON
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(QString localeTag READ localeTag NOTIFY localeChanged)
    Q_PROPERTY(QString preference READ preference NOTIFY preferenceChanged)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY localeChanged)

public:
    explicit LocaleView(Localizer& localizer, QObject* parent = nullptr);

    // Makes this instance the one QML sees; before the first view loads.
    void registerForQml();
    static LocaleView* create(QQmlEngine* engine, QJSEngine* scriptEngine) {
        return ui::QmlSingletonInstance<LocaleView>::create(engine, scriptEngine);
    }

    QString locale() const;
    QString localeTag() const;
    QString preference() const;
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
};

} // namespace parlevo::core
