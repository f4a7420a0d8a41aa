// A program of its own, linked as the application is: the platform layer without FFmpeg and without
// the test fixtures that use it. It starts with neither the media module nor FFmpeg loaded, and its
// first decode loads both, the module from VELLIS_EXPECTED_MEDIA_MODULE.
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/MediaModuleLoader.h"
#include "platform/audio/WavHeader.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <link.h>

#include <cmath>
#include <cstdlib>

namespace vellis {
namespace {

// The files of the shared objects in the process, as the dynamic linker knows them.
QStringList loadedObjects() {
    QStringList objects;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name) {
                const QFileInfo file(QString::fromLocal8Bit(info->dlpi_name));
                static_cast<QStringList*>(data)->append(file.canonicalFilePath());
            }
            return 0;
        },
        &objects);
    return objects;
}

QStringList ffmpegLibraries(const QStringList& objects) {
    static const QRegularExpression ffmpeg(QStringLiteral("/lib(avcodec|avformat|avutil|swresample)\\.so"));
    return objects.filter(ffmpeg);
}

// A quarter of a second of a tone in the program's own WAV format.
void writeToneWav(const QString& path) {
    constexpr int kSamples = 4'000;
    QByteArray samples(kSamples * 2, Qt::Uninitialized);
    for (int i = 0; i < kSamples; ++i)
        qToLittleEndian(qint16(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / 16'000.0)), samples.data() + 2 * i);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(wavHeader(quint32(samples.size())) + samples), kWavHeaderBytes + samples.size());
}

TEST(MediaModuleLoading, TheFirstDecodeLoadsTheModuleAndFfmpegWithIt) {
    const char* expectedPath = std::getenv("VELLIS_EXPECTED_MEDIA_MODULE");
    ASSERT_NE(expectedPath, nullptr) << "VELLIS_EXPECTED_MEDIA_MODULE names the module to be loaded";
    const QString expected = QFileInfo(QString::fromLocal8Bit(expectedPath)).canonicalFilePath();
    ASSERT_FALSE(expected.isEmpty()) << expectedPath << " does not exist";

    const QStringList atStart = loadedObjects();
    EXPECT_EQ(ffmpegLibraries(atStart).join('\n').toStdString(), "") << "FFmpeg is loaded before any decode";
    EXPECT_FALSE(atStart.contains(expected)) << "the media module is loaded before any decode";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeToneWav(folder.filePath(QStringLiteral("tone.wav")));
    MediaSource media(folder.filePath(QStringLiteral("tone.wav")));
    EXPECT_EQ(media.info().sampleRate, 16'000);
    EXPECT_EQ(media.info().durationMs, 250);
    media.convertToWav(folder.filePath(QStringLiteral("decoded.wav")));
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("decoded.wav"))).size(), kWavHeaderBytes + 8'000);

    const QStringList afterDecoding = loadedObjects();
    EXPECT_TRUE(afterDecoding.contains(expected)) << afterDecoding.join('\n').toStdString();
    EXPECT_FALSE(ffmpegLibraries(afterDecoding).isEmpty()) << afterDecoding.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(MediaModuleLoader::current().loadedPath()).canonicalFilePath(), expected);
}

}  // namespace
}  // namespace vellis
