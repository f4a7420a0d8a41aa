#pragma once

#include <exception>

namespace vellis {

// Why a model download failed, in the terms a person can act on.
enum class ModelDownloadCause {
    hostUnreachable,      // no answer from the host at all
    hostError,            // the host answered a model file with an error status
    manifestUnavailable,  // the signed manifest could not be fetched
    manifestRefused,      // the manifest failed its signature check, was malformed or oversized
    notInManifest,        // the manifest does not list the file
    checksumMismatch,     // the file's SHA-256 differs from the manifest's
    stalled,              // no byte arrived for the stall limit
    tooLarge,             // the body ran past the size the file may have
    incomplete,           // the body ended or broke off early
    diskFull,             // no room left to write the file
    fileError,            // the file could not be written or moved for another reason
    other,                // anything else (the runtime refused the model, ...)
};

ModelDownloadCause modelDownloadCause(const std::exception& error);

}  // namespace vellis
