#include "core/pipeline/speech/ModelFileGate.h"

#include "core/pipeline/audio/AsyncEvent.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelFileVerifier.h"
#include "core/pipeline/models/ModelInstallRecord.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "core/pipeline/models/ModelManifestLoader.h"
#include "core/pipeline/speech/ModelsNotDownloadedException.h"
#include "core/pipeline/speech/SpeechTexts.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <optional>

namespace vellis {
namespace {

using Status = ModelFileState::Status;
using LoadCheck = ModelInstallEntry::LoadCheck;

ModelFileState unusable(ModelKind kind, const QString& fileName, const QString& reason) {
    return {Status::unusable, fileName,
            speech_texts::modelFileUnusable(kind == ModelKind::speech, fileName, reason)};
}

}  // namespace

// One check of one file, shared by everyone who asks while it runs.
struct ModelFileGate::Run {
    AsyncEvent done;
    std::exception_ptr failure;
};

ModelFileGate::ModelFileGate(std::shared_ptr<ModelLoadProbe> probe,
                             std::shared_ptr<ModelManifestLoader> manifests, EventLogger logEvent)
    : _probe(std::move(probe)), _manifests(std::move(manifests)), _logEvent(std::move(logEvent)) {}

ModelFileState ModelFileGate::stateOf(const QString& path, ModelKind kind) const {
    const QFileInfo file(path);
    const QString fileName = file.fileName();
    if (!modelFilePresent(path)) return {Status::missing, fileName, QString()};
    const auto loadedThisRun = _usableThisRun.constFind(path);
    if (loadedThisRun != _usableThisRun.constEnd() && *loadedThisRun == file.size())
        return {Status::usable, fileName, QString()};
    const std::optional<ModelInstallEntry> entry = ModelInstallRecord::beside(path).entry(fileName);
    if (!entry) return {Status::unchecked, fileName, QString()};
    if (entry->size != file.size())
        return unusable(kind, fileName, speech_texts::modelFileChangedSinceDownload());
    switch (entry->loadCheck) {
        case LoadCheck::pending:
            return {Status::unchecked, fileName, QString()};
        case LoadCheck::passed:
            return {Status::usable, fileName, QString()};
        case LoadCheck::failed:
            return unusable(kind, fileName, entry->problem);
    }
    return {Status::unchecked, fileName, QString()};
}

QCoro::Task<ModelFileState> ModelFileGate::check(QString path, ModelKind kind) {
    if (const std::shared_ptr<Run> running = _running.value(path)) {
        co_await running->done.wait();
        if (running->failure) std::rethrow_exception(running->failure);
    } else if (stateOf(path, kind).status == Status::unchecked) {
        const auto run = std::make_shared<Run>();
        _running.insert(path, run);
        try {
            co_await settle(path, kind);
        } catch (const std::exception& error) {
            run->failure = std::current_exception();
            reportOnce(QStringLiteral("model.check-failed"), error.what());
        }
        _running.remove(path);
        run->done.fire();
        if (run->failure) std::rethrow_exception(run->failure);
    }
    const ModelFileState state = stateOf(path, kind);
    if (state.status == Status::unusable) reportOnce(QStringLiteral("model.unusable"), state.problem);
    co_return state;
}

QCoro::Task<> ModelFileGate::settle(QString path, ModelKind kind) {
    const QFileInfo file(path);
    const QString fileName = file.fileName();
    ModelInstallRecord record = ModelInstallRecord::beside(path);
    std::optional<ModelInstallEntry> entry = record.entry(fileName);
    if (!entry) {
        // Put in place before the program kept records: verified by its digest once. A file that
        // changes meanwhile shows by its size on the next check.
        std::optional<QString> published;
        try {
            const ModelManifest manifest = co_await _manifests->load();
            published = manifest.digestFor(fileName);
        } catch (const VellisError&) {
            // No manifest now (offline, or the host is down): the load check alone decides this run.
        }
        if (published) {
            ModelInstallEntry verified{file.size(), published->toLower(), LoadCheck::pending, QString()};
            try {
                co_await verifyModelFile(path, *published);
            } catch (const ModelIntegrityException&) {
                verified = {file.size(), QString(), LoadCheck::failed, speech_texts::modelFileNotPublished()};
            }
            record.put(fileName, verified);
            if (verified.loadCheck == LoadCheck::failed) co_return;
            entry = verified;
        }
    }

    const ModelProbeResult result = co_await _probe->probe(kind, path);
    if (!entry) {
        if (result.loads) {
            _usableThisRun.insert(path, file.size());
        } else {
            record.put(fileName, {file.size(), QString(), LoadCheck::failed, result.detail});
        }
        co_return;
    }
    entry->loadCheck = result.loads ? LoadCheck::passed : LoadCheck::failed;
    entry->problem = result.loads ? QString() : result.detail;
    record.put(fileName, *entry);
}

QCoro::Task<> ModelFileGate::acceptDownloaded(QString path, ModelKind kind) {
    const ModelFileState state = co_await check(path, kind);
    if (state.isUsable()) co_return;
    if (state.status == Status::unusable) {
        QFile::remove(path);
        forget(path);
        throw ModelFileUnusableError(state.problem);
    }
    throw ModelsNotDownloadedException();
}

void ModelFileGate::forget(const QString& path) {
    _usableThisRun.remove(path);
    ModelInstallRecord::beside(path).remove(QFileInfo(path).fileName());
}

void ModelFileGate::reportOnce(const QString& event, const QString& detail) {
    const QString key = event + QLatin1Char('\n') + detail;
    if (_reported.contains(key)) return;
    _reported.insert(key);
    if (_logEvent) _logEvent(event, detail);
}

}  // namespace vellis
