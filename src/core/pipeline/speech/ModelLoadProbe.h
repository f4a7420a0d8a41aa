#pragma once

#include "base/framework/VellisError.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace vellis {

// The two kinds of on-device model file.
enum class ModelKind { speech, language };

// What loading a model file once, apart from the program, showed.
struct ModelProbeResult {
    bool loads = false;
    QString detail;  // refused: what the loader said, or how its process ended

    bool operator==(const ModelProbeResult&) const = default;
};

// The check itself could not be made (its program is missing, hung or answered nonsense); says
// nothing about the model file.
VELLIS_DECLARE_ERROR(ModelProbeError, VellisError);

// Loads a model file once where a loader that aborts cannot end the program.
class ModelLoadProbe {
public:
    virtual ~ModelLoadProbe() = default;
    // Throws ModelProbeError when the check cannot be made.
    virtual QCoro::Task<ModelProbeResult> probe(ModelKind kind, QString path) = 0;
};

// Runs the checker program ("vellis-model-probe") as a child process. Only the program given at
// construction ever runs, with the kind and the file's absolute path as its two arguments and no
// shell in between; the answer counts only with its exit status and its answer line agreeing.
class ChildProcessLoadProbe final : public ModelLoadProbe {
public:
    // Loading the largest speech model from a slow disk takes well under a minute.
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::minutes(5);

    explicit ChildProcessLoadProbe(QString program, std::chrono::milliseconds timeout = defaultTimeout);
    // The checker built beside the running program.
    static std::shared_ptr<ChildProcessLoadProbe> besideProgram();

    QCoro::Task<ModelProbeResult> probe(ModelKind kind, QString path) override;

    const QString& program() const { return _program; }

    // Reads the checker's end: its exit (crashed, or the status), its standard output and the end
    // of its standard error. Throws ModelProbeError when the two do not agree on an answer.
    static ModelProbeResult readAnswer(bool crashed, int exitStatus, const QByteArray& output,
                                       const QByteArray& errorOutput);

private:
    QString _program;
    std::chrono::milliseconds _timeout;
};

}  // namespace vellis
