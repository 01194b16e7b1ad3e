/*
 * Tests CommandRouter's gatekeeping: which arguments, command names and facility operations it
 * lets through. A single "upload" command, registered once with typed parameters, counts its runs,
 * so a test can show that a refused call never reached the handler. Data rows feed invoke() one
 * broken argument at a time and compare the kind and the full text of the failure. Facility
 * permissions are asked through authorizeFacility(), which answers with a failure or with nothing,
 * and bytesFromJson is checked on its own.
 */
#include "host/CommandRouter.h"

#include <QJsonArray>
#include <QTest>
#include <qcorotask.h>

using namespace parlevo::host;

namespace {

// A key given twice keeps its last value, because insert replaces.
QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> items) {
    QJsonObject o;
    for (const auto& [k, v] : items) {
        o.insert(k, v);
    }
    return o;
}

} // namespace

class TestRouter : public QObject {
    Q_OBJECT

    CommandRouter router;
    // Number of times the handler ran. The router is shared by the tests, so those that read the
    // count set it to zero first.
    int handled = 0;

private slots:
    void initTestCase() {
        // One parameter for each of four argument types, so a single command is enough for the
        // type checks.
        router.add("upload",
                   {{"url", ArgumentType::String},
                    {"fields", ArgumentType::StringMap},
                    {"fileBytes", ArgumentType::ByteArray},
                    {"flag", ArgumentType::Boolean}},
                   [this](QJsonObject args) -> QCoro::Task<CommandOutcome> {
                       ++handled;
                       co_return CommandOutcome::success(args.value("url"));
                   });
    }

    void refusesBadArgumentsBeforeTheHandler_data() {
        QTest::addColumn<QJsonValue>("args");
        // Holds the failure kind as a number; -1 stands for success.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // The valid call from which the rows are derived. Its bytes include both ends of the
        // range, 0 and 255, so the "all good" row proves that the limits themselves are accepted.
        const QJsonObject good = obj({{"url", "https://x"},
                                      {"fields", QJsonObject{{"key", "v"}}},
                                      {"fileBytes", QJsonArray{0, 127, 255}},
                                      {"flag", true}});
        const int invalid = int(CommandFailure::Kind::InvalidArguments);
        // Both helpers change a copy, so each row differs from the valid call in one argument and
        // the message can be traced to it.
        auto without = [&](const QString& key) {
            QJsonObject o = good;
            o.remove(key);
            return QJsonValue(o);
        };
        auto with = [&](const QString& key, const QJsonValue& v) {
            QJsonObject o = good;
            o.insert(key, v);
            return QJsonValue(o);
        };
        QTest::newRow("missing url") << without("url") << invalid
                                     << "invalid args `url` for command `upload`: command upload "
                                        "missing required key url";
        QTest::newRow("url is a number") << with("url", 3) << invalid
                                         << "invalid args `url` for command `upload`: expected a "
                                            "string, got number";
        // The key is present, so null is reported as a wrong type and not as a missing key.
        QTest::newRow("url is null") << with("url", QJsonValue::Null) << invalid
                                     << "invalid args `url` for command `upload`: expected a "
                                        "string, got null";
        // The check looks inside the object, yet the message names the type of the whole argument,
        // hence "got object" although an object was expected.
        QTest::newRow("field value not text")
            << with("fields", QJsonObject{{"key", 1}}) << invalid
            << "invalid args `fields` for command `upload`: expected an object of strings, got "
               "object";
        // One above the largest byte; the element is refused rather than cut down to eight bits.
        QTest::newRow("byte above 255")
            << with("fileBytes", QJsonArray{1, 256}) << invalid
            << "invalid args `fileBytes` for command `upload`: expected an array of bytes (0 to "
               "255), got array";
        QTest::newRow("fractional byte") << with("fileBytes", QJsonArray{1.5}) << invalid
                                         << "invalid args `fileBytes` for command `upload`: "
                                            "expected an array of bytes (0 to 255), got array";
        QTest::newRow("negative byte") << with("fileBytes", QJsonArray{-1}) << invalid
                                       << "invalid args `fileBytes` for command `upload`: "
                                          "expected an array of bytes (0 to 255), got array";
        QTest::newRow("flag as text") << with("flag", "true") << invalid
                                      << "invalid args `flag` for command `upload`: expected a "
                                         "boolean, got string";
        // With no object there is no key to blame, so the message uses the name `args` for the
        // arguments as a whole.
        QTest::newRow("arguments not an object") << QJsonValue(QJsonArray{}) << invalid
                                                 << "invalid args `args` for command `upload`: "
                                                    "expected an object, got array";
        QTest::newRow("all good") << QJsonValue(good) << -1 << "";
    }
    void refusesBadArgumentsBeforeTheHandler() {
        QFETCH(QJsonValue, args);
        QFETCH(int, kind);
        QFETCH(QString, message);
        handled = 0;
        const CommandOutcome outcome = QCoro::waitFor(router.invoke("upload", args));
        if (kind < 0) {
            QVERIFY(outcome.ok());
            QCOMPARE(outcome.value().toString(), "https://x");
            QCOMPARE(handled, 1);
            return;
        }
        QVERIFY(!outcome.ok());
        QCOMPARE(int(outcome.failure()->kind), kind);
        QCOMPARE(outcome.message(), message);
        // The count is what shows that checking happens before the handler; the failure alone
        // could also come from a handler that had already run.
        QCOMPARE(handled, 0);
    }

