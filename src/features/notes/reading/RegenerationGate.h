#pragma once

#include "base/framework/Provider.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace vellis {

// Whether a note can be generated again: in the cloud (signed in, with cloud processing on) or
// on the device (the models downloaded).
class RegenerationGate {
public:
    virtual ~RegenerationGate() = default;
    virtual bool isSignedIn() = 0;
    virtual bool cloudAvailable() = 0;
    virtual QCoro::Task<bool> modelsDownloaded() = 0;
};

// Reads the account, the capture settings and the current model service of the container.
extern const Provider<RegenerationGate> regenerationGateProvider;

}  // namespace vellis
