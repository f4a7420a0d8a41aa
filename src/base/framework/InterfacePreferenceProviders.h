#pragma once

#include "base/framework/LaunchPreferencesController.h"
#include "base/framework/ManualEditController.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/TextScaleController.h"
#include "base/framework/ThemeModeController.h"

namespace vellis {

// Each controller reads its stored value when it is built; start-up builds the theme mode and
// the text scale before the first frame.
inline const Provider<ThemeModeController> themeModeProvider{
    "themeMode",
    [](Ref& ref) { return std::make_shared<ThemeModeController>(ref.watch(preferencesStoreProvider)); }};
inline const Provider<TextScaleController> textScaleProvider{
    "textScale",
    [](Ref& ref) { return std::make_shared<TextScaleController>(ref.watch(preferencesStoreProvider)); }};
inline const Provider<LaunchPreferencesController> launchPreferencesProvider{
    "launchPreferences", [](Ref& ref) {
        return std::make_shared<LaunchPreferencesController>(ref.watch(preferencesStoreProvider));
    }};
// The notebook list's reordering (library screen).
inline const Provider<ManualEditController> notebookManualEditProvider{
    "notebookManualEdit", [](Ref&) { return std::make_shared<ManualEditController>(); }};
// The reordering of the notes of one notebook level (notebook screen).
inline const Provider<ManualEditController> noteManualEditProvider{
    "noteManualEdit", [](Ref&) { return std::make_shared<ManualEditController>(); }};

}  // namespace vellis
