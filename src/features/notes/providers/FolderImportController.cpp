#include "features/notes/providers/FolderImportController.h"

#include "features/notes/providers/NotesProviderTexts.h"

namespace vellis {

FolderImportController::FolderImportController(TimerFactory& timers) : _timers(timers) {}

void FolderImportController::startScanning() {
    ++_run;
    setState({FolderImportPhase::scanning, 0, 0, QString::fromUtf8(notestexts::scanningFolder)});
}

void FolderImportController::beginImport(int total) {
    setState({FolderImportPhase::importing, 0, total, QString()});
}

void FolderImportController::finish(const QString& message) {
    settle(FolderImportPhase::done, message);
}

void FolderImportController::fail(const QString& message) {
    settle(FolderImportPhase::error, message);
}

void FolderImportController::settle(FolderImportPhase phase, const QString& message) {
    const int run = _run;
    setState({phase, 0, 0, message});
    std::erase_if(_resets, [](const auto& timer) { return !timer->isActive(); });
    // Every reset stays armed: two messages of one run share its first reset.
    _resets.push_back(_timers.singleShot(resetAfterMs, [this, run] {
        if (_run == run) setState(FolderImportState{});
    }));
}

}  // namespace vellis
