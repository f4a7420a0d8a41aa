#include "platform/ggml/ComputeThreads.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QThread>

#include <sched.h>

#include <algorithm>
#include <utility>

namespace vellis {
namespace {

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(1 << 20);
}

bool readNumber(const QString& path, int& value) {
    bool isNumber = false;
    value = readSmallFile(path).trimmed().toInt(&isNumber);
    return isNumber;
}

// The processors this process may run on; empty when the system does not say.
QList<int> allowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return {};
    QList<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.append(cpu);
    return cpus;
}

}  // namespace

QList<int> ComputeThreads::parseCpuList(const QByteArray& list) {
    QList<int> cpus;
    const QByteArray trimmed = list.trimmed();
    if (trimmed.isEmpty()) return cpus;
    for (const QByteArray& part : trimmed.split(',')) {
        const QList<QByteArray> bounds = part.split('-');
        bool firstOk = false;
        bool lastOk = false;
        const int first = bounds.value(0).toInt(&firstOk);
        const int last = bounds.size() == 2 ? bounds[1].toInt(&lastOk) : first;
        if (bounds.size() == 1) lastOk = firstOk;
        if (!firstOk || !lastOk || bounds.size() > 2 || first < 0 || last < first) return {};
        for (int cpu = first; cpu <= last; ++cpu) cpus.append(cpu);
    }
    return cpus;
}

int ComputeThreads::physicalCoresFromSysfs(const QString& cpuFolder, const QList<int>& allowedCpus) {
    const QDir folder(cpuFolder);
    const QList<int> online = parseCpuList(readSmallFile(folder.filePath(QStringLiteral("online"))));
    QSet<std::pair<int, int>> cores;
    for (int cpu : online) {
        if (!allowedCpus.isEmpty() && !allowedCpus.contains(cpu)) continue;
        const QString topology = folder.filePath(QStringLiteral("cpu%1/topology/").arg(cpu));
        int package = 0;
        int core = 0;
        if (!readNumber(topology + QStringLiteral("physical_package_id"), package) ||
            !readNumber(topology + QStringLiteral("core_id"), core))
            return 0;
        cores.insert({package, core});
    }
    return int(cores.size());
}

int ComputeThreads::physicalCoresFromCpuinfo(const QByteArray& cpuinfo, const QList<int>& allowedCpus) {
    QSet<std::pair<int, int>> cores;
    // One block of "key : value" lines per processor, blocks apart by a blank line.
    int processor = -1;
    int package = 0;
    int core = -1;
    const auto closeBlock = [&] {
        if (processor >= 0 && core >= 0 && (allowedCpus.isEmpty() || allowedCpus.contains(processor)))
            cores.insert({package, core});
        processor = -1;
        package = 0;
        core = -1;
    };
    for (const QByteArray& line : cpuinfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) {
            if (line.trimmed().isEmpty()) closeBlock();
            continue;
        }
        const QByteArray key = line.left(colon).trimmed();
        bool isNumber = false;
        const int value = line.mid(colon + 1).trimmed().toInt(&isNumber);
        if (!isNumber) continue;
        if (key == "processor") {
            closeBlock();
            processor = value;
        } else if (key == "physical id") {
            package = value;
        } else if (key == "core id") {
            core = value;
        }
    }
    closeBlock();
    return int(cores.size());
}

ComputeThreads ComputeThreads::forPhysicalCores(int physicalCores) {
    const int cores = std::max(1, physicalCores);
    ComputeThreads threads;
    threads.speech = std::min(cores, tokenStepCap);
    threads.languageGeneration = std::min(cores, tokenStepCap);
    threads.languagePrompt = cores;
    return threads;
}

const ComputeThreads& ComputeThreads::machine() {
    static const ComputeThreads chosen = [] {
        const QList<int> allowed = allowedProcessors();
        int cores = physicalCoresFromSysfs(QStringLiteral("/sys/devices/system/cpu"), allowed);
        if (cores < 1)
            cores = physicalCoresFromCpuinfo(readSmallFile(QStringLiteral("/proc/cpuinfo")), allowed);
        // Nothing tells the cores apart: every processor the process may use counts as one.
        if (cores < 1) cores = allowed.isEmpty() ? QThread::idealThreadCount() : int(allowed.size());
        return forPhysicalCores(cores);
    }();
    return chosen;
}

}  // namespace vellis
