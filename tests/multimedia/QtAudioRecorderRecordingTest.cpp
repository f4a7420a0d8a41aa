/*
 * Records from a private sound server through a separate probe program and measures what arrived.
 * The server offers one input, a named pipe; a thread writes a tone into it while the probe
 * records to a file, and the test then checks the probe's exit code, its printed lines, and the
 * pitch and loudness of the samples. A second test asks the probe for an input that the server
 * does not have.
 */
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace vellis {
namespace {

using testing::TempFolder;

// A sound server of the test's own with one input, a pipe the test feeds with a 440 Hz tone in the
// program's format, and a playback device whose monitor the recorder must leave out. No real
// microphone is needed; when pulseaudio is not installed the test is skipped.
class PrivateSoundServer {
public:
    // On a missing program or a failed start the object simply stays not running, and the tests
    // ask isRunning before they use it.
    explicit PrivateSoundServer(const QString& folder) : _folder(folder) {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (server.isEmpty()) return;
        QDir().mkpath(folder + "/run");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A runtime folder of its own keeps this server apart from one the user may already be
        // running.
        environment.insert("PULSE_RUNTIME_PATH", folder + "/run");
        _server.setProcessEnvironment(environment);
        _server.setProcessChannelMode(QProcess::MergedChannels);
        // The -n option skips the default startup script, so only the modules named here are
        // loaded. Anonymous access lets the probe connect without a cookie, and the idle time of
        // -1 keeps the server alive while no client is connected.
        _server.start(
            server,
            {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no", "-F",
             "/dev/null", "-L",
             QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket()), "-L",
             QStringLiteral("module-pipe-source source_name=vellis_test_input file=%1 format=s16le "
                            "rate=16000 channels=1")
                 .arg(fifo()),
             "-L", "module-null-sink"});
        if (!_server.waitForStarted()) return;
        // The process counts as started before its modules are ready, so this waits up to 100
        // times 50 ms, 5 s, for both the socket and the pipe to appear.
        for (int i = 0; i < 100 && !(QFile::exists(socket()) && QFile::exists(fifo())); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Waits for the process to end, so that it no longer uses the folder. The tests declare the
    // folder first, so it is destroyed after the server.
    ~PrivateSoundServer() {
        _server.kill();
        _server.waitForFinished();
    }

    bool isRunning() const { return _server.state() == QProcess::Running && QFile::exists(socket()); }
    QString address() const { return "unix:" + socket(); }
    QString output() { return QString::fromLocal8Bit(_server.readAll()); }

    // Puts `seconds` of the tone into the input, without blocking for longer than a few seconds.
    void feedTone(double seconds) const {
        // Without O_NONBLOCK, opening a pipe for writing would block until somebody reads from it.
        // With it, the open fails at once if there is no reader, and a write to a full pipe
        // returns instead of waiting.
        const int fd = ::open(fifo().toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) return;
        // Whole samples are counted first and then doubled to bytes, so the size is always even: 3
        // s give 48,000 samples or 96,000 bytes.
        QByteArray pcm(qsizetype(seconds * 16'000) * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < pcm.size() / 2; ++i)
            qToLittleEndian(qint16(8000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / 16'000)),
                            pcm.data() + 2 * i);
        qsizetype written = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The pipe holds only a small part of the tone, so a write may take some of the bytes or
        // none. The loop goes on from what was taken, and the deadline ends it if the reader
        // stops.
        while (written < pcm.size() && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::write(fd, pcm.constData() + written, size_t(pcm.size() - written));
            if (n > 0)
                written += n;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(fd);
    }

private:
    QString socket() const { return _folder + "/pulse.sock"; }
    QString fifo() const { return _folder + "/input.fifo"; }

    QString _folder;
    QProcess _server;
};

struct ProbeRun {
    int exitCode = -1;
    QStringList lines;
};

ProbeRun runProbe(const QString& serverAddress, const QString& input, const QString& out) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", serverAddress);
    probe.setProcessEnvironment(environment);
    probe.start(VELLIS_RECORDER_PROBE, {input, "1000", out});
    // After 20 s the wait gives up, and the QProcess destructor then kills a probe that still
    // runs.
    probe.waitForFinished(20'000);
    return {probe.exitCode(),
            QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
}

TEST(QtAudioRecorderRecording, RecordsSixteenKilohertzMonoFromAListedInput) {
    TempFolder folder;
    PrivateSoundServer server(folder.path());
    if (!server.isRunning())
        GTEST_SKIP() << "no pulseaudio to record from: " << server.output().toStdString();
    // The tone needs its own thread because runProbe blocks until the probe ends. The join comes
    // before the first assertion: leaving the test with an unjoined thread would terminate the
    // whole program.
    std::thread feeding([&server] { server.feedTone(3.0); });
    const ProbeRun run = runProbe(server.address(), "vellis_test_input", folder.file("take.pcm"));
    feeding.join();

    ASSERT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    // The tab after the name ties the match to the complete name, and the input must be listed
    // exactly once.
    EXPECT_TRUE(run.lines.filter("input vellis_test_input\t").size() == 1)
        << run.lines.join('\n').toStdString();
    EXPECT_TRUE(run.lines.filter(".monitor").isEmpty()) << run.lines.join('\n').toStdString();

    const QByteArray pcm = testing::readFileBytes(folder.file("take.pcm"));
    ASSERT_GE(pcm.size(), 16'000) << "less than half a second arrived";
    // 440 rising zero crossings per 16,000 samples: the tone at the program's own rate, one channel.
    const qsizetype samples = pcm.size() / 2;
    int crossings = 0;
    double energy = 0;
    qint16 previous = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const auto sample = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
        // A sine rises through zero once per period. The first sample has no predecessor and is
        // not counted.
        if (i > 0 && previous < 0 && sample >= 0) ++crossings;
        energy += double(sample) * sample;
        previous = sample;
    }
    // Scaling by the sample count makes the result independent of the recording's length. Samples
    // taken at 48 kHz would give 440 crossings in 48,000 samples, which comes out near 147 and
    // fails.
    EXPECT_NEAR(crossings * 16'000.0 / double(samples), 440.0, 10.0);
    // The root mean square of a sine is its peak divided by the square root of two, here about
    // 5,657. Long silent gaps or a changed volume would move the value out of the 600 allowed
    // either way.
    EXPECT_NEAR(std::sqrt(energy / double(samples)), 8000.0 / std::sqrt(2.0), 600.0);
}

TEST(QtAudioRecorderRecording, AnInputThatIsNotThereFailsAsNotFound) {
    TempFolder folder;
    PrivateSoundServer server(folder.path());
    if (!server.isRunning()) GTEST_SKIP() << "no pulseaudio to record from";
    const ProbeRun run =
        runProbe(server.address(), "alsa_input.usb-Gone-00.mono-fallback", folder.file("take.pcm"));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.lines.filter("failed Input device not found").size(), 1)
        << run.lines.join('\n').toStdString();
}

}  // namespace
}  // namespace vellis
