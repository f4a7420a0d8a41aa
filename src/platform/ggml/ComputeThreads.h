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
// logical processors. Work that goes a token at a time (speech recognition, generating text) is
// capped where it stops getting faster; reading a prompt in batches takes every physical core.
struct ComputeThreads {
    // Speech recognition stops scaling here. Measured on a 16-core machine with about half its
    // cores busy elsewhere (a generated model of the base model's size, 11 s of speech, median of
    // 5 interleaved runs): encoding took 485 ms at 6 threads, 401 ms at 8, 420 at 10, 584 at 12
    // and 691 at 16; each decoded token 5.9 ms at 6, 5.2 at 8, 18 at 10, 21 at 12 and 32 at 16.
    // bench/SpeechRecognitionBench.cpp compares the choice with the former 6 threads.
    static constexpr int tokenStepCap = 8;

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
