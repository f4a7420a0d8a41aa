/*
 * Plays short generated recordings through the real media backend and checks loading, the reported
 * length, failures and one load overtaking another. The fixture writes a two-second tone as raw
 * PCM and turns it into a WAV and an AAC file, which the tests then load. The coroutines run to
 * their end through runTask, and a machine without a usable backend skips the tests.
 */
#include "multimedia/QtAudioBackend.h"
#include "platform/audio/AacFileEncoder.h"

#include "AudioFixtures.h"
#include "IgnoredLeaks.h"
#include "TestSupport.h"

#include <QMediaPlayer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

// The backend is chosen before the application object exists, as the program's main does.
const bool kBackendSelected = (selectMediaBackend(), true);

// Puts a 44-byte WAV header in front of raw samples. The samples must be 16-bit mono at 16 kHz,
// since the header states that whatever the file holds.
void writeWav(const QString& pcmPath, const QString& wavPath) {
    const QByteArray pcm = testing::readFileBytes(pcmPath);
    QByteArray header(44, '\0');
    auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, header.data() + at); };
    auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, header.data() + at); };
    header.replace(0, 4, "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file, hence 36 header bytes plus the data.
    // Two seconds are 64,000 bytes of data, so 64,036 is written.
    put32(4, quint32(36 + pcm.size()));
    header.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    // One sample is 2 bytes, so 16,000 samples a second make 32,000 bytes a second.
    put32(24, 16'000);
    put32(28, 32'000);
    put16(32, 2);
    put16(34, 16);
    header.replace(36, 4, "data");
    put32(40, quint32(pcm.size()));
    testing::writeFileBytes(wavPath, header + pcm);
}

// Starts a load; the media backend's own leak when it opens a source is not ours to report.
QCoro::Task<> startLoad(QtAudioBackend& backend, const QString& path) {
    // This function is not a coroutine, so the guard ends as soon as load hands back its task;
    // what happens later in the load is outside it.
    testing::IgnoredLeaks ignored;
    return backend.load(path);
}

// The first length the backend reports, or none within the wait.
QCoro::Task<std::optional<std::chrono::milliseconds>> loadAndReadDuration(QtAudioBackend& backend,
                                                                          const QString& path) {
    std::optional<std::chrono::milliseconds> duration;
    // Connected before the load starts, so that a length reported during the load is not missed.
    auto connection = QObject::connect(&backend, &AudioBackend::durationChanged,
                                       [&](std::chrono::milliseconds value) { duration = value; });
    co_await startLoad(backend, path);
    // Waits at most 40 times 50 ms, which is 2 s, and stops early once a length has come.
    for (int i = 0; i < 40 && !duration; ++i) co_await testing::suspendFor(50);
    QObject::disconnect(connection);
    co_return duration;
}

class QtAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kBackendSelected);
        testing::writeTonePcm(folder.file("tone.pcm"), 2.0);
        writeWav(folder.file("tone.pcm"), folder.file("tone.wav"));
        encodePcmFileToAac(folder.file("tone.pcm"), folder.file("tone.m4a"), 16'000, 1);
        if (QMediaPlayer().isAvailable()) return;
        GTEST_SKIP() << "No Qt Multimedia backend can play on this machine (QT_MEDIA_BACKEND="
                     << qgetenv("QT_MEDIA_BACKEND").constData() << ")";
    }
    TempFolder folder;
};

TEST_F(QtAudioBackendTest, KeptRecordingsLoadAndReportTheirLength) {
    for (const char* name : {"tone.m4a", "tone.wav"}) {
        SCOPED_TRACE(name);
        QtAudioBackend backend;
        const auto duration = testing::runTask(loadAndReadDuration(backend, folder.file(name)));
        ASSERT_TRUE(duration);
        // AAC stores whole blocks of 1,024 samples, 64 ms at this rate, so the encoded file may
        // differ a little from 2,000 ms.
        EXPECT_NEAR(double(duration->count()), 2000.0, 100.0);
    }
}

TEST_F(QtAudioBackendTest, MissingEmptyAndCorruptFilesFailToLoad) {
    testing::writeFileBytes(folder.file("empty.m4a"), {});
    testing::writeFileBytes(folder.file("corrupt.m4a"), QByteArray(4096, 'x'));
    for (const char* name : {"missing.m4a", "empty.m4a", "corrupt.m4a"}) {
        SCOPED_TRACE(name);
        QtAudioBackend backend;
        EXPECT_THROW(testing::runTask(startLoad(backend, folder.file(name))), AudioPlaybackError);
    }
}

TEST_F(QtAudioBackendTest, ANewerLoadInterruptsTheOlderOne) {
    QtAudioBackend backend;
    // Both loads are started before either is awaited; that is what lets the second one interrupt
    // the first.
    auto older = startLoad(backend, folder.file("tone.m4a"));
    auto newer = startLoad(backend, folder.file("tone.wav"));
    EXPECT_THROW(testing::runTask(std::move(older)), AudioLoadInterrupted);
    EXPECT_NO_THROW(testing::runTask(std::move(newer)));
    // The source the player already holds loads again rather than waiting for a report that
    // never comes.
    EXPECT_NO_THROW(testing::runTask(startLoad(backend, folder.file("tone.wav"))));
}

}  // namespace
}  // namespace vellis
