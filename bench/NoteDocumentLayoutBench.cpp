// Building and laying out a 2,000-block note with the note renderer next to laying out the same
// text in one QTextDocument, in the same run. Read the "ratio" counter (renderer / document);
// absolute times vary by machine.
#include "ui/widgets/note/NoteDocument.h"

#include "support/NoteText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLayout>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vellis;

constexpr int kBlocks = 2000;
constexpr int kWidth = 700;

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

}  // namespace

BENCHMARK_MAIN();
