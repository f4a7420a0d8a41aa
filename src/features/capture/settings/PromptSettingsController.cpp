#include "features/capture/settings/PromptSettingsController.h"

#include "base/framework/PreferencesStoreProvider.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/StrictPreferenceReader.h"

namespace vellis {
namespace {

const char* keyOf(PromptKind kind) {
    switch (kind) {
        case PromptKind::prose:
            return PromptSettingsController::proseKey;
        case PromptKind::summary:
            return PromptSettingsController::summaryKey;
        case PromptKind::outline:
            break;
    }
    return PromptSettingsController::outlineKey;
}

}  // namespace

PromptSettingsController::PromptSettingsController(std::shared_ptr<PreferencesStore> store,
                                                   LlmModel effectiveLlm)
    : StateHolder(PromptSettings::defaultsFor(profileFor(effectiveLlm))),
      _store(std::move(store)),
      _profile(profileFor(effectiveLlm)) {
    if (auto stored = readStored(*_store, _profile)) setState(std::move(*stored));
}

std::optional<PromptSettings> PromptSettingsController::readStored(PreferencesStore& store,
                                                                   PromptProfile profile) {
    StrictPreferenceReader reader(store);
    PromptSettings prompts = PromptSettings::defaultsFor(profile);
    for (const PromptKind kind : {PromptKind::outline, PromptKind::prose, PromptKind::summary})
        if (std::optional<QString> stored = reader.read<QString>(keyOf(kind)))
            prompts = prompts.with(kind, std::move(*stored));
    if (reader.failed()) return std::nullopt;
    return prompts;
}

PromptProfile PromptSettingsController::profileFor(LlmModel model) {
    return model == LlmModel::e2b || model == LlmModel::e4b ? PromptProfile::standard
                                                            : PromptProfile::compact;
}

void PromptSettingsController::set(PromptKind kind, const QString& text) {
    const QString trimmed = text.trimmed();
    const QString builtIn = defaultFor(kind);
    const bool reset = trimmed.isEmpty() || trimmed == builtIn;
    setState(state().with(kind, reset ? builtIn : trimmed));
    const QString key = QString::fromLatin1(keyOf(kind));
    if (reset)
        _store->remove(key);
    else
        _store->writeValue(key, trimmed);
}

QString PromptSettingsController::defaultFor(PromptKind kind) const {
    return PromptSettings::defaultsFor(_profile).text(kind);
}

bool PromptSettingsController::isCustom(PromptKind kind) const {
    return state().text(kind) != defaultFor(kind);
}

const Provider<PromptSettingsController> promptSettingsProvider{
    "promptSettings", [](Ref& ref) {
        return std::make_shared<PromptSettingsController>(ref.watch(preferencesStoreProvider),
                                                          *ref.watch(effectiveLlmProvider));
    }};

}  // namespace vellis
