// One frame of a 12,000-character transcript painted mid-reveal (about 450 characters fading,
// the rest of the tail waiting) next to a frame of the same text settled, in the same run.
// Read "fading_ms", "settled_ms" and their "ratio"; absolute times vary by machine.
#include "features/capture/view/FlowingTranscript.h"
#include "ui/theme/VellisType.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vellis;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "FlowingTranscriptPaintBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static const auto* app = new QApplication(argc, argv);
    Q_UNUSED(app);
}

// Time stands still where the benchmark puts it, and frames never come: each paint is one frame.
class StillTime final : public Clock, public TimerFactory {
public:
    qint64 nowMs() const override { return now; }
    qint64 nowUs() const override { return now * 1000; }
    QDateTime nowLocal() const override { return QDateTime::fromMSecsSinceEpoch(now); }
    std::unique_ptr<Timer> singleShot(int, std::function<void()>) override {
        return std::make_unique<Idle>();
    }
    std::unique_ptr<Timer> periodic(int, std::function<void()>) override { return std::make_unique<Idle>(); }
    qint64 now = 0;

private:
    struct Idle final : Timer {
        void cancel() override {}
        bool isActive() const override { return false; }
    };
};

QString transcript() {
    const QString sentence = QStringLiteral("We went over the numbers again and agreed to ship on Friday. ");
    QString text;
    while (text.size() < 12'000) text += sentence;
    return text.left(12'000);
}

void BM_TranscriptFrameFadingAgainstSettled(benchmark::State& state) {
    ensureApplication();
    using Clock = std::chrono::steady_clock;
    const QString text = transcript();
    const TextStyle style = VellisType::standard().body.withLineHeight(1.7);
    StillTime time;
    // Paced over 12 s, one character a millisecond; at 6 s half the text is shown and 450 fade.
    FlowingTranscript fading(text, style, Qt::black, true, 12'000, ViewTime{&time, &time});
    FlowingTranscript settled(text, style, Qt::black, false, 12'000, ViewTime{&time, &time});
    const int width = 700;
    const int height = fading.heightForWidth(width);
    fading.resize(width, height);
    settled.resize(width, height);
    time.now = 6'000;
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    double fadingSeconds = 0, settledSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        fading.render(&target);
        const auto middle = Clock::now();
        settled.render(&target);
        const auto end = Clock::now();
        const double frame = std::chrono::duration<double>(middle - start).count();
        fadingSeconds += frame;
        settledSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(frame);
    }
    const double frames = double(state.iterations());
    state.counters["fading_ms"] = 1000.0 * fadingSeconds / frames;
    state.counters["settled_ms"] = 1000.0 * settledSeconds / frames;
    state.counters["ratio"] = settledSeconds > 0 ? fadingSeconds / settledSeconds : 0.0;
    state.counters["fading_chars"] = double(fading.currentFrame().spans.size() - 2);
}
BENCHMARK(BM_TranscriptFrameFadingAgainstSettled)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
