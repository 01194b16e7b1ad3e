#pragma once

#include "client/chat/ChatRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace parlevo::chat {

// What the centre of a server workspace shows, first match wins.
enum class ChannelContent { ScreenShare, VoiceRoom, Chat, Waiting };

struct ChannelContentInput {
    bool watchingScreenShare = false;
    bool voiceChannelKnown = false;
    const Channel* activeChannel = nullptr;
    const Channel* activeTextChannel = nullptr;
};

ChannelContent chooseChannelContent(const ChannelContentInput& input);

// The chat view's focus line: the topic of the first text channel that has
// one, or none (the caller then shows the default line).
std::optional<QString> serverFocusLine(const QList<Channel>& channels);

QString channelContentName(ChannelContent content);

} // namespace parlevo::chat
