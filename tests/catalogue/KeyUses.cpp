/*
 * Finds catalogue lookups by scanning source text rather than parsing the language. Regular
 * expressions locate the calls, and callArguments() splits the argument list where the key is not
 * the first argument or may be a whole expression. Each result carries the offset of its call.
 */
#include "KeyUses.h"

#include <QRegularExpression>

#include <algorithm>

namespace parlevo::catalogue::testing {
namespace {

// The arguments of the call whose opening parenthesis is at `open`, split at
// top-level commas; string and character literals may hold any punctuation.
QStringList callArguments(const QString& source, qsizetype open) {
    // For "(a, g(b, c))" this gives "a" and "g(b, c)"; an empty "()" gives one empty argument.
    QStringList arguments;
    QString current;
    int depth = 0;
    for (qsizetype i = open + 1; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype start = i;
            for (++i; i < source.size() && source[i] != c; ++i) {
                // Steps over the escaped character, so \" does not end the literal.
                i += source[i] == u'\\' ? 1 : 0;
            }
            // The min() keeps an unterminated literal within the source.
            current += QStringView(source).sliced(start, std::min(i + 1, source.size()) - start);
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if ((c == u')' || c == u']' || c == u'}') && depth > 0) {
            --depth;
        } else if (c == u')' || (c == u',' && depth == 0)) {
            arguments.append(current.trimmed());
            current.clear();
            if (c == u')') {
                return arguments;
            }
            continue;
        }
        current += c;
    }
    // The source ended before the closing parenthesis: the unfinished last argument is left out.
    return arguments;
}

} // namespace

QList<KeyUse> keysUsedIn(const QString& source, bool qml) {
    // The closing [,)] makes the literal the whole argument, so u"a." + code does not match.
    static const QRegularExpression translateCall(QString::fromLatin1(
        R"re(\btranslate\s*\(\s*(?:QStringLiteral\s*\(\s*"([^"\\\n]*)"\s*\)|u"([^"\\\n]*)"(?:_s)?)\s*[,)])re"));
    static const QRegularExpression qmlCall(QString::fromLatin1(
        R"re(\bI18n\s*\.\s*t\s*\(\s*(?:"([^"\\\n]*)"|'([^'\\\n]*)')\s*[,)])re"));
    static const QRegularExpression errorCall(QString::fromLatin1(R"re(\bgetErrorMessage\s*\()re"));
    static const QRegularExpression literalKey(QString::fromLatin1(
        R"re(^(?:QStringLiteral\s*\(\s*"([^"\\]*)"\s*\)|u"([^"\\]*)"(?:_s)?)$)re"));

    QList<KeyUse> uses;
    const auto take = [&](const QRegularExpressionMatch& match, qsizetype offset) {
        // Only one alternative of a pattern can match, so at most one of the two groups holds the
        // key.
        const QString key = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        if (!key.isEmpty()) {
            uses.append({key, offset});
        }
    };
    for (auto it = (qml ? qmlCall : translateCall).globalMatch(source); it.hasNext();) {
        const auto match = it.next();
        take(match, match.capturedStart());
    }
    if (!qml) {
        // Appended after all translate() uses, so the list as a whole is not sorted by offset.
        for (auto it = errorCall.globalMatch(source); it.hasNext();) {
            const auto match = it.next();
            // The match ends with the opening parenthesis, hence the minus one.
            const QStringList arguments = callArguments(source, match.capturedEnd() - 1);
            if (arguments.size() >= 2) {
                take(literalKey.match(arguments[1]), match.capturedStart());
            }
        }
    }
    return uses;
}

QList<KeyUse> keyExpressionsIn(const QString& qmlSource) {
    static const QRegularExpression qmlCall(QString::fromLatin1(R"re(\bI18n\s*\.\s*t\s*\()re"));
    // No inner quotes are allowed, so "a" + "b" counts as an expression.
    static const QRegularExpression literal(QString::fromLatin1(R"re(^(?:"[^"]*"|'[^']*')$)re"));
    QList<KeyUse> uses;
    for (auto it = qmlCall.globalMatch(qmlSource); it.hasNext();) {
        const auto match = it.next();
        const QStringList arguments = callArguments(qmlSource, match.capturedEnd() - 1);
        if (!arguments.isEmpty() && !literal.match(arguments.first()).hasMatch()) {
            uses.append({arguments.first().simplified(), match.capturedStart()});
        }
    }
    return uses;
}

} // namespace parlevo::catalogue::testing
