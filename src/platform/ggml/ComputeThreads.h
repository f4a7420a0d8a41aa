#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vellis {

// How many threads the on-device models compute on; the one place that chooses them.
//
// ggml splits each operation across its threads and waits for the slowest one, so a thread that
// shares its core with another (a second hardware thread, or another busy program) holds every
// step back. The counts therefore follow the physical cores the process may run on, never the
// logical processors.
struct ComputeThreads {
    // Speech recognition stops scaling here: on a 16-core machine the encoder gains nothing past
    // 8 threads, and with the other cores busy each decoded token took 7 ms at 6 to 8 threads,
    // 20 to 40 ms at 12 and 60 to 130 ms at 16 (generated model of the base model's size, 11 s
    // of speech; bench/SpeechRecognitionBench.cpp measures it again).
    static constexpr int speechCap = 8;

    int speech = 1;              // one speech-recognition request
    int languageGeneration = 1;  // the language model, one token at a time
    int languagePrompt = 1;      // the language model, reading the prompt in batches

    // The choice for a machine of this many physical cores (at least one thread each).
    static ComputeThreads forPhysicalCores(int physicalCores);
    // This machine's choice, read once: the physical cores among the processors this process may
    // run on.
    static const ComputeThreads& machine();

    // Distinct (package, core) pairs of the online processors under a sysfs CPU folder
    // ("/sys/devices/system/cpu"), counting only processors in allowedCpus when it is not empty;
    // 0 when the folder tells nothing.
    static int physicalCoresFromSysfs(const QString& cpuFolder, const QList<int>& allowedCpus = {});
    // Distinct (physical id, core id) pairs in the text of /proc/cpuinfo, counting only
    // processors in allowedCpus when it is not empty; 0 when the text names no cores.
    static int physicalCoresFromCpuinfo(const QByteArray& cpuinfo, const QList<int>& allowedCpus = {});
    // The processor numbers of a sysfs CPU list such as "0-3,8,10-11"; empty when malformed.
    static QList<int> parseCpuList(const QByteArray& list);

    bool operator==(const ComputeThreads&) const = default;
};

}  // namespace vellis
