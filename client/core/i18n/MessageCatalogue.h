#pragma once

#include "client/core/i18n/UiLocale.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace parlevo::core {

// The two dictionaries, key -> text. Lookup falls back from English to
// Turkish; a key in neither has no text.
class MessageCatalogue {
public:
    using Dictionary = QHash<QString, QString>;

    MessageCatalogue() = default;
    MessageCatalogue(Dictionary en, Dictionary tr);

    // The embedded /i18n/en.json and /i18n/tr.json.
    static MessageCatalogue fromAssets();
    // One flat JSON object per language; anything but string values is
    // skipped, and an unreadable document gives an empty dictionary.
    static Dictionary parseDictionary(const QByteArray& json);

    std::optional<QString> lookup(UiLocale locale, const QString& key) const;
    const Dictionary& dictionary(UiLocale locale) const {
        return locale == UiLocale::En ? m_en : m_tr;
    }

private:
    Dictionary m_en;
    Dictionary m_tr;
};

} // namespace parlevo::core
