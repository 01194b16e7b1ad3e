/*
 * Pure functions that turn counts and names into short display strings; none keeps state, so they
 * can be called in any order.
 */
#include "client/ui/DisplayText.h"

#include <QTextBoundaryFinder>

namespace parlevo::ui {

namespace {
constexpr int kBadgeCap = 99;
} // namespace

QString badgeText(int count) {
    if (count <= 0)
        return {};
    return count > kBadgeCap ? QString::number(kBadgeCap) + u'+' : QString::number(count);
}

QString initialOf(const QString& name, const QLocale& language) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    // toNextBoundary() gives -1 when it finds no boundary; the whole trimmed name is used then.
    return language.toUpper(trimmed.left(end > 0 ? end : trimmed.size()));
}

QString leftWhole(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    if (limit <= 0)
        return {};
    // With limit 3 and an emoji in the third and fourth units, the third is a high surrogate, so
    // two units are kept.
    return text.left(text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit);
}

QString channelLabel(const QString& name, bool isVoice) {
    return isVoice ? name : QStringLiteral("# ") + name;
}

} // namespace parlevo::ui
