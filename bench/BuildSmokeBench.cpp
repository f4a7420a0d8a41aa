#include <benchmark/benchmark.h>

#include "core/app/Clock.h"

static void SystemClockReadMs(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vellis::SystemClock::instance().nowMs());
}
BENCHMARK(SystemClockReadMs);

BENCHMARK_MAIN();
