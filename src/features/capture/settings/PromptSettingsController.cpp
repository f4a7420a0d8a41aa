#include "features/capture/settings/PromptSettingsController.h"

#include "base/framework/PreferencesStoreProvider.h"
#include "features/capture/providers/ModelProviders.h"

namespace vellis {
namespace {

// Every row of owner `prompts`, with its prompt.
constexpr std::pair<PromptKind, const PreferenceRow*> promptRows[] = {
    {PromptKind::outline, &prefs::promptOutline},
    {PromptKind::prose, &prefs::promptProse},
    {PromptKind::summary, &prefs::promptSummary},
};

const PreferenceRow& rowOf(PromptKind kind) {
    for (const auto& [rowKind, row] : promptRows)
        if (rowKind == kind) return *row;
    return prefs::promptOutline;
}

std::optional<PromptKind> kindOf(const PreferenceRow& row) {
    for (const auto& [kind, rowOfKind] : promptRows)
        if (rowOfKind == &row) return kind;
    return std::nullopt;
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
    const std::optional<PreferenceValues> values = store.readGroup(PreferenceOwner::prompts);
    if (!values) return std::nullopt;
    PromptSettings prompts = PromptSettings::defaultsFor(profile);
    for (const auto& [kind, row] : promptRows) {
        const QVariant stored = values->value(*row);
        if (!stored.isNull()) prompts = prompts.with(kind, stored.toString());
    }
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
    if (reset)
        _store->remove(rowOf(kind));
    else
        _store->set(rowOf(kind), trimmed);
}

QString PromptSettingsController::defaultFor(PromptKind kind) const {
    return PromptSettings::defaultsFor(_profile).text(kind);
}

bool PromptSettingsController::isCustom(PromptKind kind) const {
    return state().text(kind) != defaultFor(kind);
}

QVariant PromptSettingsController::current(const PreferenceRow& row) const {
    const std::optional<PromptKind> kind = kindOf(row);
    if (!kind || !isCustom(*kind)) return {};
    return state().text(*kind);
}

void PromptSettingsController::apply(const PreferenceRow& row, const QVariant& value) {
    if (const std::optional<PromptKind> kind = kindOf(row)) set(*kind, value.toString());
}

const Provider<PromptSettingsController> promptSettingsProvider{
    "promptSettings", [](Ref& ref) {
        return std::make_shared<PromptSettingsController>(ref.watch(preferencesStoreProvider),
                                                          *ref.watch(effectiveLlmProvider));
    }};

}  // namespace vellis
