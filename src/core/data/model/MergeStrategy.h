#pragma once

namespace vellis {

// The user's choice at the first sync of a device that already holds notes.
enum class MergeStrategy {
    autoMerge,     // same-named notebooks become one
    keepSeparate,  // synced notebooks that share a local name get " (Synced)"
    discardLocal,  // the local notebooks go to the trash
};

}  // namespace vellis
