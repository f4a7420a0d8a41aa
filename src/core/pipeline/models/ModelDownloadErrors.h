#pragma once

#include "core/framework/VellisError.h"

namespace vellis {

// The owner cancelled the download; told apart from every other failure.
VELLIS_DECLARE_ERROR(DownloadCancelledException, VellisError);
// The host answered with an error status, or the connection failed.
VELLIS_DECLARE_ERROR(ModelDownloadException, VellisError);
// A model file could not be read, written or moved.
VELLIS_DECLARE_ERROR(ModelFileException, VellisError);
// The manifest's JSON is malformed or not of the expected shape.
VELLIS_DECLARE_ERROR(ModelManifestFormatException, VellisError);

}  // namespace vellis
