#include "client/voice/FrameChannel.h"
#include "client/voice/NoiseSuppressionCallback.h"

#include <QTest>

#include <map>
#include <set>

using namespace parlevo::voice;

namespace {

constexpr int Frame = NoiseSuppressionCallback::FrameSize;
// Not a divisor of 480, as audio systems deliver.
constexpr int Block = 128;

// Input sample k carries the value k + 1; the scripted processing side
// "cleans" a frame by negating it, so every output sample tells which input
// sample it is and whether it was cleaned.
struct Script {
    int blocks = 60;
    // Blocks between receiving a frame and answering it; -1 never answers.
    int answerDelay = 0;
    // Frames answered this many blocks later instead.
    std::map<qint64, int> lateFrames;
    // Toggle messages sent after the given block.
    std::map<int, bool> toggles;
};

struct Run {
    std::vector<float> output;
    std::set<qint64> sentIds;
    int maxInProcessing = 0;
};

void play(const Script& script, Run& run) {
    FrameChannel channel;
    NoiseSuppressionCallback callback(channel);
    std::multimap<int, ProcessMessage> pending;
    std::vector<float> input(Block);
    std::vector<float> output(Block);
    for (int b = 0; b < script.blocks; ++b) {
        for (int i = 0; i < Block; ++i) {
            input[static_cast<std::size_t>(i)] = static_cast<float>(b * Block + i + 1);
        }
        callback.process(input.data(), output.data(), Block);
        run.output.insert(run.output.end(), output.begin(), output.end());
        run.maxInProcessing = std::max(run.maxInProcessing, callback.inProcessing());
        while (auto message = channel.takeForProcessor()) {
            run.sentIds.insert(message->id);
            const auto late = script.lateFrames.find(message->id);
            const int delay = late != script.lateFrames.end() ? late->second : script.answerDelay;
            if (delay >= 0) {
                pending.emplace(b + delay, std::move(*message));
            }
        }
        for (auto it = pending.begin(); it != pending.end() && it->first <= b;) {
            for (float& sample : *it->second.buffer) {
                sample = -sample;
            }
            QVERIFY(channel.postToCallback(
                ProcessedMessage{it->second.id, std::move(it->second.buffer)}));
            it = pending.erase(it);
        }
        if (const auto toggle = script.toggles.find(b); toggle != script.toggles.end()) {
            QVERIFY(channel.postToCallback(ToggleMessage{toggle->second}));
        }
    }
}

// Which frames were played cleaned (true) or raw (false), checking on the
// way that played samples are consecutive input samples: never reordered or
// skipped, silence only in between.
struct Played {
    std::map<qint64, bool> cleaned;
    qsizetype firstSound = -1;
    qsizetype maxLag = 0;
};

Played analyse(const std::vector<float>& output) {
    Played played;
    qint64 expected = 1;
    for (std::size_t j = 0; j < output.size(); ++j) {
        const float sample = output[j];
        if (sample == 0.0f) {
            continue;
        }
        const auto value = static_cast<qint64>(std::abs(sample));
        if (value != expected) {
            qWarning() << "output" << j << "plays input" << value << "instead of" << expected;
            return {};
        }
        ++expected;
        const qint64 frame = (value - 1) / Frame;
        const bool cleaned = sample < 0;
        const auto [it, inserted] = played.cleaned.emplace(frame, cleaned);
        if (!inserted && it->second != cleaned) {
            qWarning() << "frame" << frame << "mixes cleaned and raw samples";
            return {};
        }
        if (played.firstSound < 0) {
            played.firstSound = static_cast<qsizetype>(j);
        }
        played.maxLag = std::max(played.maxLag, static_cast<qsizetype>(j) - (value - 1));
    }
    return played;
}

std::set<qint64> framesQueuedInBlocks(int firstBlock, int lastBlock, int blocks) {
    std::set<qint64> ids;
    for (qint64 f = 0; (f + 1) * Frame <= qint64(blocks) * Block; ++f) {
        const qint64 block = (f * Frame + Frame - 1) / Block;
        if (block >= firstBlock && block <= lastBlock) {
            ids.insert(f);
        }
    }
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(std::set<qint64>)

class TestFrameProtocol : public QObject {
    Q_OBJECT

private slots:
    void protocol_data() {
        QTest::addColumn<Script>("script");
        QTest::addColumn<std::set<qint64>>("rawFrames"); // all others cleaned
        QTest::addColumn<bool>("allRaw");
        QTest::addColumn<qsizetype>("firstSound");
        QTest::addColumn<int>("sentLimit"); // -1: no limit checked

        // Frame 0 is complete inside block 3 and answered after it.
        QTest::newRow("normal flow")
            << Script{} << std::set<qint64>{} << false << qsizetype(4 * Block) << -1;
        // Six frames go out and never come back; everything plays raw, and
        // only once three frames are queued.
        QTest::newRow("stalled processing side")
            << Script{.answerDelay = -1} << std::set<qint64>{} << true << qsizetype(3 * Frame)
            << NoiseSuppressionCallback::MaxInProcessing;
        // Frame 3 comes back after its slot was played raw: discarded.
        QTest::newRow("late frame discarded")
            << Script{.lateFrames = {{3, 20}}} << std::set<qint64>{3} << false
            << qsizetype(4 * Block) << -1;
        // Frames queued while disabled play raw and are never sent.
        QTest::newRow("toggle off and on")
            << Script{.toggles = {{10, false}, {25, true}}} << framesQueuedInBlocks(11, 25, 60)
            << false << qsizetype(4 * Block) << -1;
    }

    void protocol() {
        QFETCH(Script, script);
        QFETCH(std::set<qint64>, rawFrames);
        QFETCH(bool, allRaw);
        QFETCH(qsizetype, firstSound);
        QFETCH(int, sentLimit);

        Run run;
        play(script, run);
        if (QTest::currentTestFailed()) {
            return;
        }
        const Played played = analyse(run.output);
        QVERIFY(!played.cleaned.empty());
        QCOMPARE(played.firstSound, firstSound);
        // At most three frames behind, plus one callback block.
        QVERIFY2(played.maxLag <= 3 * Frame + Block, qPrintable(QString::number(played.maxLag)));
        // Every frame but those still buffered at the end was played.
        QVERIFY(qsizetype(played.cleaned.size()) >= script.blocks * Block / Frame - 3);

        for (const auto& [frame, cleaned] : played.cleaned) {
            const bool expectRaw = allRaw || rawFrames.contains(frame);
            QVERIFY2(cleaned != expectRaw, qPrintable(QStringLiteral("frame %1").arg(frame)));
        }
        for (qint64 frame : rawFrames) {
            if (!script.lateFrames.contains(frame)) {
                QVERIFY(!run.sentIds.contains(frame));
            }
        }
        QVERIFY(run.maxInProcessing <= NoiseSuppressionCallback::MaxInProcessing);
        if (sentLimit >= 0) {
            QCOMPARE(qsizetype(run.sentIds.size()), qsizetype(sentLimit));
            QCOMPARE(*run.sentIds.rbegin(), qint64(sentLimit - 1));
        }
    }

    void missingChannelProducesNothing() {
        FrameChannel channel;
        NoiseSuppressionCallback callback(channel);
        std::vector<float> block(Block, 0.5f);
        std::vector<float> output(Block, 7.0f);
        callback.process(nullptr, output.data(), Block);
        callback.process(block.data(), nullptr, Block);
        QVERIFY(std::all_of(output.begin(), output.end(), [](float s) { return s == 7.0f; }));
        QVERIFY(!channel.takeForProcessor());
        // Still alive: the next complete block is framed as usual.
        for (int i = 0; i < 4; ++i) {
            callback.process(block.data(), output.data(), Block);
        }
        QVERIFY(channel.takeForProcessor());
    }

    // Buffers that come back are sent again: a steady stream allocates none.
    void answeredBuffersAreSentAgain() {
        FrameChannel channel;
        NoiseSuppressionCallback callback(channel);
        std::vector<float> input(Block, 0.5f);
        std::vector<float> output(Block);
        std::set<const FrameSamples*> buffers;
        int sent = 0;
        for (int b = 0; b < 200; ++b) {
            callback.process(input.data(), output.data(), Block);
            while (auto message = channel.takeForProcessor()) {
                buffers.insert(message->buffer.get());
                ++sent;
                QVERIFY(channel.postToCallback(
                    ProcessedMessage{message->id, std::move(message->buffer)}));
            }
        }
        QVERIFY(sent > 40);
        QVERIFY2(buffers.size() <= 2, qPrintable(QString::number(buffers.size())));
    }

    void processedWithoutIdOnlyFreesASlot() {
        FrameChannel channel;
        NoiseSuppressionCallback callback(channel);
        std::vector<float> block(Frame, 0.25f);
        std::vector<float> output(Frame);
        callback.process(block.data(), output.data(), Frame);
        QCOMPARE(callback.inProcessing(), 1);
        auto sent = channel.takeForProcessor();
        QVERIFY(sent);
        QVERIFY(channel.postToCallback(ProcessedMessage{std::nullopt, std::move(sent->buffer)}));
        callback.process(block.data(), output.data(), Frame);
        QCOMPARE(callback.inProcessing(), 1); // one returned, the next one sent
        // Nothing was made ready: frame 0 waits for its fallback turn.
        QVERIFY(std::all_of(output.begin(), output.end(), [](float s) { return s == 0.0f; }));
    }
};

QTEST_GUILESS_MAIN(TestFrameProtocol)
#include "tst_voice_frame_protocol.moc"
