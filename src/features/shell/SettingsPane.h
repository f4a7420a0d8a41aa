#pragma once

#include <QString>

namespace vellis {

// A settings page that the wide layout shows in the reading pane; each has a route that shows
// the same page in the narrow layout.
enum class SettingsPane { general, account, ai, capture, feedback, about, changePassword, prompts, trash };

QString settingsPaneRoute(SettingsPane pane);

}  // namespace vellis
