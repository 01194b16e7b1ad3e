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

// The documents of GET /legal/catalog that registration requires, in order;
// malformed entries are skipped.
QList<LegalDocument> requiredLegalDocuments(const QJsonValue& catalog);

} // namespace parlevo::core
