/*
 * Turns the legal catalogue's JSON into typed documents. Each entry is parsed on its own, so a
 * malformed one is dropped without losing the rest, and the list is then narrowed to what
 * registration requires.
 */
#include "client/core/LegalDocument.h"

#include "client/core/records/RecordFields.h"

#include <QJsonArray>
#include <QJsonObject>

namespace parlevo::core {

std::optional<LegalDocument> LegalDocument::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    LegalDocument document;
    document.slug = object.value(u"slug").toString();
    document.version = object.value(u"version").toString();
    // Both are checked before the rest is read; a missing or non-text value reads as empty and
    // rejects the record, while the later text fields may stay empty.
    if (document.slug.isEmpty() || document.version.isEmpty())
        return std::nullopt;
    document.title = object.value(u"title").toString();
    document.summary = object.value(u"summary").toString();
    document.eyebrow = object.value(u"eyebrow").toString();
    document.updatedAt = object.value(u"updatedAt").toString();
    // A missing or non-boolean flag counts as false, which keeps the document out of
    // requiredLegalDocuments.
    document.requiredForRegistration = object.value(u"requiredForRegistration").toBool(false);
    const QJsonArray sections = object.value(u"sections").toArray();
    for (const QJsonValue& item : sections) {
        const QJsonObject section = item.toObject();
        // The values follow the member order of Section: title, paragraphs, bullets.
        document.sections.append({section.value(u"title").toString(),
                                  textList(section.value(u"paragraphs")),
                                  textList(section.value(u"bullets"))});
    }
    return document;
}

QList<LegalDocument> requiredLegalDocuments(const QJsonValue& catalog) {
    QList<LegalDocument> documents;
    const QJsonArray items = catalog.toObject().value(u"documents").toArray();
    for (const QJsonValue& item : items) {
        std::optional<LegalDocument> document = LegalDocument::fromJson(item);
        if (document && document->requiredForRegistration)
            documents.append(std::move(*document));
    }
    return documents;
}

} // namespace parlevo::core
