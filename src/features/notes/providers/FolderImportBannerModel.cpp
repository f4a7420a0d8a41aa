#include "features/notes/providers/FolderImportBannerModel.h"

#include "features/notes/providers/NotesProviderTexts.h"

#include <cmath>

namespace vellis {

FolderImportBannerModel FolderImportBannerModel::of(const FolderImportState& state) {
    if (!state.phase) return {};
    switch (*state.phase) {
        case FolderImportPhase::done:
        case FolderImportPhase::error:
            return {true, state.message, QString(), Bar::none, 0.0};
        case FolderImportPhase::scanning:
            return {true, state.message, QString(), Bar::indeterminate, 0.0};
        case FolderImportPhase::importing:
            break;
    }
    const double progress = state.progress();
    // std::round rounds halves away from zero, as every number shown to people does.
    const auto percent = QString::number(static_cast<int>(std::round(progress * 100))) + u'%';
    const QString text = QString::fromUtf8(notestexts::importingNotes) + QString::number(state.done) + u'/' +
                         QString::number(state.total);
    return {true, text, percent, Bar::determinate, progress};
}

}  // namespace vellis
