#pragma once

#include "base/framework/PreferenceOwnerPort.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/Provider.h"
#include "base/framework/StateHolder.h"
#include "core/pipeline/models/LlmModel.h"
#include "features/capture/settings/PromptSettings.h"

#include <memory>
#include <optional>

namespace vellis {

// The shaping prompts the user may edit, the preference rows of owner `prompts`. A prompt is stored
// only while it differs from the built-in one. Built for the effective language model: the entry is
// built again, from the stored prompts, whenever that model changes.
class PromptSettingsController : public StateHolder<PromptSettings>, public PreferenceOwnerPort {
public:
    PromptSettingsController(std::shared_ptr<PreferencesStore> store, LlmModel effectiveLlm);

    // The defaults with the stored prompts in place; none when the store cannot be read or holds
    // a prompt that is not text.
    static std::optional<PromptSettings> readStored(PreferencesStore& store, PromptProfile profile);
    static PromptProfile profileFor(LlmModel model);

    PromptProfile profile() const { return _profile; }

    // The text without surrounding white space becomes the prompt; a blank text or the built-in
    // one puts the built-in prompt back and removes the stored one. A failed write is ignored.
    void set(PromptKind kind, const QString& text);
    QString defaultFor(PromptKind kind) const;
    bool isCustom(PromptKind kind) const;

    // A prompt's text while it differs from the built-in one, else null. Applying goes through
    // set(): null or empty text puts the built-in prompt back.
    QVariant current(const PreferenceRow& row) const override;
    void apply(const PreferenceRow& row, const QVariant& value) override;

private:
    std::shared_ptr<PreferencesStore> _store;
    PromptProfile _profile;
};

extern const Provider<PromptSettingsController> promptSettingsProvider;

}  // namespace vellis
