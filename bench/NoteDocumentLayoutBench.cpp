// Building and laying out a 2,000-block note with the note renderer next to laying out the same
// text in one QTextDocument, in the same run. Read the "ratio" counter (renderer / document);
// absolute times vary by machine. The second figure opens the note in a scroll area as the
// reading pane does, up to the first painted screen: the column that builds only the blocks in
// sight next to building every block (ratio: lazy / eager).
#include "ui/widgets/note/LazyBlockColumn.h"
#include "ui/widgets/note/NoteDocument.h"

#include "support/NoteText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vellis;

constexpr int kBlocks = 2000;
constexpr int kWidth = 700;
constexpr int kHeight = 900;

// Widgets need an application; the offscreen platform needs no display. It lives until the
// process ends, as in the other benchmarks that need Qt Gui.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "NoteDocumentLayoutBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static const auto* app = new QApplication(argc, argv);
    Q_UNUSED(app);
}

// A note as people write them: mostly paragraphs and list items, some headings, quotes, tasks
// and a code block now and then, with inline marks.
QList<NoteBlock> noteBlocks() {
    bench::TextGenerator text;
    QList<NoteBlock> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        const QString id = QString::number(i);
        switch (i % 20) {
            case 0:
                blocks.append({id, NoteBlockType::heading, text.sentence(2, 5), i % 3});
                break;
            case 5:
            case 6:
            case 7:
                blocks.append({id, NoteBlockType::bullet, text.sentence(4, 14), (i % 3) / 2});
                break;
            case 8:
                blocks.append({id, NoteBlockType::bullet, "[x] " + text.sentence(3, 8), 0});
                break;
            case 10:
            case 11:
                blocks.append({id, NoteBlockType::numbered, text.sentence(4, 14), 0});
                break;
            case 13:
            case 14:
                blocks.append({id, NoteBlockType::quote, text.sentence(8, 20), 0});
                break;
            case 17:
                blocks.append({id, NoteBlockType::code, "c\nint x = " + id + ";\nreturn x * 2;", 0});
                break;
            case 19:
                blocks.append({id, NoteBlockType::divider, QString(), 0});
                break;
            default: {
                const QString words = text.sentence(20, 60);
                blocks.append(
                    {id, NoteBlockType::paragraph, "**" + words.section(' ', 0, 1) + "** " + words, 0});
            }
        }
    }
    return blocks;
}

QString plainText(const QList<NoteBlock>& blocks) {
    QStringList texts;
    for (const NoteBlock& block : blocks) texts << block.text;
    return texts.join(QLatin1Char('\n'));
}

void BM_RenderAndLayOut2000Blocks(benchmark::State& state) {
    ensureApplication();
    using Clock = std::chrono::steady_clock;
    const QList<NoteBlock> blocks = noteBlocks();
    const QString text = plainText(blocks);
    double rendererSeconds = 0, documentSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            NoteDocument document(blocks, true, {});
            const int height = document.heightForWidth(kWidth);
            document.resize(kWidth, height);
            document.layout()->activate();
            benchmark::DoNotOptimize(height);
        }
        const auto middle = Clock::now();
        {
            QTextDocument plain;
            plain.setPlainText(text);
            plain.setTextWidth(kWidth);
            benchmark::DoNotOptimize(plain.documentLayout()->documentSize());
        }
        const auto end = Clock::now();
        const double renderer = std::chrono::duration<double>(middle - start).count();
        rendererSeconds += renderer;
        documentSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(renderer);
    }
    state.counters["document_ms"] = 1000.0 * documentSeconds / double(state.iterations());
    state.counters["ratio"] = documentSeconds > 0 ? rendererSeconds / documentSeconds : 0.0;
}
BENCHMARK(BM_RenderAndLayOut2000Blocks)->UseManualTime()->Unit(benchmark::kMillisecond);

// The body in a scroll area as the reading pane holds it, shown and painted once.
template <class MakeBody>
double secondsToFirstPaint(MakeBody makeBody) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    {
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.resize(kWidth, kHeight);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->addWidget(makeBody(content, scroll));
        rows->addStretch(1);
        scroll.setWidget(content);
        scroll.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(scroll.grab());
    }
    QApplication::processEvents();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_OpenTo2000BlocksFirstPaint(benchmark::State& state) {
    ensureApplication();
    const QList<NoteBlock> blocks = noteBlocks();
    double lazySeconds = 0, eagerSeconds = 0;
    for (auto _ : state) {
        const double lazy = secondsToFirstPaint([&](QWidget* parent, QScrollArea& scroll) {
            auto* column = new LazyBlockColumn(blocks, true, {}, UrlOpener::system(), parent);
            column->followScrolling(&scroll);
            return column;
        });
        const double eager = secondsToFirstPaint([&](QWidget* parent, QScrollArea&) {
            return new NoteDocument(blocks, true, {}, UrlOpener::system(), parent);
        });
        lazySeconds += lazy;
        eagerSeconds += eager;
        state.SetIterationTime(lazy);
    }
    state.counters["eager_ms"] = 1000.0 * eagerSeconds / double(state.iterations());
    state.counters["ratio"] = eagerSeconds > 0 ? lazySeconds / eagerSeconds : 0.0;
}
BENCHMARK(BM_OpenTo2000BlocksFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
