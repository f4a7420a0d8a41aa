#pragma once

#include "base/framework/Provider.h"
#include "features/shell/SettingsPane.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace vellis {

class ProviderContainer;

// Builds the page of one settings pane: as a page of its own, or (inPane) as the top entry of the
// wide layout's settings pane stack.
using SettingsPageBuilder = std::function<QWidget*(ProviderContainer& container, bool inPane)>;

// Which page each settings pane shows. Every feature that owns a settings page adds it here with
// one call; a pane nobody provides shows a stand-in page titled after the pane.
class SettingsPageTable {
public:
    // A later call for the same pane replaces the earlier one.
    void provide(SettingsPane pane, SettingsPageBuilder build) { _builders[pane] = std::move(build); }
    bool provides(SettingsPane pane) const { return _builders.contains(pane); }

    QWidget* build(ProviderContainer& container, SettingsPane pane, bool inPane) const;

    // The stand-in's title for a pane without a page.
    static QString standInTitle(SettingsPane pane);

private:
    std::map<SettingsPane, SettingsPageBuilder> _builders;
};

inline const Provider<SettingsPageTable> settingsPageTableProvider{
    "settingsPageTable", [](Ref&) { return std::make_shared<SettingsPageTable>(); }};

// Adds the page of one pane to the container's table.
void provideSettingsPage(ProviderContainer& container, SettingsPane pane, SettingsPageBuilder build);

}  // namespace vellis
