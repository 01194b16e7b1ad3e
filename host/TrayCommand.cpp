#include "host/TrayCommand.h"

#include "host/CommandRouter.h"
#include "host/TrayMenu.h"

namespace parlevo::host {

namespace {

QCoro::Task<CommandOutcome> answered(CommandOutcome outcome) {
    co_return outcome;
}

} // namespace

void registerTrayCommand(CommandRouter& router, std::function<TrayMenu*()> menu) {
    router.add(QStringLiteral("sync_tray_menu_state"),
               {{QStringLiteral("isAuthenticated"), ArgumentType::Boolean},
                {QStringLiteral("presencePreference"), ArgumentType::String}},
               [menu = std::move(menu)](QJsonObject arguments) {
                   TrayMenu* tray = menu();
                   if (tray == nullptr) {
                       return answered(CommandOutcome::failure(kTrayMenuSyncFailed));
                   }
                   tray->sync(arguments[u"isAuthenticated"].toBool(),
                              arguments[u"presencePreference"].toString());
                   return answered(CommandOutcome::success());
               });
}

} // namespace parlevo::host
