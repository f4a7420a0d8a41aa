#include "AudioFixtures.h"
#include "ManualClock.h"
#include "MediaFixtures.h"
#include "TestSupport.h"
#include "base/framework/EventLog.h"
#include "platform/audio/AacFileEncoder.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::CapturedLogCategory;
using testing::CapturedStderr;
using testing::TempFolder;

// Work that makes FFmpeg talk: the encoder's closing statistics, and a WAV cut off before the
// samples its header promises.
void encodeAndDecodeACutOffFile(const TempFolder& folder) {
    testing::writeTonePcm(folder.file("take.pcm"), 1.0);
    encodePcmFileToAac(folder.file("take.pcm"), folder.file("take.m4a"), 16'000, 1);
    testing::writeFileBytes(folder.file("cut.wav"), testing::cutOffWav(1, 48'000, QByteArray(480, '\x10')));
    MediaSource(folder.file("cut.wav")).convertToWav(folder.file("cut-decoded.wav"));
}

TEST(FfmpegLog, EncodingAndDecodingSayNothingOnTheConsole) {
    TempFolder folder;
    CapturedStderr console;
    encodeAndDecodeACutOffFile(folder);
    const QByteArray said = console.text();
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
}

TEST(FfmpegLog, TheLibrarysMessagesAreThereWhenTheirCategoryIsTurnedOn) {
    TempFolder folder;
    CapturedLogCategory ffmpeg(QStringLiteral("vellis.media.ffmpeg"));
    encodeAndDecodeACutOffFile(folder);
    const QStringList messages = ffmpeg.messages();
    EXPECT_TRUE(messages.filter("Qavg").size() == 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.filter("[wav @ ").size() >= 1) << messages.join('\n').toStdString();
}

TEST(FfmpegLog, OnlyFatalErrorsBecomeAnEvent) {
    TempFolder folder;
    testing::ManualClock clock;
    EventLog log(clock);
    testing::runTask(log.init(folder.path()));
    CapturedLogCategory ffmpeg(QStringLiteral("vellis.media.ffmpeg"));
    struct Case {
        int level;
        const char* line;
    };
    const Case cases[] = {
        {AV_LOG_PANIC, "[mp3 @ 0x1] the panic"},      {AV_LOG_FATAL, "[aac @ 0x2] the fatal error"},
        {AV_LOG_ERROR, "[mp3 @ 0x3] Header missing"}, {AV_LOG_WARNING, "[wav @ 0x4] Packet corrupt"},
        {AV_LOG_INFO, "[aac @ 0x5] Qavg: 827.767"},
    };
    for (const Case& c : cases) ffmpeg::routeLogLine(log, c.level, QString::fromUtf8(c.line));
    log.waitForWrites();
    QStringList events;
    for (const QString& line :
         QString::fromUtf8(testing::readFileBytes(folder.file(EventLog::currentFileName)))
             .split('\n', Qt::SkipEmptyParts))
        events << line.section(' ', 1);
    EXPECT_EQ(events, (QStringList{"media.ffmpeg-error [mp3 @ 0x1] the panic",
                                   "media.ffmpeg-error [aac @ 0x2] the fatal error"}));
    EXPECT_EQ(ffmpeg.messages(), (QStringList{"[mp3 @ 0x3] Header missing", "[wav @ 0x4] Packet corrupt",
                                              "[aac @ 0x5] Qavg: 827.767"}));
}

}  // namespace
}  // namespace vellis
