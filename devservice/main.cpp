/*
 * Turns the command line into service options and then takes one of two paths. With a user named
 * for a hand-off, it opens the service, prints one code and exits; otherwise it starts the
 * service, fills in the demo data asked for and stays in the event loop. Results go to standard
 * output and errors to standard error. The exit code is 2 for options that do not parse and 1 for
 * an unknown user or a service that cannot open or start.
 */
#include "devservice/auth/Sessions.h"
#include "devservice/core/DevService.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/seed/DemoSeed.h"
#include "devservice/seed/LargeSeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace devservice;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("parlevo-devservice"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString error;
    const auto options = parseServiceOptions(QCoreApplication::arguments(), &error);
    if (!options) {
        err << error << Qt::endl;
        return 2;
    }
    DevService service(*options);
    if (!options->issueHandoffFor.isEmpty()) {
        if (!service.open(&error)) {
            err << "parlevo-devservice: " << error << Qt::endl;
            return 1;
        }
        auto& ctx = service.context();
        const auto user = ctx.users.byIdentifier(options->issueHandoffFor);
        if (!user) {
            err << "parlevo-devservice: no such user" << Qt::endl;
            return 1;
        }
        // The commit comes before the print, so whoever acts on the code at once does not run
        // ahead of the transaction.
        Transaction tx(ctx.db);
        const QString code = issueHandoffCode(ctx, user->id);
        tx.commit();
        out << code << Qt::endl;
        return 0;
    }
    if (!service.start(&error)) {
        err << "parlevo-devservice: " << error << Qt::endl;
        return 1;
    }
    if (options->address != QHostAddress(QHostAddress::LocalHost))
        err << "warning: listening on " << options->address.toString()
            << ", reachable from other machines; this is a development service" << Qt::endl;
    if (options->seedDemo) {
        for (const auto& account : seedDemo(service.context()))
            out << "demo account: " << account.username << " / " << account.password << Qt::endl;
    }
    if (options->seedLarge) {
        QElapsedTimer seeding;
        seeding.start();
        for (const auto& account : seedLarge(service.context()))
            out << "demo account: " << account.username << " / " << account.password << Qt::endl;
        out << "large data set ready in " << seeding.elapsed() << " ms" << Qt::endl;
    }
    // Printed after any seeding, so a script waiting for this line finds the demo accounts in
    // place.
    out << "listening on " << service.origin().toString() << Qt::endl;
    return app.exec();
}
