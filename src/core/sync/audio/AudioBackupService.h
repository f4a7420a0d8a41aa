#pragma once

#include "base/framework/VellisError.h"
#include "core/data/model/Note.h"
#include "core/sync/SyncApiRecords.h"
#include "core/sync/audio/AudioBackupPaths.h"
#include "core/sync/crypto/SecretBytes.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vellis {

class SyncHousekeeping;
class SyncApi;

// "note has no audio backup", an id unfit for a file name, or a service that was closed.
VELLIS_DECLARE_ERROR(AudioBackupStateError, VellisError);

// Backs up and restores one note's recording at a time: encrypted with the audio key before it
// leaves the device, decrypted after it comes back, streamed from file to file on both ways.
// Temporary and partial files are removed on every path.
class AudioBackupService {
public:
    // 128 MiB less 64 KiB.
    static constexpr qint64 maxFileBytes = 134'152'192;
    struct Services {
        SecretBytes dataKey;
        std::shared_ptr<SyncHousekeeping> housekeeping;
        std::function<QCoro::Task<QString>()> freshToken;
        QUrl baseAddress;
        AudioBackupPaths paths;
        // A transfer that moves no bytes for this long is abandoned as a network failure.
        int stalledTransferMs = 60'000;
    };

    explicit AudioBackupService(Services services);
    ~AudioBackupService();

    // Ends the running requests; later ones fail, and nothing more is recorded on a note.
    void close();

    // False when there is nothing to back up: no kept recording on this device, or one larger than
    // maxFileBytes. Fails with SyncApiException when the service refuses or cannot be reached.
    QCoro::Task<bool> backupNote(Note note);
    // Restores the note's recording into targetPath, which must lie in the cache folder; on failure
    // nothing is left at targetPath but what was there before.
    QCoro::Task<> restore(Note note, QString targetPath);
    QCoro::Task<> remove(QString backupId);
    QCoro::Task<QList<AudioBackupItem>> list();

private:
    const SecretBytes& audioKey();

    Services _services;
    std::unique_ptr<SyncApi> _api;
    std::optional<SecretBytes> _audioKey;
    std::shared_ptr<bool> _closed = std::make_shared<bool>(false);
};

}  // namespace vellis
