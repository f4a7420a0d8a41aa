#include "core/pipeline/models/ModelDownloadFailure.h"

#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelIntegrityException.h"

namespace vellis {

ModelDownloadCause modelDownloadCause(const std::exception& error) {
    if (const auto* download = dynamic_cast<const ModelDownloadException*>(&error)) {
        switch (download->reason()) {
            case ModelDownloadException::Reason::hostUnreachable:
                return ModelDownloadCause::hostUnreachable;
            case ModelDownloadException::Reason::httpError:
                return ModelDownloadCause::hostError;
            case ModelDownloadException::Reason::stalled:
                return ModelDownloadCause::stalled;
            case ModelDownloadException::Reason::tooLarge:
                return ModelDownloadCause::tooLarge;
            case ModelDownloadException::Reason::incomplete:
                return ModelDownloadCause::incomplete;
        }
    }
    if (const auto* integrity = dynamic_cast<const ModelIntegrityException*>(&error)) {
        switch (integrity->failedCheck()) {
            case ModelIntegrityException::Check::manifestFetch:
                return ModelDownloadCause::manifestUnavailable;
            case ModelIntegrityException::Check::manifestTrust:
                return ModelDownloadCause::manifestRefused;
            case ModelIntegrityException::Check::manifestEntry:
                return ModelDownloadCause::notInManifest;
            case ModelIntegrityException::Check::fileDigest:
                return ModelDownloadCause::checksumMismatch;
        }
    }
    if (dynamic_cast<const ModelManifestFormatException*>(&error)) return ModelDownloadCause::manifestRefused;
    if (const auto* file = dynamic_cast<const ModelFileException*>(&error))
        return file->isDiskFull() ? ModelDownloadCause::diskFull : ModelDownloadCause::fileError;
    return ModelDownloadCause::other;
}

}  // namespace vellis
