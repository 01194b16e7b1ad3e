#pragma once

#include <QObject>

namespace parlevo::core {
class HubEventDispatcher;
} // namespace parlevo::core

namespace parlevo::chat {

class MessageStore;
class TimelineStore;

// Applies the hub's message events to the timelines: channel messages to the
// message store, conversation messages to the conversation timelines, and
// profile changes to the authors and reply excerpts in both.
class TimelineEventRouter : public QObject {
    Q_OBJECT

public:
    TimelineEventRouter(core::HubEventDispatcher& events, MessageStore& messages,
                        TimelineStore& conversations, QObject* parent = nullptr);
};

} // namespace parlevo::chat
