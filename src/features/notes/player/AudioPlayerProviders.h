#pragma once

#include "base/framework/Provider.h"
#include "features/notes/player/AudioPlayerController.h"

#include <functional>
#include <memory>

namespace vellis {

using AudioBackendFactory = std::function<std::unique_ptr<AudioBackend>()>;

// Makes the platform player; tests put a double in its place.
extern const Provider<AudioBackendFactory> audioBackendFactoryProvider;
extern const Provider<NowPlayingSink> nowPlayingSinkProvider;
// The one player of the whole run; the root view's overlay keeps it alive.
extern const Provider<AudioPlayerController> audioPlayerControllerProvider;

}  // namespace vellis
