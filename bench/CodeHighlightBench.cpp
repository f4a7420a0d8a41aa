// Highlighting a 200 KB source through the full language guess (the declared language and the
// twenty candidates: 21 parses) next to laying the same text out with QTextLayout, in the same
// run. Read the "ratio" counter (guess and spans / layout); absolute times vary by machine.
#include "core/text/CodeHighlighting.h"
#include "core/text/highlight/SyntaxHighlighter.h"

#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vellis;

// QTextLayout needs a GUI application; the offscreen platform needs no display. It lives until the
// process ends: destroyed with the statics, it outlives Qt's thread storage and complains.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "CodeHighlightBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static const auto* app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
}

// About 200 KB of C++: one module's worth of functions, repeated with fresh names.
QString source() {
    const QString chunk = QStringLiteral(
        "// Keeps the running total of a walk, %1.\n"
        "#include <vector>\n"
        "namespace walk%1 {\n"
        "struct Point { double x = 0, y = 0; };\n"
        "template <typename T> T clampValue(T value, T low, T high) {\n"
        "    return value < low ? low : (value > high ? high : value);\n"
        "}\n"
        "double length%1(const std::vector<Point>& route) {\n"
        "    double total = 0.0; /* metres */\n"
        "    for (std::size_t i = 1; i < route.size(); ++i) {\n"
        "        const double dx = route[i].x - route[i - 1].x, dy = route[i].y - route[i - 1].y;\n"
        "        total += std::sqrt(dx * dx + dy * dy) * 1.0e0;\n"
        "    }\n"
        "    if (total > 0x7FFF) printf(\"long walk: %f\\n\", total);\n"
        "    return clampValue(total, 0.0, 42195.0);\n"
        "}\n"
        "}  // namespace walk%1\n\n");
    QString text;
    for (int i = 0; text.size() < 200 * 1024; ++i) text += chunk.arg(i);
    return text;
}

QFont codeFont() {
    QFont font(QStringLiteral("JetBrains Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    return font;
}

// The lines laid out unwrapped, as the code view does.
int layOut(const QString& laidOutText, const QFont& font) {
    QTextLayout layout(laidOutText, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, 20.0 * lines++));
    }
    layout.endLayout();
    return lines;
}

void BM_FullGuessOf200KB(benchmark::State& state) {
    ensureApplication();
    using Clock = std::chrono::steady_clock;
    const QString code = source();
    QString laidOutText = code;
    laidOutText.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFont font = codeFont();
    const SyntaxHighlighter highlighter;
    double guessSeconds = 0, layoutSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // "plaintext" is no language the highlighter knows: one failed parse, then the candidates.
        const auto nodes = highlightNodes(code, QStringLiteral("plaintext"), highlighter);
        const QList<CodeSpan> spans = nodes ? hlSpans(*nodes) : QList<CodeSpan>();
        const auto middle = Clock::now();
        const int lines = layOut(laidOutText, font);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(spans.size() + lines);
        const double guess = std::chrono::duration<double>(middle - start).count();
        guessSeconds += guess;
        layoutSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(guess);
    }
    state.counters["kb"] = double(code.size()) / 1024;
    state.counters["layout_ms"] = 1000.0 * layoutSeconds / double(state.iterations());
    state.counters["ratio"] = layoutSeconds > 0 ? guessSeconds / layoutSeconds : 0.0;
}
BENCHMARK(BM_FullGuessOf200KB)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
