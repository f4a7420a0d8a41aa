#include "core/pipeline/audio/ImportedMedia.h"

#include "MediaFixtures.h"
#include "TestSupport.h"
#include "platform/audio/AudioDecoder.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;

TEST(ImportedMedia, ExtensionIsTheShortLowerCasedTextAfterTheLastDotOfTheFileName) {
    struct Case {
        const char* path;
        const char* extension;
        const char* keptSuffix;
        bool isVideo;
    };
    const Case cases[] = {
        {"/m/talk.mp3", "mp3", ".mp3", false},
        {"/m/clip.MOV", "mov", ".mov", true},
        {"/m/clip.m4v", "m4v", ".m4v", true},
        {"/m/clip.avi", "avi", ".avi", true},
        {"/m/clip.mkv", "mkv", ".mkv", true},
        {"/m/clip.WebM", "webm", ".webm", true},
        {"/m/clip.mp4", "mp4", ".mp4", false},
        {"/m/voice.opus", "opus", ".opus", false},
        {"/m/voice.abcde", "abcde", ".abcde", false},  // a dot and five characters: still one
        {"/m/voice.opus5x", "", ".m4a", false},        // a dot and six: none
        {"/m/voice", "", ".m4a", false},
        {"/m/voice.", "", ".m4a", false},
        {"/a.b/c", "", ".m4a", false},  // the dot belongs to a folder
        {"C:\\a.b\\c", "", ".m4a", false},
        {"/a.mov/c", "", ".m4a", false},
        {"/m/archive.tar.gz", "gz", ".gz", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extensionOf(c.path), c.extension) << c.path;
        EXPECT_EQ(keptCopySuffix(c.path), c.keptSuffix) << c.path;
        EXPECT_EQ(pathIsUnambiguouslyVideo(c.path), c.isVideo) << c.path;
    }
}

TEST(ImportedMedia, ProbesReportDurationAndSoundAndNothingForUnreadableFiles) {
    testing::TempFolder folder;
    testing::writeToneM4a(folder.file("tone.m4a"), 2.0, 16'000, 1);
    testing::writeMediaFile(folder.file("silent.mkv"), 1.0, true, std::nullopt);
    testing::writeFileBytes(folder.file("junk.m4a"), QByteArray("junk").repeated(100));

    const std::optional<qint64> duration = runTask(probeAudioDurationMs(folder.file("tone.m4a")));
    ASSERT_TRUE(duration);
    EXPECT_NEAR(*duration, 2'000, 100);
    EXPECT_TRUE(hasAudioTrack(runTask(openMediaQuietly(folder.file("tone.m4a")))));

    EXPECT_FALSE(hasAudioTrack(runTask(openMediaQuietly(folder.file("silent.mkv")))));
    // What an audio import can decode has sound.
    EXPECT_THROW(runTask(openAudio(folder.file("silent.mkv"))), AudioDecodeError);
    EXPECT_EQ(runTask(probeAudioDurationMs(folder.file("junk.m4a"))), std::nullopt);
    EXPECT_EQ(runTask(openMediaQuietly(folder.file("junk.m4a"))), nullptr);
    EXPECT_EQ(runTask(probeAudioDurationMs(folder.file("missing.m4a"))), std::nullopt);
}

}  // namespace
}  // namespace vellis
