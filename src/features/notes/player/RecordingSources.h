#pragma once

#include "base/framework/StateHolder.h"
#include "core/data/model/Note.h"
#include "features/notes/player/PlayerFormat.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vellis {

// The backup and settings facts the recording section watches, kept apart from the frequent
// changes of the values they come from.
class BackupFactsHolder : public StateHolder<BackupFacts> {
public:
    explicit BackupFactsHolder(BackupFacts initial = {}) : StateHolder(initial) {}
    void set(BackupFacts facts) { setState(facts); }
};

// Where the recording section gets a note's recording from; the reading pane supplies it.
struct RecordingSources {
    // The playable local file: the kept recording, else a copy restored from the backup.
    std::function<std::optional<QString>(const Note&)> localPath;
    // Restores the recording from the backup and answers its local path; none when there is
    // nothing to restore. Throws when the download fails.
    std::function<QCoro::Task<std::optional<QString>>(Note)> download;
    std::shared_ptr<BackupFactsHolder> backupFacts;
};

}  // namespace vellis
