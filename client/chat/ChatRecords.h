#pragma once

#include "client/core/records/RecordFields.h"
#include "client/core/records/ServerRecords.h"

namespace parlevo::chat {

// The service's records that the chat layer keeps, under the names it uses.
using core::Channel;
using core::ChannelCategory;
using core::ChannelType;
using core::MemberDirectoryPage;
using core::PresenceStatus;
using core::recordsFromJson;
using core::Role;
using core::Server;
using core::ServerCommand;
using core::ServerMember;

} // namespace parlevo::chat
