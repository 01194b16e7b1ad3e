#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTranslator;

namespace parlevo::core {

class Localizer;

// Qt's own texts (the edit menu of a text input) in the interface language,
// as a browser shows its own menus: the platform's translation of Qt, loaded
// again whenever the language changes. Without it Qt speaks English.
class PlatformTranslations : public QObject {
    Q_OBJECT

public:
    explicit PlatformTranslations(Localizer& localizer, QString directory = {},
                                  QObject* parent = nullptr);
    ~PlatformTranslations() override;

    // Whether Qt's texts for the current language were found.
    bool isLoaded() const { return m_translator != nullptr; }

private:
    void load();

    Localizer& m_localizer;
    QString m_directory;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace parlevo::core
