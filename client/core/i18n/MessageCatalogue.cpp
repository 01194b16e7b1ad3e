/*
 * Loads the English and Turkish texts from embedded JSON and finds a text by language and key.
 * Loading problems do not stop the program: the dictionary concerned stays empty, and lookups then
 * use whatever the other steps of the fallback provide.
 */
#include "client/core/i18n/MessageCatalogue.h"

#include "assets/AssetTable.h"
#include "client/core/Logging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace parlevo::core {

MessageCatalogue::MessageCatalogue(Dictionary en, Dictionary tr)
    : m_en(std::move(en))
    , m_tr(std::move(tr)) {}

MessageCatalogue::Dictionary MessageCatalogue::parseDictionary(const QByteArray& json) {
    Dictionary dictionary;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcI18n) << "[app] A message catalogue could not be read";
        return dictionary;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            dictionary.insert(it.key(), it.value().toString());
    }
    return dictionary;
}

MessageCatalogue MessageCatalogue::fromAssets() {
    const auto read = [](QStringView path) {
        // A missing asset gives an empty dictionary without a warning; only bytes that fail to
        // parse are logged.
        const std::optional<QByteArray> bytes = assets::AssetTable::read(path);
        return bytes ? parseDictionary(*bytes) : Dictionary();
    };
    return MessageCatalogue(read(u"/i18n/en.json"), read(u"/i18n/tr.json"));
}

std::optional<QString> MessageCatalogue::lookup(UiLocale locale, const QString& key) const {
    const Dictionary& primary = dictionary(locale);
    // Presence decides, not content, so an empty English text counts as found and does not fall
    // back.
    if (const auto it = primary.constFind(key); it != primary.cend())
        return *it;
    // For Turkish this repeats the search just made and misses again; it matters only for English.
    if (const auto it = m_tr.constFind(key); it != m_tr.cend())
        return *it;
    return std::nullopt;
}

} // namespace parlevo::core
