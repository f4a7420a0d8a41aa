#include "core/sync/audio/AudioBackupService.h"

#include "base/framework/PrivateFiles.h"
#include "base/framework/RunOnWorker.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/sync/ResponseBodyStream.h"
#include "core/sync/SyncApi.h"
#include "core/sync/crypto/AudioCipher.h"
#include "core/sync/crypto/SyncCrypto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellis {
namespace {

// Removes the files it names when it goes, however the step ended; a failed removal is ignored.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(QStringList paths) : _paths(std::move(paths)) {}
    ~RemovedAtEnd() {
        for (const QString& path : _paths) QFile::remove(path);
    }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    QStringList _paths;
};

QString requireSafeId(const QString& id, const char* what) {
    if (!isSafeFileId(id))
        throw AudioBackupStateError(
            QStringLiteral("the %1 is not fit for a file name").arg(QLatin1String(what)));
    return id;
}

// The service may be closed or gone after any wait; nothing is sent or recorded then.
void requireOpen(const std::weak_ptr<bool>& closed) {
    const std::shared_ptr<bool> held = closed.lock();
    if (!held || *held) throw AudioBackupStateError(QStringLiteral("the backup was stopped"));
}

bool isDirectlyIn(const QString& path, const QString& folder) {
    return QFileInfo(path).isAbsolute() &&
           QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(QDir(folder).absolutePath());
}

}  // namespace

namespace {

SyncApiOptions optionsStallingAfter(int stalledTransferMs) {
    SyncApiOptions options;
    options.transferTimeout = std::chrono::milliseconds(stalledTransferMs);
    return options;
}

}  // namespace

AudioBackupService::AudioBackupService(Services services)
    : _services(std::move(services)),
      _api(std::make_unique<SyncApi>(_services.baseAddress,
                                     optionsStallingAfter(_services.stalledTransferMs))) {}

AudioBackupService::~AudioBackupService() {
    close();
}

void AudioBackupService::close() {
    *_closed = true;
    _api->close();
}

const SecretBytes& AudioBackupService::audioKey() {
    if (!_audioKey) _audioKey = SyncCrypto::deriveAudioKey(_services.dataKey);
    return *_audioKey;
}

QCoro::Task<bool> AudioBackupService::backupNote(Note note) {
    if (!note.audioPath) co_return false;
    const std::optional<QString> recording = _services.paths.keptRecording(*note.audioPath);
    if (!recording) co_return false;
    if (QFileInfo(*recording).size() > maxFileBytes) co_return false;

    const std::weak_ptr<bool> closed = _closed;
    const std::shared_ptr<SyncHousekeeping> housekeeping = _services.housekeeping;
    const QString encrypted = _services.paths.tempDir + QStringLiteral("/backup_") +
                              requireSafeId(note.id, "note id") + QStringLiteral(".vab");
    const RemovedAtEnd temporary({encrypted});
    QDir().mkpath(_services.paths.tempDir);
    co_await runOnWorker([plain = *recording, encrypted, key = audioKey()] {
        AudioCipher::encryptFile(plain, encrypted, key);
    });
    requireOpen(closed);
    SyncApi& api = *_api;
    const QString token = co_await _services.freshToken();
    requireOpen(closed);
    const AudioBackupUpload upload = co_await api.uploadAudioBackup(encrypted, note.id, token);
    requireOpen(closed);
    co_await housekeeping->setAudioBackup(note.id, upload.id, upload.size);
    co_return true;
}

QCoro::Task<> AudioBackupService::restore(Note note, QString targetPath) {
    if (!note.audioBackupId) throw AudioBackupStateError(QStringLiteral("note has no audio backup"));
    if (!isDirectlyIn(targetPath, _services.paths.cacheDir))
        throw AudioBackupStateError(QStringLiteral("a restored recording goes only into the audio cache"));
    const QString downloaded = _services.paths.tempDir + QStringLiteral("/restore_") +
                               requireSafeId(note.id, "note id") + QStringLiteral(".vab");
    const QString part = targetPath + QStringLiteral(".part");
    const RemovedAtEnd temporary({downloaded, part});
    QDir().mkpath(_services.paths.tempDir);
    const SecretBytes key = audioKey();

    const std::weak_ptr<bool> closed = _closed;
    SyncApi& api = *_api;
    const QString token = co_await _services.freshToken();
    requireOpen(closed);
    const std::unique_ptr<ResponseBodyStream> body =
        co_await api.downloadAudioBackup(*note.audioBackupId, token);
    {
        QFile file(downloaded);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AudioBackupStateError(QStringLiteral("cannot write the download: ") + file.errorString());
        for (;;) {
            const QByteArray piece = co_await body->read();
            if (piece.isEmpty()) break;
            if (file.write(piece) != piece.size())
                throw AudioBackupStateError(QStringLiteral("cannot write the download: ") +
                                            file.errorString());
        }
        if (!file.flush()) throw AudioBackupStateError(QStringLiteral("cannot write the download"));
    }
    co_await runOnWorker([downloaded, part, key] { AudioCipher::decryptFile(downloaded, part, key); });
    if (QFileInfo::exists(targetPath) && !QFile::remove(targetPath))
        throw AudioBackupStateError(QStringLiteral("cannot replace the restored recording"));
    if (!QFile::rename(part, targetPath))
        throw AudioBackupStateError(QStringLiteral("cannot put the restored recording in place"));
    restrictToOwner(targetPath);
}

QCoro::Task<> AudioBackupService::remove(QString backupId) {
    const std::weak_ptr<bool> closed = _closed;
    SyncApi& api = *_api;
    const QString token = co_await _services.freshToken();
    requireOpen(closed);
    co_await api.deleteAudioBackup(backupId, token);
}

QCoro::Task<QList<AudioBackupItem>> AudioBackupService::list() {
    const std::weak_ptr<bool> closed = _closed;
    SyncApi& api = *_api;
    const QString token = co_await _services.freshToken();
    requireOpen(closed);
    QList<AudioBackupItem> items = co_await api.listAudioBackups(token);
    co_return items;
}

}  // namespace vellis
