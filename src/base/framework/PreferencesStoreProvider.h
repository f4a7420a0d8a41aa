#pragma once

#include "base/framework/PreferencesStore.h"
#include "base/framework/ProviderContainer.h"

namespace vellis {

// The application's preferences store. Tests override it with a store on a temporary file.
inline const Provider<PreferencesStore> preferencesStoreProvider{
    "preferencesStore", [](Ref&) { return std::make_shared<PreferencesStore>(); }};

}  // namespace vellis
