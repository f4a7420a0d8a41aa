#pragma once

#include "base/framework/PreferenceTable.h"
#include "base/framework/VellisError.h"
#include "core/sync/settings/SyncedSettingsPort.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace vellis {

// A value of the wrong JSON type in a pulled settings blob; the keys before it stay applied.
VELLIS_DECLARE_ERROR(SettingsBlobTypeError, VellisError);

// The plaintext of the settings blob: one JSON object, version 2, then every row of the table
// that has a sync key, in table order.
QByteArray settingsBlobText(SyncedSettingsPort& settings, PreferenceTable table = preferenceTable());

// Applies a pulled blob through the port, row by row in table order, the rows applied after the
// others last but one and the rows of version 2 last, only from that version on. Absent or null
// values are skipped (a version 2 row's null returns it to its built-in value), as are names its
// row does not know. Throws SettingsBlobTypeError at the first value of the wrong type.
void applySettingsBlob(const nlohmann::ordered_json& blob, SyncedSettingsPort& settings,
                       PreferenceTable table = preferenceTable());

}  // namespace vellis
