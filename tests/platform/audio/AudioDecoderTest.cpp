#include "AudioFixtures.h"
#include "MediaFixtures.h"
#include "TestSupport.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/WavHeader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vellis {
namespace {

using testing::TempFolder;

double rmsOf(const QByteArray& pcm) {
    const qsizetype samples = pcm.size() / 2;
    if (samples == 0) return 0.0;
    double sum = 0.0;
    for (qsizetype i = 0; i < samples; ++i) {
        const double value = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
        sum += value * value;
    }
    return std::sqrt(sum / double(samples));
}

struct Fixture {
    const char* name;
    QString fileName;
    std::function<void(const QString& path)> write;
    double seconds;
    int sampleRate;
    int channels;
    const char* format;  // part of the container's short name
};

class AudioDecoderTest : public ::testing::Test {
protected:
    TempFolder folder;

    const std::vector<Fixture> withSound{
        {"AAC tone in an .m4a, 44.1 kHz stereo", "tone.m4a",
         [](const QString& path) { testing::writeToneM4a(path, 3.0, 44'100, 2); }, 3.0, 44'100, 2, "mp4"},
        {"a .mov with video and 48 kHz mono sound", "clip.mov",
         [](const QString& path) {
             testing::writeMediaFile(path, 2.0, true, testing::FixtureAudioTrack{48'000, 1});
         },
         2.0, 48'000, 1, "mov"},
        {"a WAV with a LIST chunk before its data, 22.05 kHz stereo", "list.wav",
         [](const QString& path) {
             const QByteArray stereo = QByteArray(qsizetype(1.5 * 22'050) * 4, '\0');
             testing::writeFileBytes(path, testing::wavWithListChunk(stereo, 22'050, 2));
         },
         1.5, 22'050, 2, "wav"},
        // Its header promises 3 s; the length is that of the samples that are there.
        {"a WAV cut off after 15 ms", "cut.wav",
         [](const QString& path) {
             testing::writeFileBytes(path, testing::cutOffWav(1, 48'000, QByteArray(480, '\x10')));
         },
         0.015, 16'000, 1, "wav"},
    };
};

TEST_F(AudioDecoderTest, FilesWithSoundReportTheirTrackAndConvertToThePlainWavOfTheProgramsFormat) {
    for (const Fixture& fixture : withSound) {
        const QString source = folder.file(fixture.fileName);
        fixture.write(source);

        MediaSource media(source);
        const AudioFileInfo info = media.info();
        EXPECT_NEAR(info.durationMs, fixture.seconds * 1000, 100) << fixture.name;
        EXPECT_EQ(info.sampleRate, fixture.sampleRate) << fixture.name;
        EXPECT_EQ(info.channels, fixture.channels) << fixture.name;
        EXPECT_TRUE(info.format.contains(QLatin1String(fixture.format)))
            << fixture.name << " " << info.format.toStdString();

        const QString wavPath = folder.file(fixture.fileName + ".wav");
        media.convertToWav(wavPath);
        const QByteArray wav = testing::readFileBytes(wavPath);
        ASSERT_GT(wav.size(), kWavHeaderBytes) << fixture.name;
        const QByteArray samples = wav.sliced(kWavHeaderBytes);
        // One header, ours, whatever the source carried; the samples follow at byte 44.
        EXPECT_EQ(wav.first(kWavHeaderBytes), wavHeader(quint32(samples.size()))) << fixture.name;
        EXPECT_NEAR(double(samples.size()) / audio::kBytesPerSecond, fixture.seconds, 0.1) << fixture.name;
    }
}

TEST_F(AudioDecoderTest, ToneSurvivesTheConversionToMono) {
    const QString source = folder.file("tone.m4a");
    testing::writeToneM4a(source, 2.0, 44'100, 2);
    MediaSource(source).convertToWav(folder.file("tone.wav"));
    const QByteArray samples = testing::readFileBytes(folder.file("tone.wav")).sliced(kWavHeaderBytes);
    // The tone's amplitude of 8,000 is about 5,657 RMS; silence or noise from a wrong format is not.
    EXPECT_NEAR(rmsOf(samples.sliced(audio::kBytesPerSecond / 2, audio::kBytesPerSecond)), 5'657, 600);
}

TEST_F(AudioDecoderTest, WhatIsNoMediaFileIsRefusedSayingWhatItIs) {
    testing::writeFileBytes(folder.file("notes.mp3"), QByteArray("this is not audio at all\n").repeated(40));
    testing::writeFileBytes(folder.file("empty.m4a"), QByteArray());
    // A demuxer picked by the name alone claims a track here that it never finds a frame of.
    testing::writeFileBytes(folder.file("zeros.mp3"), QByteArray(1'000'000, '\0'));
    testing::writeFileBytes(folder.file("header.wav"), testing::cutOffWav(1, 48'000, QByteArray()));
    QDir().mkpath(folder.file("folder.wav"));
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.file("pipe.wav")).constData(), 0600), 0);
    QFile::link("/dev/null", folder.file("device.wav"));
    struct Case {
        QString path;
        QString error;
    };
    const Case cases[] = {
        {folder.file("notes.mp3"), "“notes.mp3” is not an audio or video file that can be read."},
        {folder.file("zeros.mp3"), "“zeros.mp3” is not an audio or video file that can be read."},
        {folder.file("empty.m4a"), "“empty.m4a” is empty."},
        {folder.file("header.wav"), "“header.wav” contains no audio."},
        {folder.file("folder.wav"), "“folder.wav” is a folder, not an audio file."},
        {folder.file("pipe.wav"), "“pipe.wav” is a device, pipe or socket, not an audio file."},
        {folder.file("device.wav"), "“device.wav” is a device, pipe or socket, not an audio file."},
        {folder.file("gone.wav"), "“gone.wav” could not be found."},
        // Read as a file name, never as an address to fetch or a protocol to run.
        {QStringLiteral("http://127.0.0.1:9/voice.mp3"), "“voice.mp3” could not be found."},
        {QStringLiteral("concat:") + folder.file("notes.mp3"), "“notes.mp3” could not be found."},
    };
    for (const Case& c : cases) {
        try {
            MediaSource media(c.path);
            ADD_FAILURE() << c.path.toStdString() << ": opened";
        } catch (const AudioDecodeError& error) {
            EXPECT_EQ(error.message(), c.error) << c.path.toStdString();
        }
    }
}

TEST_F(AudioDecoderTest, AVideoWithoutSoundOpensWithoutATrackAndConvertsToNothing) {
    testing::writeMediaFile(folder.file("silent.mkv"), 1.0, true, std::nullopt);
    MediaSource media(folder.file("silent.mkv"));
    EXPECT_FALSE(media.hasAudioTrack());
    EXPECT_EQ(media.info().channels, 0);
    EXPECT_TRUE(media.info().format.contains("matroska"));
    const QString wavPath = folder.file("out.wav");
    testing::writeFileBytes(wavPath, "an older file");
    try {
        media.convertToWav(wavPath);
        ADD_FAILURE() << "converted";
    } catch (const AudioDecodeError& error) {
        EXPECT_EQ(error.message(), "“silent.mkv” has no audio track.");
    }
    EXPECT_FALSE(QFile::exists(wavPath));
}

TEST_F(AudioDecoderTest, ATrackThatDecodesToNoSamplesFailsAndLeavesNoWav) {
    // An MP3 track in a WAV file whose data holds no MP3 frame.
    testing::writeFileBytes(folder.file("silent.wav"),
                            testing::cutOffWav(0x55, 48'000, QByteArray(4'096, '\0')));
    MediaSource media(folder.file("silent.wav"));
    ASSERT_TRUE(media.hasAudioTrack());
    const QString wavPath = folder.file("out.wav");
    try {
        media.convertToWav(wavPath);
        ADD_FAILURE() << "converted";
    } catch (const AudioDecodeError& error) {
        EXPECT_EQ(error.message(), "“silent.wav” contains no audio.");
    }
    EXPECT_FALSE(QFile::exists(wavPath));
}

TEST_F(AudioDecoderTest, AProbeStopsAtItsByteAndTimeBounds) {
    const QString zeros = folder.file("zeros.mp3");
    QFile file(zeros);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(16 * 1024 * 1024));
    file.close();
    const qint64 readBefore = testing::bytesReadByProcess();
    try {
        MediaSource media(zeros, MediaProbeLimits{.maxBytes = 2 * 1024 * 1024});
        ADD_FAILURE() << "opened";
    } catch (const AudioDecodeError& error) {
        EXPECT_EQ(error.message(), "“zeros.mp3” is not an audio or video file that can be read.");
    }
    EXPECT_LT(testing::bytesReadByProcess() - readBefore, 4 * 1024 * 1024);

    // A good file too is refused when the probe has no time at all.
    testing::writeToneM4a(folder.file("tone.m4a"), 1.0, 16'000, 1);
    try {
        MediaSource media(folder.file("tone.m4a"), MediaProbeLimits{.maxMs = 0});
        ADD_FAILURE() << "opened";
    } catch (const AudioDecodeError& error) {
        EXPECT_EQ(error.message(), "“tone.m4a” took too long to read; it may not be an audio or video file.");
    }
    EXPECT_NO_THROW(MediaSource(folder.file("tone.m4a")));
}

}  // namespace
}  // namespace vellis
