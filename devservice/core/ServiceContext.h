#pragma once

#include "devservice/auth/Jwt.h"
#include "devservice/auth/PasswordHasher.h"
#include "devservice/db/Database.h"
#include "devservice/domain/AccessControl.h"
#include "devservice/domain/Presence.h"
#include "devservice/hub/HubEvent.h"
#include "devservice/storage/ObjectStorage.h"
#include "devservice/store/AuthTokenStore.h"
#include "devservice/store/ChannelStore.h"
#include "devservice/store/CommandStore.h"
#include "devservice/store/ConversationStore.h"
#include "devservice/store/EmojiStore.h"
#include "devservice/store/FriendStore.h"
#include "devservice/store/InviteStore.h"
#include "devservice/store/MessageStore.h"
#include "devservice/store/ModerationStore.h"
#include "devservice/store/NotificationStore.h"
#include "devservice/store/OverrideStore.h"
#include "devservice/store/ReadStateStore.h"
#include "devservice/store/RoleStore.h"
#include "devservice/store/ServerStore.h"
#include "devservice/store/UploadStore.h"
#include "devservice/store/UserStore.h"
#include "devservice/store/VoiceStateStore.h"

namespace devservice {

// The shared pieces that route groups work with: storage, access rules,
// tokens and the outgoing event queue. It holds no behaviour of its own.
struct ServiceContext {
    ServiceContext(const QString& databasePath, const QString& objectsPath, QByteArray secret,
                   int accessTokenSeconds, PasswordHasher::Strength strength);

    Database db;
    UserStore users;
    AuthTokenStore tokens;
    ServerStore servers;
    RoleStore roles;
    ChannelStore channels;
    OverrideStore overrides;
    MessageStore messages;
    FriendStore friends;
    ConversationStore conversations;
    MessageStore conversationMessages;
    NotificationStore notifications;
    CommandStore commands;
    ReadStateStore readStates;
    VoiceStateStore voice;
    UploadStore uploads;
    InviteStore invites;
    EmojiStore emojis;
    ModerationStore moderation;
    ObjectStorage storage;
    AccessControl access;
    Presence presence;
    EventQueue events;
    Jwt jwt;
    PasswordHasher hasher;
    // Servers that every newly registered account joins (the demo workspace).
    QStringList welcomeServerIds;
    // Where clients reach the service ("http://127.0.0.1:5080"), known once
    // it listens; upload forms and file addresses point here.
    QString origin;
};

} // namespace devservice
