#pragma once

#include "base/framework/VellisError.h"

namespace vellis {

// Stored or received data that does not have the shape its format requires.
VELLIS_DECLARE_ERROR(DataFormatError, VellisError);

}  // namespace vellis
