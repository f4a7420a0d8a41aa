#pragma once

#include "features/account/pages/AccountPageEnvironment.h"

namespace vellis {

class ProviderContainer;
class ScreenRegistry;

// Registers the account pages, the change-password page in the container's settings page table.
// They reach the account controller and the router through the container, which outlives every
// page built from the registry.
void registerAccountPages(ScreenRegistry& registry, ProviderContainer& container,
                          AccountPageEnvironment environment = {});

}  // namespace vellis
