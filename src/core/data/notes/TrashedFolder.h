#pragma once

#include "core/data/model/Folder.h"

namespace vellis {

// A folder as the trash lists it.
struct TrashedFolder {
    Folder folder;
    int noteCount = 0;  // live notes of its whole subtree that are not in the trash themselves

    bool operator==(const TrashedFolder&) const = default;
};

}  // namespace vellis
