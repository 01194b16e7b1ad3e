/*
 * Checks the two steps that turn received bytes into hub messages: takeRecords cuts a buffer at
 * the 0x1e separator, and parse turns one record into an alternative of the Message variant. The
 * table gives the expected alternative by index, and the last test reads the fields inside.
 */
#include "client/core/hub/HubProtocol.h"

#include <QTest>

using namespace parlevo::core;

// Record framing and the reading of single hub messages.
class TestHubProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void framing() {
        // The buffer ends in the middle of its second record. Complete records are taken out
        // without their separator, and the tail stays in the buffer for the next bytes.
        QByteArray buffer("{\"a\":1}\x1e{\"b\":");
        QCOMPARE(hubprotocol::takeRecords(buffer), QList<QByteArray>{"{\"a\":1}"});
        QCOMPARE(buffer, QByteArray("{\"b\":"));
        // This completes the tail to {"b":2}, adds a separator with nothing before it and starts a
        // third record. The empty record is returned, not skipped.
        buffer.append("2}\x1e\x1e{");
        QCOMPARE(hubprotocol::takeRecords(buffer), (QList<QByteArray>{"{\"b\":2}", ""}));
        QCOMPARE(buffer, QByteArray("{"));
    }

    void parsing_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("kind"); // index into hubprotocol::Message
        QTest::newRow("event") << QByteArray(R"({"type":1,"target":"X","arguments":[1]})") << 0;
        QTest::newRow("event without arguments") << QByteArray(R"({"type":1,"target":"X"})") << 0;
        // Index 5 is the result for a record that cannot be used: a required field missing, a
        // field of the wrong JSON type, an unknown type number or no object at all.
        QTest::newRow("event without target") << QByteArray(R"({"type":1,"arguments":[]})") << 5;
        QTest::newRow("event with object arguments")
            << QByteArray(R"({"type":1,"target":"X","arguments":{}})") << 5;
        QTest::newRow("completion") << QByteArray(R"({"type":3,"invocationId":"1"})") << 1;
        QTest::newRow("completion with numeric id")
            << QByteArray(R"({"type":3,"invocationId":1})") << 5;
        QTest::newRow("completion with object error")
            << QByteArray(R"({"type":3,"invocationId":"1","error":{}})") << 5;
        QTest::newRow("ping") << QByteArray(R"({"type":6})") << 2;
        QTest::newRow("close") << QByteArray(R"({"type":7,"error":"x"})") << 3;
        QTest::newRow("stream item") << QByteArray(R"({"type":2,"invocationId":"1"})") << 4;
        QTest::newRow("unknown type") << QByteArray(R"({"type":42})") << 5;
        QTest::newRow("no type") << QByteArray(R"({"target":"X"})") << 5;
        QTest::newRow("not an object") << QByteArray("[1]") << 5;
    }

    void parsing() {
        QFETCH(QByteArray, record);
        QFETCH(int, kind);
        // The rows hold bare positions, so reordering the alternatives of Message means
        // renumbering the table.
        QCOMPARE(static_cast<int>(hubprotocol::parse(record).index()), kind);
    }

    void completionsCarryTheirOutcome() {
        // std::get throws if parse chose another alternative, so the kind is checked here too.
        const auto failed = std::get<hubprotocol::CompletionMessage>(
            hubprotocol::parse(R"({"type":3,"invocationId":"7","error":"denied"})"));
        QCOMPARE(failed.invocationId, QStringLiteral("7"));
        QCOMPARE(failed.error, std::optional<QString>(QStringLiteral("denied")));
        const auto close = std::get<hubprotocol::CloseMessage>(
            hubprotocol::parse(R"({"type":7,"allowReconnect":true})"));
        QVERIFY(close.allowReconnect);
    }
};

QTEST_GUILESS_MAIN(TestHubProtocol)
#include "tst_core_hub_protocol.moc"
