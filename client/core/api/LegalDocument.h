#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::core {

// One document of the legal catalogue that registration must accept.
struct LegalDocument {
    struct Section {
        QString title;
        QStringList paragraphs;
        QStringList bullets;
    };

    QString slug;
    QString version;
    QString title;
    QString summary;
    QString eyebrow;
    QString updatedAt;
    bool requiredForRegistration = false;
    QList<Section> sections;

    // None unless the record has a non-empty slug and version.
    static std::optional<LegalDocument> fromJson(const QJsonValue& value);
};

// GET /legal/catalog.
struct LegalCatalog {
    // Malformed entries are skipped.
    QList<LegalDocument> documents;

    // None unless `documents` is a list.
    static std::optional<LegalCatalog> fromJson(const QJsonValue& value);
    // The documents that registration requires, in order.
    QList<LegalDocument> requiredForRegistration() const;
};

} // namespace parlevo::core
