// Records through the program's microphone code in a process of its own, so a test can point it at
// a sound server of its choosing (PULSE_SERVER) before Qt Multimedia first looks for one. Prints
// each listed input as "input <id>\t<kind>\t<label>", then records `ms` milliseconds from `id`
// ("-" for the default input) into `out` and prints "recorded <bytes>", or "failed <message>".
//
//   vellis_recorder_probe <id or -> <ms> <out>

#include "multimedia/QtAudioRecorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

QCoro::Task<int> probe(QString id, int ms, QString out) {
    vellis::QtAudioRecorder recorder;
    const QList<vellis::InputDevice> inputs = co_await recorder.listInputDevices();
    for (const vellis::InputDevice& input : inputs)
        std::printf("input %s\t%d\t%s\n", qPrintable(input.id), int(input.kind), qPrintable(input.label));

    vellis::RecordConfig config;
    if (id != QLatin1String("-"))
        config.device = vellis::InputDevice{id, {}, vellis::inputDeviceKindFromId(id)};
    QByteArray pcm;
    QString failure;
    try {
        const std::shared_ptr<vellis::PcmStream> stream = co_await recorder.startStream(config);
        QObject::connect(stream.get(), &vellis::PcmStream::chunk,
                         [&pcm](const QByteArray& chunk) { pcm += chunk; });
        QObject::connect(stream.get(), &vellis::PcmStream::failed,
                         [&failure](const QString& message) { failure = message; });
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(ms);
        co_await wait;
        co_await recorder.stop();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isEmpty()) {
        std::printf("failed %s\n", qPrintable(failure));
        co_return 2;
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(pcm) != pcm.size()) co_return 3;
    std::printf("recorded %lld\n", static_cast<long long>(pcm.size()));
    co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: vellis_recorder_probe <id or -> <ms> <out>\n");
        return 64;
    }
    int result = 1;
    auto run = [&]() -> QCoro::Task<> {
        result = co_await probe(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]).toInt(),
                                QString::fromLocal8Bit(argv[3]));
        app.quit();
    };
    // Started from the event loop: a probe that fails at once must still find a loop to quit.
    std::optional<QCoro::Task<>> running;
    QTimer::singleShot(0, &app, [&] { running.emplace(run()); });
    app.exec();
    std::fflush(stdout);
    // Qt Multimedia's sound-server thread sometimes aborts during static tear-down after a run
    // that already recorded and reported; the probe's answer is final here.
    std::_Exit(result);
}
