#pragma once

#include "base/framework/VellisError.h"
#include "core/pipeline/speech/ModelLoadProbe.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

class ModelManifestLoader;

// Where one model file stands for the program.
struct ModelFileState {
    enum class Status {
        missing,    // no file, or an empty one
        unchecked,  // present, but not yet known to be the verified file that loads
        usable,     // verified, and loads
        unusable,   // refused: damaged, replaced, not the published file, or does not load
    };

    Status status = Status::missing;
    QString fileName;
    QString problem;  // unusable: names the file and the way out

    bool isUsable() const { return status == Status::usable; }
    bool operator==(const ModelFileState&) const = default;
};

// A present model file the program refuses to load; the message names it and says to download it
// again.
VELLIS_DECLARE_ERROR(ModelFileUnusableError, VellisError);

// Decides whether a model file on disk may be loaded. "Installed" means usable: the file has the
// size recorded when its verified download put it in place (ModelInstallRecord), and a child
// process loaded it once before the program did. A file without a record (installed before the
// program kept one) is verified by its digest against the signed manifest once and then recorded;
// when the manifest cannot be fetched it is used for this run if it loads, and verified on a
// later launch. A refused file stays where it is until a new download replaces it, and is
// reported once per run in the event log as "model.unusable"; a check that cannot be made (the
// checker missing) as "model.check-failed".
class ModelFileGate {
public:
    using EventLogger = std::function<void(const QString& event, const QString& detail)>;

    ModelFileGate(std::shared_ptr<ModelLoadProbe> probe, std::shared_ptr<ModelManifestLoader> manifests,
                  EventLogger logEvent = {});

    // From the file's size and its record alone; reads nothing of the file itself.
    ModelFileState stateOf(const QString& path, ModelKind kind) const;
    // Settles an unchecked file (digest once when it has no record, then the load in a child
    // process) and answers the state. Concurrent checks of one file share one run. Throws
    // ModelProbeError when the load check cannot be made, and passes on failures to read the file
    // or write the record; the file then stays unchecked.
    QCoro::Task<ModelFileState> check(QString path, ModelKind kind);
    // Checks a file that a download has just put in place. A refused one is removed with its
    // record (downloading again brings a fresh copy) and its problem thrown as
    // ModelFileUnusableError.
    QCoro::Task<> acceptDownloaded(QString path, ModelKind kind);
    // A deleted file: its record goes too.
    void forget(const QString& path);

private:
    struct Run;
    QCoro::Task<> settle(QString path, ModelKind kind);
    void reportOnce(const QString& event, const QString& detail);

    std::shared_ptr<ModelLoadProbe> _probe;
    std::shared_ptr<ModelManifestLoader> _manifests;
    EventLogger _logEvent;
    QHash<QString, std::shared_ptr<Run>> _running;
    // Files without a record that loaded while the manifest could not be fetched: path → size.
    QHash<QString, qint64> _usableThisRun;
    QSet<QString> _reported;
};

}  // namespace vellis