    void unknownCommandsReachNoHandler() {
        handled = 0;
        // Names are compared with regard to case, so the registered "upload" does not match. The
        // empty arguments go unmentioned: the name is looked up first.
        const auto outcome = QCoro::waitFor(router.invoke("UPLOAD", QJsonObject{}));
        QCOMPARE(int(outcome.failure()->kind), int(CommandFailure::Kind::NotFound));
        QCOMPARE(outcome.message(), "command UPLOAD not found");
        QCOMPARE(handled, 0);
    }

    void bytesAreDecoded() {
        // The literal is split because "A" is a hex digit and would join the \x00 escape. The
        // length 3 keeps the zero byte from ending the string.
        QCOMPARE(bytesFromJson(QJsonArray{0, 65, 255}), QByteArray("\x00"
                                                                   "A\xff",
                                                                   3));
    }

    void grantsOnlyThePermissionSet_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("drag") << "window:start-dragging" << true;
        QTest::newRow("minimise") << "window:minimize" << true;
        QTest::newRow("visibility getter") << "window:is-visible" << true;
        QTest::newRow("notifications, any") << "notification:notify" << true;
        QTest::newRow("tray, any") << "tray:set-icon" << true;
        QTest::newRow("shortcut register") << "global-shortcut:register" << true;
        QTest::newRow("autostart") << "autostart:is-enabled" << true;
        QTest::newRow("launch urls") << "deep-link:get-current" << true;
        // Other window operations are granted above, so the decision depends on the full name and
        // not on the facility alone. The same holds for global-shortcut, where register passes and
        // unregister-all does not.
        QTest::newRow("fullscreen") << "window:set-fullscreen" << false;
        QTest::newRow("resize") << "window:set-size" << false;
        QTest::newRow("new window") << "window:create" << false;
        QTest::newRow("unregister all shortcuts") << "global-shortcut:unregister-all" << false;
        QTest::newRow("shell") << "shell:execute" << false;
        QTest::newRow("file system") << "fs:read-file" << false;
        // A facility whose operations are granted still needs one to be named: neither the bare
        // word nor a trailing colon is enough.
        QTest::newRow("facility without operation") << "notification:" << false;
        QTest::newRow("bare facility") << "notification" << false;
    }
    void grantsOnlyThePermissionSet() {
        QFETCH(QString, operation);
        QFETCH(bool, allowed);
        const auto refusal = router.authorizeFacility(operation);
        // An empty result means the operation is allowed, hence the negation.
        QCOMPARE(!refusal.has_value(), allowed);
        if (refusal) {
            QCOMPARE(int(refusal->kind), int(CommandFailure::Kind::NotPermitted));
            // The refusal starts with the operation exactly as it was asked, so the caller can see
            // which request was turned down.
            QVERIFY(refusal->message.startsWith(operation + " not allowed"));
        }
    }
};

QTEST_GUILESS_MAIN(TestRouter)
#include "tst_host_router.moc"
