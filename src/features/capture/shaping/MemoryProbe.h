#pragma once

#include "base/framework/TimerFactory.h"
#include "features/capture/bridges/DeviceStats.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vellis {

// Samples the program's memory while the language model shapes a note: once at the start, then
// every 15 s, keeping the peak footprint and the lowest available memory. Stopping writes one
// diagnostic line to the console, never to the event log; by default the console is the logging
// category "vellis.capture.memory", which is off unless enabled.
class MemoryProbe {
public:
    static constexpr int kIntervalMs = 15'000;

    using Sampler = std::function<QCoro::Task<std::optional<DeviceStatsSnapshot>>()>;
    using Console = std::function<void(const QString& line)>;

    explicit MemoryProbe(TimerFactory& timers, Sampler sampler = &DeviceStats::read,
                         Console console = &writeToConsole);
    // Stops, when still running.
    ~MemoryProbe();
    MemoryProbe(const MemoryProbe&) = delete;
    MemoryProbe& operator=(const MemoryProbe&) = delete;

    void start();
    void stop();

    bool isRunning() const;
    // The peak footprint; none until a sample reported one above 0.
    std::optional<qint64> peakFootprintBytes() const;
    // The lowest available memory seen; none while unknown.
    std::optional<qint64> lowestAvailableBytes() const;

    // "[mem] peak footprint: 412 MB", with "  min available: 2048 MB  limit: 4096 MB" when the
    // lowest available figure is known; whole MiB, rounded down.
    static QString summaryLine(qint64 peakBytes, std::optional<qint64> lowestAvailableBytes);
    static void writeToConsole(const QString& line);

private:
    // Shared with the samples still being read, which may answer after the probe is gone.
    struct Figures {
        bool isRunning = false;
        qint64 peakBytes = 0;
        qint64 lowestAvailableBytes = -1;  // unknown
    };

    void sample();
    static QCoro::Task<> readSample(Sampler sampler, std::shared_ptr<Figures> figures);

    TimerFactory& _timers;
    Sampler _sampler;
    Console _console;
    std::shared_ptr<Figures> _figures = std::make_shared<Figures>();
    std::unique_ptr<Timer> _timer;
};

}  // namespace vellis
