#pragma once

#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/models/ModelManifest.h"
#include "core/pipeline/models/ReplyWait.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

// Fetches the signed manifest from a model host and keeps the first one that verified for the
// rest of its life; shared() is the program's loader (built-in host and key), kept per run.
class ModelManifestLoader : public std::enable_shared_from_this<ModelManifestLoader> {
public:
    // The manifest and its signature are small; a larger answer is refused unread.
    static constexpr qint64 maxFileBytes = 1024 * 1024;

    ModelManifestLoader(ModelHost host, QByteArray publicKey, StallLimit stall = {});

    static std::shared_ptr<ModelManifestLoader> shared();

    // The kept manifest, or a freshly fetched and verified one. A failed fetch or check keeps
    // nothing, so the next call tries again.
    QCoro::Task<ModelManifest> load();

    const ModelHost& host() const { return _host; }

private:
    ModelHost _host;
    QByteArray _publicKey;
    StallLimit _stall;
    std::optional<ModelManifest> _loaded;
};

}  // namespace vellis
