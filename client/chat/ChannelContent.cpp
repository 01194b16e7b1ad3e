/*
 * Decides what the centre of a server workspace shows, and supplies its focus line and the text
 * name of each choice. The functions keep no state; the result depends on the input alone.
 */
#include "client/chat/ChannelContent.h"

namespace parlevo::chat {

ChannelContent chooseChannelContent(const ChannelContentInput& input) {
    // A watched share whose voice channel is not known falls through to the checks below.
    if (input.watchingScreenShare && input.voiceChannelKnown)
        return ChannelContent::ScreenShare;
    if (input.activeChannel && input.activeChannel->type == ChannelType::Voice)
        return ChannelContent::VoiceRoom;
    // The text channel is a fallback for a null activeChannel only; an active channel that is
    // neither voice nor text ends in Waiting.
    const Channel* shown = input.activeChannel ? input.activeChannel : input.activeTextChannel;
    if (shown && shown->isText())
        return ChannelContent::Chat;
    return ChannelContent::Waiting;
}

std::optional<QString> serverFocusLine(const QList<Channel>& channels) {
    for (const Channel& channel : channels) {
        // A topic of blanks counts as none, so the search goes on to the next text channel.
        if (channel.isText() && channel.topic && !channel.topic->trimmed().isEmpty())
            return channel.topic->trimmed();
    }
    return std::nullopt;
}

QString channelContentName(ChannelContent content) {
    switch (content) {
    case ChannelContent::ScreenShare:
        return QStringLiteral("screenShare");
    case ChannelContent::VoiceRoom:
        return QStringLiteral("voiceRoom");
    case ChannelContent::Chat:
        return QStringLiteral("chat");
    // Waiting shares the return after the switch, which also covers a value outside the enum.
    case ChannelContent::Waiting:
        break;
    }
    return QStringLiteral("waiting");
}

} // namespace parlevo::chat
