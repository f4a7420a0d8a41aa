// Importing a folder of 5,000 small Markdown files (50 directories of 100) as a notebook: the walk,
// which keeps paths only, then each file read when its note is made. In the same run the same texts,
// already in memory, are imported straight through importMarkdown, so "vs_direct" is the time ratio
// of the whole folder import to the note writes alone: the overhead of walking, reading and making
// folders. "peak_rss_growth_kb" is how far the process's peak resident memory rose during the folder
// import (the peak is reset just before it).
#include <benchmark/benchmark.h>

#include "base/framework/RunOnWorker.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NoteRepositories.h"
#include "core/text/FolderImportRun.h"
#include "core/text/FolderWalk.h"
#include "core/text/MarkdownImport.h"
#include "features/notes/add/RepositoryImportStore.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace vellis;
using bench::await;

constexpr int kDirectories = 50;
constexpr int kFilesPerDirectory = 100;

const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString kNode = QStringLiteral("4b0d6a8e-3f51-4c1e-9d2a-7e6f5a4b3c21");

QByteArray noteText(int i) {
    return QStringLiteral(
               "# Note %1\n\nA short paragraph about item %1, with **bold** words.\n\n"
               "- first point\n- second point\n  - nested %1\n\n> a quote\n")
        .arg(i)
        .toUtf8();
}

// The process's peak resident memory in kB (VmHWM), and a way to start a new peak.
qint64 peakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}
void resetPeakRss() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

QCoro::Task<QString> importFolder(NoteRepositories& repositories, QString root) {
    FolderWalkResult walk = co_await runOnWorker([root] { return walkTextFiles(root); });
    RepositoryImportStore store(*repositories.notes, *repositories.notebooks);
    FolderImportRun run(store, std::move(walk.files));
    co_return co_await run.run(importedNotebookName(root));
}

QCoro::Task<int> importDirectly(NoteRepositories& repositories, QList<QString> texts) {
    const QString notebook = co_await repositories.notebooks->createNotebook(QStringLiteral("Direct"));
    double position = co_await repositories.notes->nextNotePosition();
    for (const QString& text : texts) {
        co_await importMarkdown(*repositories.notes, notebook, text, std::nullopt, QStringLiteral("fallback"),
                                position);
        position += 1000;
    }
    co_return int(texts.size());
}

void BM_FolderImport(benchmark::State& state) {
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("Imported"));
    QList<QString> texts;
    for (int d = 0; d < kDirectories; ++d) {
        const QString directory = root + QStringLiteral("/topic %1").arg(d);
        QDir().mkpath(directory);
        for (int f = 0; f < kFilesPerDirectory; ++f) {
            const QByteArray text = noteText(d * kFilesPerDirectory + f);
            QFile file(directory + QStringLiteral("/note %1.md").arg(f));
            file.open(QIODevice::WriteOnly);
            file.write(text);
            texts << QString::fromUtf8(text);
        }
    }
    // Each import gets a store of its own, so neither writes into a store the other has grown.
    std::unique_ptr<VellisDatabase> folderDatabase =
        await(VellisDatabase::open(kKey, kNode, folder.filePath(QStringLiteral("data/folder.db"))));
    std::unique_ptr<VellisDatabase> directDatabase =
        await(VellisDatabase::open(kKey, kNode, folder.filePath(QStringLiteral("data/direct.db"))));
    NoteRepositories folderRepositories(*folderDatabase);
    NoteRepositories directRepositories(*directDatabase);

    double ratio = 0;
    qint64 growth = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        resetPeakRss();
        const qint64 before = peakRssKb();
        timer.start();
        benchmark::DoNotOptimize(await(importFolder(folderRepositories, root)));
        const double folderSeconds = timer.nsecsElapsed() / 1e9;
        growth = peakRssKb() - before;
        timer.restart();
        benchmark::DoNotOptimize(await(importDirectly(directRepositories, texts)));
        const double directSeconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(folderSeconds);
        ratio = folderSeconds / directSeconds;
    }
    state.counters["vs_direct"] = ratio;
    state.counters["peak_rss_growth_kb"] = double(growth);
    state.counters["files"] = kDirectories * kFilesPerDirectory;
    folderDatabase->closeNow();
    directDatabase->closeNow();
}
BENCHMARK(BM_FolderImport)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
