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
// categories, text and voice channels, roles and a few hundred messages.
// Does nothing when the demo users already exist. Accounts registered later
// join both servers, so a new user sees a living workspace at once.
QList<DemoAccount> seedDemo(ServiceContext& context);

} // namespace devservice
