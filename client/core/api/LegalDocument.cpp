/*
 * Reads the legal catalogue from JSON and picks out the documents registration needs.
 * LegalCatalog::fromJson passes its list to recordsFromJson, which uses LegalDocument::fromJson
 * for the entries.
 */
#include "client/core/api/LegalDocument.h"

#include "client/core/records/RecordFields.h"

#include <QJsonArray>
#include <QJsonObject>

namespace parlevo::core {

std::optional<LegalDocument> LegalDocument::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    LegalDocument document;
    document.slug = object.value(u"slug").toString();
    document.version = object.value(u"version").toString();
    // Only these two fields are mandatory; the others fall back to empty values when absent or of
    // the wrong type.
    if (document.slug.isEmpty() || document.version.isEmpty())
        return std::nullopt;
    document.title = object.value(u"title").toString();
    document.summary = object.value(u"summary").toString();
    document.eyebrow = object.value(u"eyebrow").toString();
    document.updatedAt = object.value(u"updatedAt").toString();
    // A missing or non-boolean flag, such as the string "true", counts as not required.
    document.requiredForRegistration = object.value(u"requiredForRegistration").toBool(false);
    const QJsonArray sections = object.value(u"sections").toArray();
    for (const QJsonValue& item : sections) {
        const QJsonObject section = item.toObject();
        // A section that is not an object is still appended, with an empty title, so positions
        // match the source array.
        document.sections.append({section.value(u"title").toString(),
                                  textList(section.value(u"paragraphs")),
                                  textList(section.value(u"bullets"))});
    }
    return document;
}

std::optional<LegalCatalog> LegalCatalog::fromJson(const QJsonValue& value) {
    const QJsonValue documents = value.toObject().value(u"documents");
    // An empty list is valid and gives a catalogue without documents; a missing key gives none.
    if (!documents.isArray())
        return std::nullopt;
    return LegalCatalog{recordsFromJson<LegalDocument>(documents)};
}

QList<LegalDocument> LegalCatalog::requiredForRegistration() const {
    QList<LegalDocument> required;
    for (const LegalDocument& document : documents) {
        if (document.requiredForRegistration)
            required.append(document);
    }
    return required;
}

} // namespace parlevo::core
