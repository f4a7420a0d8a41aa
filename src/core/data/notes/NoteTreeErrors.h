#pragma once

#include "base/framework/VellisError.h"

namespace vellis {

// A move that would put a folder or notebook inside itself; nothing was changed.
VELLIS_DECLARE_ERROR(FolderMoveError, VellisError);

}  // namespace vellis
