#pragma once

#include <QStringList>

#include <functional>

namespace vellis {

class VellisSegmented;

// The segmented controls of the settings pages, labels shown: the owner answers onChanged by
// showing the new value from the controller's state. They start on the value the page opens
// with, so that nothing glides into place as the page appears. onDisabledTap answers a tap while
// the control is disabled.
VellisSegmented* settingsSegmented(const QStringList& labels, int selected,
                                   std::function<void(int)> onChanged, const QStringList& icons = {},
                                   std::function<void()> onDisabledTap = {});
// "Off" and "On", index 0 and 1.
VellisSegmented* settingsOnOff(bool on, std::function<void(bool)> onChanged);

}  // namespace vellis
