#pragma once

#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/models/ModelManifest.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

// Fetches the signed manifest from a model host and keeps the first one that verified for the
// rest of its life; shared() is the program's loader (built-in host and key), kept per run.
class ModelManifestLoader {
public:
    ModelManifestLoader(ModelHost host, QByteArray publicKey);

    static ModelManifestLoader& shared();

    // The kept manifest, or a freshly fetched and verified one. A failed fetch or check keeps
    // nothing, so the next call tries again.
    QCoro::Task<ModelManifest> load();

    const ModelHost& host() const { return _host; }

private:
    ModelHost _host;
    QByteArray _publicKey;
    std::optional<ModelManifest> _loaded;
};

}  // namespace vellis
