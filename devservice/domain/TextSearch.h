#pragma once

#include <QString>
#include <QStringList>

namespace devservice {

// Message search: texts are matched case-insensitively, word by word, as
// substrings. Both the stored copy of a message and the query go through
// the same folding.
inline constexpr qsizetype minSearchQuery = 3;
inline constexpr qsizetype maxSearchQuery = 200;
inline constexpr int maxSearchWords = 8;

// Case-folded, composed text; the Turkish capital I with a dot folds to a
// plain i so that it meets its lower-case spelling.
QString foldForSearch(const QString& text);
// The folded words of a query, at most maxSearchWords of them.
QStringList searchWords(const QString& query);
// A LIKE pattern (with '\\' as the escape) that finds `word` anywhere; the
// pattern characters of the word stand for themselves.
QString containsPattern(const QString& word);
// A short piece of the content around the first word found in it.
QString searchExcerpt(const QString& content, const QStringList& words);

} // namespace devservice
