// Decoding of service pages and catalogue lookups, in operations per second.

#include "client/core/api/ApiClient.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/records/NotificationRecords.h"
#include "client/core/settings/SettingsFile.h"
#include "client/core/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

using namespace parlevo::core;

namespace {

// Author ids cycle through seven values, so message 9 is by user-2 and ids repeat within a page of
// 50. Fields without a value are written as explicit nulls, not left out. The finished object has
// two keys, and that key count is what main adds up per run.
QByteArray messagePage(int count) {
    QJsonArray messages;
    for (int i = 0; i < count; ++i) {
        messages.append(QJsonObject{
            {"id", QString("msg-%1").arg(i)},
            {"channelId", "channel-1"},
            {"authorId", QString("user-%1").arg(i % 7)},
            {"author", QJsonObject{{"id", QString("user-%1").arg(i % 7)},
                                   {"displayName", "Ada Lovelace"},
                                   {"avatarUrl", "https://cdn.example/a.png"}}},
            {"content", QString("Message %1 with <@user-2> and some text that runs on").arg(i)},
            {"createdAt", "2024-03-05T12:00:00.000Z"},
            {"editedAt", QJsonValue::Null},
            {"attachments",
             QJsonArray{QJsonObject{{"id", "att"}, {"fileName", "a.png"}, {"size", 1234}}}},
            {"reactions",
             QJsonArray{QJsonObject{{"unicodeEmoji", "👍"}, {"count", 3}, {"reactedByMe", true}}}},
            {"replyTo", QJsonValue::Null},
        });
    }
    return QJsonDocument(QJsonObject{{"messages", messages}, {"hasMore", true}})
        .toJson(QJsonDocument::Compact);
}

QByteArray memberPage(int count) {
    QJsonArray members;
    for (int i = 0; i < count; ++i) {
        members.append(QJsonObject{{"userId", QString("user-%1").arg(i)},
                                   {"username", QString("member%1").arg(i)},
                                   {"displayName", QString("Member %1").arg(i)},
                                   {"nickname", QJsonValue::Null},
                                   {"status", "online"},
                                   {"roleIds", QJsonArray{"role-1", "role-2"}}});
    }
    return QJsonDocument(QJsonObject{{"members", members}, {"nextCursor", "c2"}})
        .toJson(QJsonDocument::Compact);
}

// Unlike the other two pages, the root here is a bare array, which is the shape main hands on to
// notificationsFromJson.
QByteArray notificationPage(int count) {
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
        records.append(QJsonObject{{"id", QString("n-%1").arg(i)},
                                   {"type", "user_tagged"},
                                   {"serverId", "s1"},
                                   {"channelId", "c1"},
                                   {"messageId", QString("m-%1").arg(i)},
                                   {"actor", QJsonObject{{"userId", "u2"}, {"displayName", "Ada"}}},
                                   {"title", ""},
                                   {"body", "mentioned you"},
                                   {"isRead", false},
                                   {"createdAt", "2024-03-05T12:00:00.000Z"}});
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

// Calls work(i) in a plain loop and divides the runs by the elapsed time: 2000 runs in 0.5 s print
// as 4000 /s. Taking the callable as a template parameter avoids the indirect call a std::function
// would add to each run. Whatever the callable does is timed, so inputs have to be built
// beforehand.
template <typename Work>
void measure(const char* name, int iterations, Work work) {
    QElapsedTimer timer;
    timer.start();
    // Summing the results and printing the total keeps the compiler from dropping work whose
    // result would otherwise be unused.
    qint64 sink = 0;
    for (int i = 0; i < iterations; ++i)
        sink += work(i);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%-44s %12.0f /s  (%d runs, %.3f s, check %lld)\n", name, iterations / seconds,
                iterations, seconds, static_cast<long long>(sink));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    const QByteArray messages = messagePage(50);
    const QByteArray members = memberPage(120);
    const QByteArray notifications = notificationPage(50);
    // The page object has two keys, so 2000 decoded runs give a check value of 4000. A body that
    // yielded an empty object would add 0 and show up as a lower check.
    measure("decode 50-message page (JSON)", 2000,
            [&](int) { return ApiClient::parseBody(messages).toObject().size(); });
    measure("decode 120-member directory page (JSON)", 2000,
            [&](int) { return ApiClient::parseBody(members).toObject().size(); });
    // This run covers parsing and the conversion to records together. With all 50 records kept,
    // the check value is 2000 * 50 = 100000.
    measure("decode 50 notifications into records", 2000,
            [&](int) { return notificationsFromJson(ApiClient::parseBody(notifications)).size(); });

    MessageCatalogue::Dictionary en;
    MessageCatalogue::Dictionary tr;
    QStringList keys;
    for (int i = 0; i < 1356; ++i) {
        // The running number makes each key unique, so no insert overwrites an earlier one; i = 30
        // gives family1.section.key30. Both dictionaries get the same keys.
        const QString key = QString("family%1.section.key%2").arg(i % 29).arg(i);
        keys.append(key);
        // One text in ten is a template, 136 of the 1356. The Turkish one names its placeholders
        // in the opposite order.
        en.insert(key, i % 10 == 0 ? "{count} things in {name}" : "A plain text of some length");
        tr.insert(key, i % 10 == 0 ? "{name} içinde {count} şey" : "Biraz uzun düz bir metin");
    }
    // Declared before the settings that point into it, so the folder is removed only after they
    // are destroyed.
    QTemporaryDir folder;
    SettingsStore settings(std::make_shared<SettingsFile>(folder.filePath("s.json")));
    settings.setLocalePreference("en");
    Localizer localizer(MessageCatalogue(en, tr), settings, [] { return QString("en-US"); });
    const QVariantMap parameters{{"count", 3}, {"name", "general"}};
    // 500000 lookups walk the key list about 368 times. The parameters are passed for plain texts
    // too.
    measure("translate (plain and template mix)", 500000, [&](int i) {
        return localizer.translate(keys.at(i % keys.size()), parameters).size();
    });
    // Building the left-hand string is part of the measured time. The texts differ in case and in
    // number length, as with "Oda 2" against "oda 10".
    measure("compareText (tr collation)", 200000, [&](int i) {
        return localizer.compareText(QString("Oda %1").arg(i % 50), "oda 10", UiLocale::Tr);
    });
    return 0;
}
