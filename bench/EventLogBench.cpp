// Event-log throughput: lines per second logged from 4 threads and written to the file.
#include "base/framework/EventLog.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

// init() waits on a future, which needs an application object.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "EventLogBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

void BM_EventLogFourThreads(benchmark::State& state) {
    ensureApplication();
    constexpr int threads = 4;
    const int perThread = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto log = std::make_unique<vellis::EventLog>();
        QCoro::waitFor(log->init(folder.path()));
        state.ResumeTiming();

        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&log, t, perThread] {
                for (int i = 0; i < perThread; ++i)
                    log->log(QStringLiteral("bench.line"), QStringLiteral("thread %1 line %2").arg(t).arg(i));
            });
        for (auto& worker : workers) worker.join();
        log->waitForWrites();

        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * threads * perThread);
}
BENCHMARK(BM_EventLogFourThreads)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
