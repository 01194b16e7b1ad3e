/*
 * Turns a link preview record, or just a draft's address, into the strings a card shows, with
 * fallbacks for missing parts. linkPreviewCard() holds the rules; messagePreviewCard() parses a
 * message's map, goes through the same rules without a draft or loading state, and returns the
 * result as a map.
 */
#include "client/chat/linkpreview/LinkPreviewCard.h"

#include <QJsonObject>
#include <QUrl>

namespace parlevo::chat {

namespace {

// Makes a missing text and one of spaces alike empty, so the fallbacks below need a single test.
QString trimmed(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

// The address's host without a leading "www" label.
QString hostOf(const QString& url) {
    QString host = QUrl(url).host();
    // The dot is part of the test, so a host that starts with "www2." stays whole.
    if (host.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        host.remove(0, 4);
    return host;
}

} // namespace

std::optional<LinkPreviewCard> linkPreviewCard(const std::optional<core::LinkPreview>& preview,
                                               const QString& draftUrl, bool loading) {
    const QString url = preview && !preview->url.isEmpty() ? preview->url : draftUrl;
    if (url.isEmpty() && !loading)
        return std::nullopt;
    LinkPreviewCard card;
    card.url = url;
    // The site line falls from the site's name to the host, then to a fixed text, so it is not
    // empty when the title borrows it below.
    card.siteLine = preview ? trimmed(preview->siteName) : QString();
    if (card.siteLine.isEmpty())
        card.siteLine = hostOf(url);
    if (card.siteLine.isEmpty())
        card.siteLine = QStringLiteral("Harici bağlantı");
    // While loading, the fixed texts replace any title and description of the preview, and the
    // image stays empty.
    if (loading) {
        card.title = QStringLiteral("Bağlantı önizlemesi hazırlanıyor");
        card.description = QStringLiteral("Sayfa bilgileri yükleniyor...");
        return card;
    }
    card.title = preview ? trimmed(preview->title) : QString();
    if (card.title.isEmpty())
        card.title = card.siteLine;
    card.description = preview ? trimmed(preview->description) : QString();
    card.imageUrl = preview ? preview->imageUrl.value_or(QString()) : QString();
    return card;
}

QVariantMap messagePreviewCard(const QVariantMap& preview) {
    const std::optional<core::LinkPreview> record =
        core::LinkPreview::fromJson(QJsonObject::fromVariantMap(preview));
    // With no draft address and no loading, a record without an address yields no card, and so an
    // empty map.
    const std::optional<LinkPreviewCard> card =
        record ? linkPreviewCard(record, QString(), false) : std::nullopt;
    if (!card)
        return {};
    return {{QStringLiteral("url"), card->url},
            {QStringLiteral("siteLine"), card->siteLine},
            {QStringLiteral("title"), card->title},
            {QStringLiteral("description"), card->description},
            {QStringLiteral("imageUrl"), card->imageUrl}};
}

QString hidePreviewLabel() {
    return QStringLiteral("Bağlantı önizlemesini gizle");
}

} // namespace parlevo::chat
