#include "features/notes/player/AudioPlayerProviders.h"

#include "base/framework/AppPaths.h"
#include "base/framework/ProviderContainer.h"
#include "multimedia/QtAudioBackend.h"

namespace vellis {

namespace {

// The application's icon, when the build bundles one; without it the display shows no artwork.
constexpr const char* kAppIconAsset = ":/assets/icon/vellis_icon.png";

}  // namespace

const Provider<AudioBackendFactory> audioBackendFactoryProvider{
    "audioBackendFactory", [](Ref&) {
        return std::make_shared<AudioBackendFactory>(
            []() -> std::unique_ptr<AudioBackend> { return std::make_unique<QtAudioBackend>(); });
    }};

const Provider<NowPlayingSink> nowPlayingSinkProvider{
    "nowPlayingSink", [](Ref&) { return std::make_shared<NowPlayingSink>(); }};

const Provider<AudioPlayerController> audioPlayerControllerProvider{
    "audioPlayerController", [](Ref& ref) {
        const auto makeBackend = ref.watch(audioBackendFactoryProvider);
        return std::make_shared<AudioPlayerController>(
            (*makeBackend)(), ref.watch(nowPlayingSinkProvider),
            std::make_shared<PlayerArtwork>(QString::fromLatin1(kAppIconAsset), temporaryDir()));
    }};

}  // namespace vellis
