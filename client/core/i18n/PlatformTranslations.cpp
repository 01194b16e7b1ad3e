/*
 * Keeps one Qt base translator installed that matches the interface language. The constructor
 * loads it once and then again on every localeChanged(), which the Localizer emits only when the
 * resolved language differs.
 */
#include "client/core/i18n/PlatformTranslations.h"

#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/UiLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace parlevo::core {

PlatformTranslations::PlatformTranslations(Localizer& localizer, QString directory, QObject* parent)
    : QObject(parent)
    , m_localizer(localizer)
    , m_directory(directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                      : std::move(directory)) {
    connect(&m_localizer, &Localizer::localeChanged, this, &PlatformTranslations::load);
    load();
}

PlatformTranslations::~PlatformTranslations() {
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void PlatformTranslations::load() {
    // The old translator goes first, so a failed load leaves Qt's built-in texts and not those of
    // the previous language.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_") + localeCode(m_localizer.currentLocale());
    // For Turkish the name is `qtbase_tr`. The translator is kept only after both steps succeed,
    // so isLoaded() stays false otherwise. Installing does not pass ownership to Qt.
    if (!translator->load(name, m_directory) ||
        !QCoreApplication::installTranslator(translator.get()))
        return;
    m_translator = std::move(translator);
}

} // namespace parlevo::core
