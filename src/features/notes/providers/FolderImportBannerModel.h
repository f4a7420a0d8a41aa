#pragma once

#include "features/notes/providers/FolderImportState.h"

#include <QString>

namespace vellis {

// What the folder-import banner shows for one state.
struct FolderImportBannerModel {
    enum class Bar { none, determinate, indeterminate };

    bool visible = false;
    QString text;     // the row's text, or the message of a finished or failed import
    QString percent;  // importing only: "33%"
    Bar bar = Bar::none;
    double progress = 0.0;

    static FolderImportBannerModel of(const FolderImportState& state);

    bool operator==(const FolderImportBannerModel&) const = default;
};

}  // namespace vellis
