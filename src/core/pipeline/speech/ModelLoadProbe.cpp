#include "core/pipeline/speech/ModelLoadProbe.h"

#include "core/pipeline/speech/ModelProbeProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <QCoro/QCoroProcess>

#include <memory>

namespace vellis {
namespace {

// The last line of a process's output that is not blank.
QByteArray lastLine(const QByteArray& output) {
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last().trimmed();
}

QString shortened(const QByteArray& text) {
    constexpr int kLongest = 300;
    const QString line = QString::fromUtf8(text);
    return line.size() <= kLongest ? line : line.left(kLongest) + QStringLiteral("…");
}

}  // namespace

ChildProcessLoadProbe::ChildProcessLoadProbe(QString program, std::chrono::milliseconds timeout)
    : _program(std::move(program)), _timeout(timeout) {}

std::shared_ptr<ChildProcessLoadProbe> ChildProcessLoadProbe::besideProgram() {
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(model_probe::programName));
    return std::make_shared<ChildProcessLoadProbe>(program);
}

ModelProbeResult ChildProcessLoadProbe::readAnswer(bool crashed, int exitStatus, const QByteArray& output,
                                                   const QByteArray& errorOutput) {
    if (crashed) {
        // An aborting loader says why on its standard error just before it ends.
        const QByteArray said = lastLine(errorOutput);
        QString detail = QStringLiteral("the loader stopped on a fault in the file");
        if (!said.isEmpty()) detail += QStringLiteral(" (") + shortened(said) + QStringLiteral(")");
        return {false, detail};
    }
    const QByteArray answer = lastLine(output);
    if (exitStatus == 0 && answer == model_probe::loadedLine) return {true, QString()};
    if (exitStatus == model_probe::refusedStatus && answer.startsWith(model_probe::refusedPrefix))
        return {false, shortened(answer.mid(qsizetype(sizeof model_probe::refusedPrefix) - 1))};
    throw ModelProbeError(
        QStringLiteral("The model checker gave no clear answer (exit status %1).").arg(exitStatus));
}

QCoro::Task<ModelProbeResult> ChildProcessLoadProbe::probe(ModelKind kind, QString path) {
    const QFileInfo program(_program);
    if (!program.isFile() || !program.isExecutable()) {
        throw ModelProbeError(
            QStringLiteral("The model checker ") + _program +
            QStringLiteral(" is missing; it belongs beside the program. Reinstall Vellis."));
    }
    // An absolute path cannot be read as an option of the checker.
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    const QStringList arguments = {
        QString::fromLatin1(kind == ModelKind::speech ? model_probe::speechKind : model_probe::languageKind),
        absolutePath};

    auto process = std::make_unique<QProcess>();
    process->setStandardInputFile(QProcess::nullDevice());
    const bool started = co_await qCoro(*process).start(_program, arguments);
    if (!started) {
        throw ModelProbeError(QStringLiteral("The model checker ") + _program +
                              QStringLiteral(" cannot be started: ") + process->errorString());
    }
    const bool finished = co_await qCoro(*process).waitForFinished(_timeout);
    if (!finished) {
        process->kill();
        process->waitForFinished();
        throw ModelProbeError(QStringLiteral("The model checker did not finish loading ") + absolutePath +
                              QStringLiteral(" in time."));
    }
    co_return readAnswer(process->exitStatus() == QProcess::CrashExit, process->exitCode(),
                         process->readAllStandardOutput(), process->readAllStandardError());
}

}  // namespace vellis
