#pragma once

namespace vellis {

class ScreenRegistry;

// Registers the capture view: a stand-in page until the view itself lands here.
void registerCapturePages(ScreenRegistry& registry);

}  // namespace vellis
