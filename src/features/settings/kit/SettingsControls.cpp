#include "features/settings/kit/SettingsControls.h"

#include "features/settings/SettingsTexts.h"
#include "ui/widgets/VellisSegmented.h"

namespace vellis {

VellisSegmented* settingsSegmented(const QStringList& labels, int selected,
                                   std::function<void(int)> onChanged, const QStringList& icons,
                                   std::function<void()> onDisabledTap) {
    VellisSegmented::Options options;
    options.selected = selected;
    options.labels = labels;
    options.icons = icons;
    options.showLabels = true;
    options.onChanged = std::move(onChanged);
    options.onDisabledTap = std::move(onDisabledTap);
    return new VellisSegmented(std::move(options));
}

VellisSegmented* settingsOnOff(bool on, std::function<void(bool)> onChanged) {
    return settingsSegmented({settingstexts::off, settingstexts::on}, on ? 1 : 0,
                             [onChanged = std::move(onChanged)](int index) { onChanged(index == 1); });
}

}  // namespace vellis
