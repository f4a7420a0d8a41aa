#pragma once

#include "base/framework/VellisError.h"
#include "core/sync/settings/SyncedSettings.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace vellis {

// A value of the wrong JSON type in a pulled settings blob; the keys before it stay applied.
VELLIS_DECLARE_ERROR(SettingsBlobTypeError, VellisError);

// The plaintext of the settings blob: one JSON object, version 2, keys in their fixed order.
QByteArray settingsBlobText(const SyncedSettings& settings);

// Applies a pulled blob through the port, key by key in the fixed order of application. Absent or
// null keys are skipped, as are names that match nothing; the prompts only from version 2 on.
// Throws SettingsBlobTypeError at the first value of the wrong type.
void applySettingsBlob(const nlohmann::ordered_json& blob, SyncedSettingsPort& settings);

}  // namespace vellis
