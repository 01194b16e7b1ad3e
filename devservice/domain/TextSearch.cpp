/*
 * Prepares text for substring search and cuts the excerpt shown with a hit. foldForSearch is the
 * common base: query words and the copy searched for an excerpt both pass through it, so plain
 * comparison is enough afterwards. The words from searchWords feed containsPattern and
 * searchExcerpt, which do not fold them again.
 */
#include "devservice/domain/TextSearch.h"

#include <QRegularExpression>

#include <algorithm>

namespace devservice {

namespace {

constexpr qsizetype excerptLength = 160;
constexpr qsizetype excerptLead = 40;

} // namespace

QString foldForSearch(const QString& text) {
    // Stored as a NOT NULL column: empty, never null.
    if (text.isEmpty())
        return QStringLiteral("");
    QString folded = text.normalized(QString::NormalizationForm_C);
    folded.replace(QChar(0x0130), QLatin1Char('i'));
    return folded.toCaseFolded();
}

QStringList searchWords(const QString& query) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList words = foldForSearch(query).split(space, Qt::SkipEmptyParts);
    words.removeDuplicates();
    // Duplicates are gone by now, so repeats do not use up the limit; words beyond it are dropped
    // without an error.
    if (words.size() > maxSearchWords)
        words = words.mid(0, maxSearchWords);
    return words;
}

QString containsPattern(const QString& word) {
    QString escaped = word;
    // The backslash goes first, or the ones added for % and _ would be doubled. The word 5%_a
    // becomes %5\%\_a%.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString searchExcerpt(const QString& content, const QStringList& words) {
    const QString text = content.simplified();
    if (text.size() <= excerptLength)
        return text;
    // Folding may change the length of a text; only when it does not do
    // positions in the folded copy point into the original.
    const QString folded = foldForSearch(text);
    qsizetype at = -1;
    if (folded.size() == text.size()) {
        for (const auto& word : words) {
            const qsizetype found = folded.indexOf(word);
            // Keeps the earliest hit in the text, whatever the order of the words.
            if (found >= 0 && (at < 0 || found < at))
                at = found;
        }
    }
    // With 500 characters and a hit at 300 the piece starts at 260; a hit at 490 is pulled back to
    // 340 so the piece stays full. No hit (-1) starts at 0.
    const qsizetype start = std::clamp<qsizetype>(
        at - excerptLead, 0, std::max<qsizetype>(0, text.size() - excerptLength));
    QString piece = text.mid(start, excerptLength).trimmed();
    if (start > 0)
        piece.prepend(QStringLiteral("…"));
    if (start + excerptLength < text.size())
        piece.append(QStringLiteral("…"));
    return piece;
}

} // namespace devservice
