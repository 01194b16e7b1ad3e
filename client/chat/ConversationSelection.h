#pragma once

#include "client/core/records/ConversationRecords.h"

#include <QList>
#include <QString>

namespace parlevo::chat {

// The conversation the friends workspace selects on its own: the selected
// one while it is still listed, else the most recently active one (last
// message, else last update, newest first), else none (empty).
QString defaultConversationId(const QList<core::ConversationSummary>& conversations,
                              const QString& selectedId);

} // namespace parlevo::chat
