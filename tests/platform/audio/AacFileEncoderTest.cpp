/*
 * Encodes generated PCM tones to AAC and probes the resulting files for format and length. The
 * failure tests check that an encode that throws leaves the folder as it was: no partial output,
 * no temporary file, and an older output with its old bytes.
 */
#include "AudioFixtures.h"
#include "TestSupport.h"
#include "platform/audio/AacFileEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::probeAudioFile;
using testing::TempFolder;

// Subfolders are left out and the names come sorted, so the expected lists have to be in
// alphabetical order.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files);
}

TEST(AacFileEncoder, TenSecondsOfPcmBecomeTenSecondsOfAacInAnM4a) {
    TempFolder folder;
    testing::writeTonePcm(folder.file("take.pcm"), 10.0);
    encodePcmFileToAac(folder.file("take.pcm"), folder.file("take.m4a"), 16'000, 1);

    const auto facts = probeAudioFile(folder.file("take.m4a"));
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->container.contains("m4a")) << facts->container.toStdString();
    EXPECT_EQ(facts->codec, "aac");
    EXPECT_EQ(facts->sampleRate, 16'000);
    EXPECT_EQ(facts->channels, 1);
    // The tolerance leaves room for whole AAC blocks of 1,024 samples, which are 64 ms each at 16
    // kHz.
    EXPECT_NEAR(facts->durationMs, 10'000, 100);
    // Far smaller than the 320,000 bytes of PCM, and nothing else left in the folder.
    EXPECT_LT(QFileInfo(folder.file("take.m4a")).size(), 100'000);
    EXPECT_EQ(filesIn(folder.path()), (QStringList{"take.m4a", "take.pcm"}));
}

// A length that is not a whole number of encoder blocks still encodes to its full length.
TEST(AacFileEncoder, AShortLastBlockIsKept) {
    TempFolder folder;
    // At 16 kHz this is about 21,392 samples: 20 full blocks of 1,024 and a rest of 912.
    testing::writeTonePcm(folder.file("short.pcm"), 1.337);
    encodePcmFileToAac(folder.file("short.pcm"), folder.file("short.m4a"), 16'000, 1);
    const auto facts = probeAudioFile(folder.file("short.m4a"));
    ASSERT_TRUE(facts);
    EXPECT_NEAR(facts->durationMs, 1'337, 100);
}

TEST(AacFileEncoder, AFailureLeavesNoFileAndAnOlderOutputUntouched) {
    TempFolder folder;
    testing::writeTonePcm(folder.file("take.pcm"), 1.0);
    // In the second case below this file is the output itself and must survive the failed encode;
    // in the other two it is a bystander.
    testing::writeFileBytes(folder.file("old.m4a"), "older audio");

    struct Case {
        const char* name;
        QString pcm;
        QString out;
    };
    const Case cases[] = {
        {"output folder missing", folder.file("take.pcm"), folder.file("missing/take.m4a")},
        {"PCM file missing", folder.file("gone.pcm"), folder.file("old.m4a")},
        {"output is a folder's name", folder.file("take.pcm"), folder.path()},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(encodePcmFileToAac(c.pcm, c.out, 16'000, 1), AacEncodeError) << c.name;
        // Exactly the two files from the start may be there, so a leftover temporary file would
        // show up here.
        EXPECT_EQ(filesIn(folder.path()), (QStringList{"old.m4a", "take.pcm"})) << c.name;
        EXPECT_EQ(testing::readFileBytes(folder.file("old.m4a")), "older audio") << c.name;
    }
}

TEST(AacFileEncoder, AnUnwritableFolderAnswersAFailureAndLeavesNoFile) {
    TempFolder folder;
    testing::writeTonePcm(folder.file("take.pcm"), 1.0);
    QDir().mkdir(folder.file("locked"));
    // The owner may still list and enter the folder but cannot create files in it.
    QFile::setPermissions(folder.file("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop root, so a real attempt to create a file decides whether the
    // test means anything for this user.
    if (QFile probe(folder.file("locked/probe")); probe.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "this user writes into read-only folders (root)";
    EXPECT_THROW(encodePcmFileToAac(folder.file("take.pcm"), folder.file("locked/take.m4a"), 16'000, 1),
                 AacEncodeError);
    EXPECT_TRUE(filesIn(folder.file("locked")).isEmpty());
    // Gives the write permission back before the temporary folder goes out of scope.
    QFile::setPermissions(folder.file("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
}  // namespace vellis
