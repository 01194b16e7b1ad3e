#pragma once

#include <QString>
#include <QVariantMap>

namespace parlevo::chat {

// A catalogue key with the parameters it is translated with.
struct CatalogueText {
    QString key;
    QVariantMap parameters;
    bool operator==(const CatalogueText&) const = default;
};

// The home workspace's inbox heading and summary line, chosen by whether
// there are conversations at all.
CatalogueText inboxTitle(int conversationCount);
CatalogueText inboxSummary(int conversationCount, int activeVoiceCount);

} // namespace parlevo::chat
