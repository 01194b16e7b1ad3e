#pragma once

#include "devservice/seed/DemoSeed.h"

namespace devservice {

struct ServiceContext;

// How big the large workspace is. The largest server holds `channels`
// channels in `categories` categories (text and voice mixed) and most of
// the members; every other server has a small layout of its own.
struct LargeSeedSize {
    int servers = 20;
    int categories = 50;
    int channels = 500;
    // People in all, the demo account among them.
    int members = 5000;
    int messages = 100000;
};

// A workspace at scale, for trying the client against many servers,
// channels, members and messages: one demo account with a known password
// (owner of every other server, a moderator in the rest) in all servers.
// Written in one transaction. Does nothing when the demo account already
// exists. Accounts registered later join every one of its servers.
QList<DemoAccount> seedLarge(ServiceContext& context, const LargeSeedSize& size = {});

} // namespace devservice
