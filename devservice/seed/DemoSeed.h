#pragma once

#include <QList>
#include <QString>

namespace devservice {

struct ServiceContext;

struct DemoAccount {
    QString username;
    QString password;
};

// A small living workspace: users with known passwords, two servers with
// categories, text and voice channels, roles, a few hundred messages with
// some pins and reactions, an image and a file, and a bot with slash
// commands in the studio. Does nothing when the demo users already exist
// (but gives a workspace seeded before them the bot, the social data and
// the pins, reactions and files, each once).
// Accounts registered later join both servers, so a new user sees a living
// workspace at once.
QList<DemoAccount> seedDemo(ServiceContext& context);

} // namespace devservice
