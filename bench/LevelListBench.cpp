// A notebook level of 20,000 notes refreshed and painted: the level's rows built from the notes
// as the store hands them over, turned into list rows, handed to the level's list model, laid out
// and the first screen of note cards painted, against a bare QListView painting the same titles
// from a string list model in the same run. The "ratio" counter is the level's time over the bare
// list's (which lays out every row before it paints); "ratio_batched" is over a bare list that
// lays out in batches as the level's list does.
#include <benchmark/benchmark.h>

#include "features/notes/notebook/LevelShelfRows.h"
#include "features/notes/shelf/ShelfListModel.h"
#include "features/notes/shelf/ShelfListView.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>

#include <chrono>
#include <memory>

namespace {

using namespace vellis;

constexpr int kNotes = 20'000;

QList<Note> levelNotes(int edit) {
    QList<Note> notes;
    notes.reserve(kNotes);
    for (int i = 0; i < kNotes; ++i) {
        Note note;
        note.id = QStringLiteral("note-%1").arg(i);
        note.notebookId = QStringLiteral("nb");
        note.title = QStringLiteral("Note number %1 (%2)").arg(i).arg(edit);
        note.preview = QStringLiteral("The first words of note %1, as its list row shows them").arg(i);
        note.listTime = QStringLiteral("12:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
        note.pinned = i % 50 == 0;
        notes << note;
    }
    return notes;
}

QStringList titles(int edit) {
    QStringList out;
    out.reserve(kNotes);
    for (int i = 0; i < kNotes; ++i) out << QStringLiteral("Note number %1 (%2)").arg(i).arg(edit);
    return out;
}

void LevelRefreshToFirstPaint(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    ShelfListModel model;
    ShelfListView view;
    view.setModel(&model);
    view.resize(400, 900);
    view.show();
    QStringListModel bareModel;
    QListView bare;
    bare.setModel(&bareModel);
    bare.resize(400, 900);
    bare.show();
    QStringListModel batchedModel;
    QListView batched;
    batched.setLayoutMode(QListView::Batched);
    batched.setBatchSize(64);
    batched.setModel(&batchedModel);
    batched.resize(400, 900);
    batched.show();
    const NoteLevel level{QStringLiteral("nb"), std::nullopt};

    double levelSeconds = 0, bareSeconds = 0, batchedSeconds = 0;
    int edit = 0;
    for (auto _ : state) {
        // A fresh set of rows each time, as a reload of the level hands over.
        const QList<Note> notes = levelNotes(edit);
        const QStringList names = titles(edit);
        ++edit;
        const auto start = Clock::now();
        model.setRows(levelShelfRows(level::rows(level, notes, {}), false, 118));
        view.doItemsLayout();
        benchmark::DoNotOptimize(view.grab());
        const auto levelDone = Clock::now();
        bareModel.setStringList(names);
        bare.doItemsLayout();
        benchmark::DoNotOptimize(bare.grab());
        const auto bareDone = Clock::now();
        batchedModel.setStringList(names);
        batched.doItemsLayout();
        benchmark::DoNotOptimize(batched.grab());
        const auto batchedDone = Clock::now();
        batchedSeconds += std::chrono::duration<double>(batchedDone - bareDone).count();
        const double levelTime = std::chrono::duration<double>(levelDone - start).count();
        levelSeconds += levelTime;
        bareSeconds += std::chrono::duration<double>(bareDone - levelDone).count();
        state.SetIterationTime(levelTime);
    }
    state.counters["rows"] = double(model.rowCount() - 2);  // less the two spacers
    state.counters["bare_ms"] = 1000.0 * bareSeconds / double(state.iterations());
    state.counters["ratio"] = bareSeconds > 0 ? levelSeconds / bareSeconds : 0.0;
    state.counters["ratio_batched"] = batchedSeconds > 0 ? levelSeconds / batchedSeconds : 0.0;
}
BENCHMARK(LevelRefreshToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// The application lives in main, so it goes before the exit handlers run: destroyed among them, it
// would reach for Qt's font cache after that cache's own teardown.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
