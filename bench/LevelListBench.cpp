// A notebook level of 20,000 notes refreshed and painted: the rows built from the notes, handed
// to the level's list model, laid out and the first screen of note cards painted, against a bare
// QListView painting the same titles from a string list model in the same run. The "ratio"
// counter is the level's time over the bare list's.
#include <benchmark/benchmark.h>

#include "features/notes/shelf/ShelfListModel.h"
#include "features/notes/shelf/ShelfListView.h"
#include "features/notes/shelf/ShelfRowDelegate.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>

#include <chrono>
#include <memory>

namespace {

using namespace vellis;

constexpr int kNotes = 20'000;

QApplication& app() {
    static int argc = 1;
    static char name[] = "LevelListBench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

QList<ShelfRow> levelRows(int edit) {
    QList<ShelfRow> rows;
    rows.reserve(kNotes);
    for (int i = 0; i < kNotes; ++i) {
        ShelfRow row;
        row.kind = ShelfRow::Kind::note;
        row.key = QStringLiteral("note-%1").arg(i);
        row.card = NoteCardContent{QStringLiteral("Note number %1 (%2)").arg(i).arg(edit),
                                   QStringLiteral("The first words of note %1, as its list row shows them").arg(i),
                                   QStringLiteral("12:%1").arg(i % 60, 2, 10, QLatin1Char('0')), i % 50 == 0, false};
        rows << row;
    }
    return rows;
}

QStringList titles(int edit) {
    QStringList out;
    out.reserve(kNotes);
    for (int i = 0; i < kNotes; ++i) out << QStringLiteral("Note number %1 (%2)").arg(i).arg(edit);
    return out;
}

void LevelRefreshToFirstPaint(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    app();
    ShelfListModel model;
    ShelfRowDelegate delegate(model);
    ShelfListView view;
    view.setShelf(&model, &delegate);
    view.resize(400, 900);
    view.show();
    QStringListModel bareModel;
    QListView bare;
    bare.setModel(&bareModel);
    bare.resize(400, 900);
    bare.show();

    double levelSeconds = 0, bareSeconds = 0;
    int edit = 0;
    for (auto _ : state) {
        // A fresh set of rows each time, as a reload of the level hands over.
        const QList<ShelfRow> rows = levelRows(edit);
        const QStringList names = titles(edit);
        ++edit;
        const auto start = Clock::now();
        model.setRows(rows);
        view.doItemsLayout();
        benchmark::DoNotOptimize(view.grab());
        const auto levelDone = Clock::now();
        bareModel.setStringList(names);
        bare.doItemsLayout();
        benchmark::DoNotOptimize(bare.grab());
        const auto bareDone = Clock::now();
        const double levelTime = std::chrono::duration<double>(levelDone - start).count();
        levelSeconds += levelTime;
        bareSeconds += std::chrono::duration<double>(bareDone - levelDone).count();
        state.SetIterationTime(levelTime);
    }
    state.counters["rows"] = double(model.rowCount());
    state.counters["bare_ms"] = 1000.0 * bareSeconds / double(state.iterations());
    state.counters["ratio"] = bareSeconds > 0 ? levelSeconds / bareSeconds : 0.0;
}
BENCHMARK(LevelRefreshToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
