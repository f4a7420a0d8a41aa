#pragma once

#include "core/pipeline/models/ModelInstallRecord.h"
#include "core/pipeline/speech/ModelFileGate.h"
#include "core/pipeline/speech/ModelLoadProbe.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellis::testing {

// A model-load check that answers as scripted: every file loads unless its name is refused.
// Like the child process it stands for, it answers a moment later.
class ScriptedLoadProbe final : public ModelLoadProbe {
public:
    struct Call {
        ModelKind kind;
        QString path;
    };

    QCoro::Task<ModelProbeResult> probe(ModelKind kind, QString path) override;

    std::vector<Call> calls;
    QSet<QString> refused;  // file names that do not load
    QString refusedDetail = QStringLiteral("the loader stopped on a fault in the file");
    std::optional<QString> failure;                    // the check itself fails with this
    std::function<void(const QString& path)> onProbe;  // told as each check starts
};

// A gate over the given load check whose manifest host answers nothing, so a file without a record
// counts on its load check alone.
std::shared_ptr<ModelFileGate> offlineModelFileGate(std::shared_ptr<ModelLoadProbe> probe,
                                                    ModelFileGate::EventLogger logEvent = {});

// Writes a model file as a verified download whose load check passed leaves it: installed.
void installModelFile(const QString& path, const QByteArray& bytes = "model");
// Records a file in place as a verified download leaves it: its load is still to be checked.
void recordModelDownload(const QString& path);

}  // namespace vellis::testing
