#pragma once

namespace vellis {

// A settings page that the wide layout shows in the reading pane; the narrow layout shows the
// same page as a full-window page.
enum class SettingsPane { general, account, ai, capture, feedback, about, changePassword, prompts, trash };

}  // namespace vellis
