#pragma once

#include "base/framework/ProviderContainer.h"
#include "core/pipeline/models/LlmModel.h"
#include "core/pipeline/speech/ModelService.h"
#include "features/capture/settings/CaptureSettingsController.h"

#include <QList>

#include <optional>

namespace vellis {

// Start-up's language-model runtime service: readies the libraries of this build's speech
// recogniser and language-model runtime before any model loads. Start-up reaches the providers
// below through it, which keeps the recogniser and the runtime in the program when it is linked.
QCoro::Task<> startOnDeviceModelLibraries();

// The check that loads a newly installed model file once in a child process before the program
// loads it: the checker program beside the running program.
extern const Provider<ModelLoadProbe> modelLoadProbeProvider;
// What every model service works with: the language-model runtime and speech recogniser of this
// build, verified downloads from the built-in model host, the install records and load check of
// model files, and download failures recorded in the program's event log. Tests override it with
// fakes.
extern const Provider<ModelServiceDependencies> modelServiceDependenciesProvider;
// Keeps the service of the current settings; a replaced one unloads once no capture pins it.
extern const Provider<ModelServiceSlot> modelServiceSlotProvider;

// The device's physical memory in bytes; none when the device statistics answer nothing.
extern const AsyncProvider<std::optional<qint64>> deviceRamProvider;
// The language model the capture settings choose, else the default one. The device memory is
// watched but does not change the choice.
extern const Provider<LlmModel> effectiveLlmProvider;
// The model service for the current speech model, language model, backend and speech GPU.
// Changing any of them replaces the service at once; changes that make no difference (the
// backend of the CPU-only model, the default model chosen by name) keep it.
extern const Provider<ModelService> modelServiceProvider;

// Where the current service's model files stand; a file that still needs its first check is
// checked while the entry loads.
extern const AsyncProvider<ModelFileState> transcriptModelFileProvider;
extern const AsyncProvider<ModelFileState> languageModelFileProvider;
// Whether the current service's model files are installed: present, verified and loadable.
extern const AsyncProvider<bool> transcriptModelsAvailableProvider;
extern const AsyncProvider<bool> languageModelAvailableProvider;
extern const AsyncProvider<bool> modelsAvailableProvider;
// The language models whose file is installed, in catalogue order (e2b, e4b, minicpm).
extern const AsyncProvider<QList<LlmModel>> installedLlmsProvider;

}  // namespace vellis
