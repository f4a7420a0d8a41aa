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
    };
};

TEST_F(AudioDecoderTest, FilesWithSoundReportTheirTrackAndConvertToThePlainWavOfTheProgramsFormat) {
    for (const Fixture& fixture : withSound) {
        const QString source = folder.file(fixture.fileName);
        fixture.write(source);

        const AudioFileInfo info = AudioDecoder::info(source);
        EXPECT_NEAR(info.durationMs, fixture.seconds * 1000, 100) << fixture.name;
        EXPECT_EQ(info.sampleRate, fixture.sampleRate) << fixture.name;
        EXPECT_EQ(info.channels, fixture.channels) << fixture.name;
        EXPECT_TRUE(info.format.contains(QLatin1String(fixture.format)))
            << fixture.name << " " << info.format.toStdString();

        const QString wavPath = folder.file(fixture.fileName + ".wav");
        AudioDecoder::convertToWav(source, wavPath);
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
    AudioDecoder::convertToWav(source, folder.file("tone.wav"));
    const QByteArray samples = testing::readFileBytes(folder.file("tone.wav")).sliced(kWavHeaderBytes);
    // The tone's amplitude of 8,000 is about 5,657 RMS; silence or noise from a wrong format is not.
    EXPECT_NEAR(rmsOf(samples.sliced(audio::kBytesPerSecond / 2, audio::kBytesPerSecond)), 5'657, 600);
}

TEST_F(AudioDecoderTest, FilesWithoutUsableSoundFailAndLeaveNoWav) {
    testing::writeMediaFile(folder.file("silent.mkv"), 1.0, true, std::nullopt);
    testing::writeFileBytes(folder.file("notes.mp3"), QByteArray("this is not audio at all").repeated(40));
    testing::writeFileBytes(folder.file("empty.m4a"), QByteArray());
    struct Case {
        const char* name;
        QString path;
        bool hasInfo;  // the container is readable, with no audio track in it
    };
    const Case cases[] = {
        {"video without sound", folder.file("silent.mkv"), true},
        {"not a media file", folder.file("notes.mp3"), false},
        {"empty file", folder.file("empty.m4a"), false},
        {"missing file", folder.file("gone.wav"), false},
        // Read as a file name, never as an address to fetch or a protocol to run.
        {"a network address", QStringLiteral("http://127.0.0.1:9/voice.mp3"), false},
        {"a protocol prefix", QStringLiteral("concat:") + folder.file("notes.mp3"), false},
    };
    for (const Case& c : cases) {
        if (c.hasInfo) {
            const AudioFileInfo info = AudioDecoder::info(c.path);
            EXPECT_EQ(info.channels, 0) << c.name;
            EXPECT_TRUE(info.format.contains("matroska")) << c.name;
        } else {
            EXPECT_THROW(AudioDecoder::info(c.path), AudioDecodeError) << c.name;
        }
        const QString wavPath = folder.file("out.wav");
        try {
            AudioDecoder::convertToWav(c.path, wavPath);
            ADD_FAILURE() << c.name << ": converted";
        } catch (const AudioDecodeError& error) {
            EXPECT_FALSE(QString::fromUtf8(error.what()).isEmpty()) << c.name;
        }
        EXPECT_FALSE(QFile::exists(wavPath)) << c.name;
    }
}

}  // namespace
}  // namespace vellis
