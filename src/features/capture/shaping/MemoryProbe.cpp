#include "features/capture/shaping/MemoryProbe.h"

#include "base/framework/RunDetached.h"

#include <QLoggingCategory>

namespace vellis {

namespace {

// A developer's figure, not news for whoever runs the program: off unless asked for with
// QT_LOGGING_RULES="vellis.capture.memory.debug=true".
Q_LOGGING_CATEGORY(lcMemory, "vellis.capture.memory", QtWarningMsg)

constexpr qint64 kBytesPerMiB = 1'048'576;
constexpr int kLimitMiB = 4096;

}  // namespace

MemoryProbe::MemoryProbe(TimerFactory& timers, Sampler sampler, Console console)
    : _timers(timers), _sampler(std::move(sampler)), _console(std::move(console)) {}

MemoryProbe::~MemoryProbe() {
    stop();
}

void MemoryProbe::start() {
    if (_figures->isRunning) return;
    _figures->isRunning = true;
    sample();
    _timer = _timers.periodic(kIntervalMs, [this] { sample(); });
}

void MemoryProbe::stop() {
    if (!_figures->isRunning) return;
    _timer.reset();
    _figures->isRunning = false;
    if (_console) _console(summaryLine(_figures->peakBytes, lowestAvailableBytes()));
}

bool MemoryProbe::isRunning() const {
    return _figures->isRunning;
}

std::optional<qint64> MemoryProbe::peakFootprintBytes() const {
    if (_figures->peakBytes > 0) return _figures->peakBytes;
    return std::nullopt;
}

std::optional<qint64> MemoryProbe::lowestAvailableBytes() const {
    if (_figures->lowestAvailableBytes >= 0) return _figures->lowestAvailableBytes;
    return std::nullopt;
}

void MemoryProbe::sample() {
    runDetached(readSample(_sampler, _figures));
}

QCoro::Task<> MemoryProbe::readSample(Sampler sampler, std::shared_ptr<Figures> figures) {
    QCoro::Task<std::optional<DeviceStatsSnapshot>> reading = sampler();
    const std::optional<DeviceStatsSnapshot> stats = co_await std::move(reading);
    // A sample that answers after the stop is no longer part of what was printed.
    if (!stats || !figures->isRunning) co_return;
    if (stats->physFootprintBytes && *stats->physFootprintBytes > figures->peakBytes)
        figures->peakBytes = *stats->physFootprintBytes;
    if (stats->availableBytes &&
        (figures->lowestAvailableBytes < 0 || *stats->availableBytes < figures->lowestAvailableBytes))
        figures->lowestAvailableBytes = *stats->availableBytes;
}

QString MemoryProbe::summaryLine(qint64 peakBytes, std::optional<qint64> lowestAvailableBytes) {
    QString line = QStringLiteral("[mem] peak footprint: %1 MB").arg(peakBytes / kBytesPerMiB);
    if (lowestAvailableBytes)
        line += QStringLiteral("  min available: %1 MB  limit: %2 MB")
                    .arg(*lowestAvailableBytes / kBytesPerMiB)
                    .arg(kLimitMiB);
    return line;
}

void MemoryProbe::writeToConsole(const QString& line) {
    qCDebug(lcMemory).noquote() << line;
}

}  // namespace vellis
