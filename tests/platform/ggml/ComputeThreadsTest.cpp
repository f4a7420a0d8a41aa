#include "platform/ggml/ComputeThreads.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace vellis {
namespace {

using testing::TempFolder;

// A sysfs CPU folder: the online list and each processor's package and core.
struct Processor {
    int cpu;
    int package;
    int core;
};
void writeCpuFolder(const QString& root, const QByteArray& online, const QList<Processor>& processors) {
    QDir().mkpath(root);
    if (!online.isNull()) testing::writeFileBytes(QDir(root).filePath("online"), online + "\n");
    for (const Processor& p : processors) {
        const QString topology = QDir(root).filePath(QStringLiteral("cpu%1/topology").arg(p.cpu));
        QDir().mkpath(topology);
        testing::writeFileBytes(topology + "/physical_package_id", QByteArray::number(p.package) + "\n");
        testing::writeFileBytes(topology + "/core_id", QByteArray::number(p.core) + "\n");
    }
}

QList<Processor> processors(int count, const std::function<Processor(int)>& of) {
    QList<Processor> all;
    for (int cpu = 0; cpu < count; ++cpu) all.append(of(cpu));
    return all;
}

TEST(ComputeThreads, CountsPhysicalCoresFromSysfs) {
    struct Case {
        const char* name;
        QByteArray online;
        QList<Processor> processors;
        QList<int> allowed;
        int cores;
    };
    const auto twoThreadsPerCore = processors(16, [](int cpu) { return Processor{cpu, 0, cpu % 8}; });
    const Case cases[] = {
        {"one thread per core",
         "0-15",
         processors(16, [](int cpu) { return Processor{cpu, 0, cpu}; }),
         {},
         16},
        {"two hardware threads per core", "0-15", twoThreadsPerCore, {}, 8},
        {"two packages numbering their cores alike",
         "0-7",
         processors(8, [](int cpu) { return Processor{cpu, cpu / 4, cpu % 4}; }),
         {},
         8},
        {"offline processors", "0-3,6", processors(8, [](int cpu) { return Processor{cpu, 0, cpu}; }), {}, 5},
        {"only the processors the process may use", "0-15", twoThreadsPerCore, {0, 1, 8, 9, 10}, 3},
        {"no online list",
         QByteArray(),
         processors(4, [](int cpu) { return Processor{cpu, 0, cpu}; }),
         {},
         0},
        {"a processor without its topology",
         "0-4",
         processors(4, [](int cpu) { return Processor{cpu, 0, cpu}; }),
         {},
         0},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        writeCpuFolder(folder.file("cpu"), c.online, c.processors);
        EXPECT_EQ(ComputeThreads::physicalCoresFromSysfs(folder.file("cpu"), c.allowed), c.cores) << c.name;
    }
}

TEST(ComputeThreads, CountsPhysicalCoresFromCpuinfo) {
    // Two packages of two cores with two hardware threads each, as the kernel lists them.
    QByteArray twoPackages;
    for (int cpu = 0; cpu < 8; ++cpu) {
        twoPackages += "processor\t: " + QByteArray::number(cpu) +
                       "\nmodel name\t: Some CPU @ 2.00GHz\nphysical id\t: " + QByteArray::number(cpu / 4) +
                       "\nsiblings\t: 4\ncore id\t\t: " + QByteArray::number(cpu % 2) +
                       "\ncpu cores\t: 2\nflags\t\t: fpu vme de\n\n";
    }
    const QByteArray withoutCores =
        "processor\t: 0\nBogoMIPS\t: 48.00\n\nprocessor\t: 1\nBogoMIPS\t: 48.00\n";
    EXPECT_EQ(ComputeThreads::physicalCoresFromCpuinfo(twoPackages), 4);
    EXPECT_EQ(ComputeThreads::physicalCoresFromCpuinfo(twoPackages, {0, 1, 2}), 2);
    // The last block needs no blank line after it.
    EXPECT_EQ(ComputeThreads::physicalCoresFromCpuinfo(twoPackages.chopped(2)), 4);
    EXPECT_EQ(ComputeThreads::physicalCoresFromCpuinfo(withoutCores), 0);
    EXPECT_EQ(ComputeThreads::physicalCoresFromCpuinfo(QByteArray()), 0);
}

TEST(ComputeThreads, ReadsSysfsProcessorLists) {
    EXPECT_EQ(ComputeThreads::parseCpuList("0-3,8,10-11\n"), (QList<int>{0, 1, 2, 3, 8, 10, 11}));
    EXPECT_EQ(ComputeThreads::parseCpuList("5"), QList<int>{5});
    for (const char* malformed : {"", "0-", "3-1", "a", "1,,2", "0-2-4", "-1"})
        EXPECT_TRUE(ComputeThreads::parseCpuList(malformed).isEmpty()) << malformed;
}

TEST(ComputeThreads, TokenStepsStopAtTheCapAndPromptsTakeEveryCore) {
    constexpr int cap = ComputeThreads::tokenStepCap;
    struct Case {
        int cores;
        ComputeThreads expected;
    };
    const Case cases[] = {
        {0, {1, 1, 1}}, {4, {4, 4, 4}}, {cap, {cap, cap, cap}}, {16, {cap, cap, 16}}, {64, {cap, cap, 64}},
    };
    for (const Case& c : cases) EXPECT_EQ(ComputeThreads::forPhysicalCores(c.cores), c.expected) << c.cores;
    const ComputeThreads& machine = ComputeThreads::machine();
    EXPECT_GE(machine.speech, 1);
    EXPECT_LE(machine.speech, cap);
    EXPECT_GE(machine.languagePrompt, machine.languageGeneration);
}

}  // namespace
}  // namespace vellis
