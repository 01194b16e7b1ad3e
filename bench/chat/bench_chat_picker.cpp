// The reaction picker with a catalogue of 500 custom emojis, as the real
// ReactionPicker draws it in a 1280x800 window with the software renderer:
// the time from opening it to its first frame, then to the first frame whose
// shown emojis have their pictures, and how many of the 500 pictures were
// decoded (only those the picker shows, and the few rows made ahead, should
// be). Each emoji is a picture file of its own, so nothing is shared through
// the pixmap cache.

#include "BenchFigures.h"
#include "FrameTicker.h"
#include "client/chat/reactions/CustomEmojiModel.h"
#include "client/chat/reactions/ReactionController.h"
#include "client/chat/timeline/TimelineStore.h"
#include "client/core/AppContext.h"
#include "tests/client/chat/ChatClient.h"
#include "tests/client/chat/QuickScene.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_ChatPlugin)

using namespace parlevo;

namespace {

constexpr int kEmojis = 500;

const QByteArray kScene = R"(
import QtQuick
import Parlevo.Chat
Item {
    id: root
    required property ReactionController controller
    width: 1280
    height: 800
    Item {
        id: anchor
        objectName: "anchor"
        x: 400
        y: 100
        width: 10
        height: 10
    }
    ReactionPicker {
        objectName: "picker"
        controller: root.controller
    }
}
)";

QCoro::Task<QList<core::ServerEmoji>> catalogue(QList<core::ServerEmoji> emojis) {
    co_return emojis;
}

// The picture items under `from` (by the item tree: a view's rows are its
// content item's children) and how many of them hold a decoded image.
void countPictures(QQuickItem* from, int& made, int& decoded) {
    const auto children = from->childItems();
    for (QQuickItem* item : children) {
        if (item->inherits("QQuickImage")) {
            ++made;
            // Image.Ready
            if (item->property("status").toInt() == 1)
                ++decoded;
        }
        countPictures(item, made, decoded);
    }
}

std::pair<int, int> pictures(QQuickItem* from) {
    int made = 0;
    int decoded = 0;
    countPictures(from, made, decoded);
    return {made, decoded};
}

} // namespace

int main(int argc, char** argv) {
    bench::useSoftwareFrames();
    QGuiApplication app(argc, argv);

    QTemporaryDir folder;
    QList<core::ServerEmoji> emojis;
    for (int at = 0; at < kEmojis; ++at) {
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(QColor::fromHsv(at * 7 % 360, 200, 230));
        const QString path = folder.filePath(QStringLiteral("emoji-%1.png").arg(at));
        picture.save(path, "PNG");
        core::ServerEmoji emoji;
        emoji.id = QStringLiteral("e%1").arg(at);
        emoji.name = QStringLiteral("emoji_%1").arg(at);
        emoji.imageUrl = QUrl::fromLocalFile(path).toString();
        emojis.append(emoji);
    }

    test::ChatClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
    client.context->registerQmlTypes();
    chat::ReactionEndpoints endpoints;
    endpoints.customEmoji = [emojis](QString) {
        return catalogue(emojis);
    };
    chat::ReactionController controller(endpoints,
                                        {client.chat->conversationTimelines(),
                                         client.context->toasts(), client.context->localizer()});
    controller.setTimeline(QStringLiteral("t1"), QStringLiteral("s1"));
    controller.setRights(true, false);

    test::QuickScene scene;
    const QString failed = scene.load(
        kScene, {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(&controller)}},
        {1280, 800});
    if (!failed.isEmpty()) {
        std::printf("the scene did not load: %s\n", qPrintable(failed));
        return 1;
    }
    QQuickItem* anchor = scene.find(QStringLiteral("anchor"));
    QObject* picker = scene.root()->findChild<QObject*>(QStringLiteral("picker"));
    if (anchor == nullptr || picker == nullptr) {
        std::printf("the picker is missing\n");
        return 1;
    }

    QElapsedTimer clock;
    double firstFrame = -1;
    double picturesShown = -1;
    QQuickItem* grid = nullptr;
    const auto connection = QObject::connect(scene.window(), &QQuickWindow::frameSwapped, [&] {
        const double at = bench::milliseconds(clock);
        if (firstFrame < 0)
            firstFrame = at;
        if (grid == nullptr)
            grid = test::QuickScene::find(scene.window()->contentItem(),
                                          QStringLiteral("pickerCustom"));
        if (picturesShown < 0 && grid != nullptr && grid->isVisible()) {
            const auto [made, decoded] = pictures(grid);
            if (made > 0 && decoded == made)
                picturesShown = at;
        }
    });
    clock.start();
    QMetaObject::invokeMethod(picker, "openFor", Q_ARG(QString, QStringLiteral("m1")),
                              Q_ARG(QQuickItem*, anchor));
    if (!QTest::qWaitFor([&] { return picturesShown >= 0; }, 10000))
        std::printf("  the shown emojis' pictures did not all load within 10 s\n");
    bench::runFor(500);
    QObject::disconnect(connection);

    const auto [made, decoded] = grid ? pictures(grid) : std::pair{0, 0};
    std::printf("reaction picker with %d custom emojis, 1280x800, software renderer (load "
                "average %s)\n",
                kEmojis, qPrintable(bench::loadAverage()));
    std::printf("  opening to the first frame: %.1f ms (target: under 50 ms)\n", firstFrame);
    std::printf("  opening to the first frame with every shown emoji's picture: %.1f ms\n",
                picturesShown);
    std::printf("  pictures made %d, decoded %d, of %d emojis (target: only what is shown)\n", made,
                decoded, kEmojis);
    scene.reset();
    return 0;
}
