// The reload of an open 20,000-note list after one note changed, timed against the repository
// query that reload runs, in the same run: the "ratio" counter is the reload's time over the
// query's. The reload includes the announcement reaching the model, the query on the database
// thread and the rows brought in line (one changed row); the second benchmark also has the list
// shown in a list view, which lays out and repaints.
#include <benchmark/benchmark.h>

#include "core/data/database/TableChanges.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NoteRepositories.h"
#include "features/notes/models/NoteListModel.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "support/AwaitTask.h"
#include "ui/widgets/VellisListView.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace vellis;

constexpr int kNotes = 20'000;
const QString kNotebook = QStringLiteral("nb");

using vellis::bench::await;

void fill(SqlCrdt& crdt) {
    crdt.transaction([](CrdtExecutor& tx) {
        tx.execute(
            QStringLiteral("INSERT INTO notebooks (id, name, position, created_at) VALUES (?1, ?1, 1000, 0)"),
            {kNotebook});
        for (int i = 0; i < kNotes; ++i) {
            tx.execute(QStringLiteral(
                           "INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, "
                           "created_at) VALUES (?1, ?2, ?3, ?4, '', 'outline', ?5, ?6)"),
                       {QStringLiteral("note-%1").arg(i), kNotebook, QStringLiteral("Note number %1").arg(i),
                        QStringLiteral("The first words of note %1, as its list row shows them").arg(i),
                        1000.0 * (i + 1), qint64(1'700'000'000'000) + qint64(i) * 60'000});
        }
    });
}

struct Store {
    Store() {
        store = std::make_shared<OpenNoteStore>();
        store->db = await(VellisDatabase::open(
            QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"),
            QUuid::createUuid().toString(QUuid::WithoutBraces),
            folder.filePath(QStringLiteral("vellis.db"))));
        store->db->runBlocking([](SqlCrdt& crdt) { fill(crdt); });
        store->repositories = NoteRepositories(*store->db);
        store->changes = std::make_unique<TableChanges>(*store->db);
    }

    QTemporaryDir folder;
    std::shared_ptr<OpenNoteStore> store;
};

// Made by the first benchmark, let go by main while the application still runs.
std::unique_ptr<Store> fixture;

Store& shared() {
    if (!fixture) fixture = std::make_unique<Store>();
    return *fixture;
}

void waitUntilLoaded(StoreListModel& model) {
    QEventLoop loop;
    QObject::connect(&model, &StoreListModel::loaded, &loop, [&] {
        if (!model.isLoading()) loop.quit();
    });
    loop.exec();
}

void compareReload(benchmark::State& state, bool shownInView) {
    using Clock = std::chrono::steady_clock;
    Store& fixture = shared();
    // Every note in one page: the reload reads the whole list, as the query it is timed against.
    NoteListModel model(fixture.store, kNotebook, {}, nullptr, kNotes);
    std::unique_ptr<VellisListView> view;
    if (shownInView) {
        view = std::make_unique<VellisListView>();
        view->resize(420, 800);
        view->setModel(&model);
        view->show();
    }
    waitUntilLoaded(model);
    if (model.rowCount() != kNotes) state.SkipWithError("the list did not load every note");

    double reloadSeconds = 0, querySeconds = 0;
    int edit = 0;
    for (auto _ : state) {
        // One note changes; its announcement is on its way to the model when the clock starts.
        const QString id = QStringLiteral("note-%1").arg((edit * 7919) % kNotes);
        const QString title = QStringLiteral("Edited %1").arg(edit++);
        fixture.store->db->runBlocking([&](SqlCrdt& crdt) {
            crdt.execute(QStringLiteral("UPDATE notes SET title = ?1 WHERE id = ?2"), {title, id});
        });
        const auto start = Clock::now();
        waitUntilLoaded(model);
        const auto reloaded = Clock::now();
        const QList<Note> notes = await(fixture.store->repositories.notes->getNotesInNotebook(kNotebook));
        const auto queried = Clock::now();
        benchmark::DoNotOptimize(notes.size());
        if (model.at(model.rowOfKey(id)).title != title) state.SkipWithError("the reload missed the edit");
        const double reloadTime = std::chrono::duration<double>(reloaded - start).count();
        reloadSeconds += reloadTime;
        querySeconds += std::chrono::duration<double>(queried - reloaded).count();
        state.SetIterationTime(reloadTime);
    }
    state.counters["rows"] = double(model.rowCount());
    state.counters["query_ms"] = 1000.0 * querySeconds / double(state.iterations());
    state.counters["ratio"] = querySeconds > 0 ? reloadSeconds / querySeconds : 0.0;
}

void ReloadListModel(benchmark::State& state) {
    compareReload(state, false);
}
BENCHMARK(ReloadListModel)->UseManualTime()->Unit(benchmark::kMillisecond);

void ReloadListModelShownInListView(benchmark::State& state) {
    compareReload(state, true);
}
BENCHMARK(ReloadListModelShownInListView)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The application lives in main and outlasts the store: destroyed among the exit handlers, it
// would reach for Qt's font cache after that cache's own teardown.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture.reset();
    return 0;
}
