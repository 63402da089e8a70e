#pragma once

#include "platform/WindowFrame.h"
#include "rules/CalculatorPlan.h"

#include <chrono>
#include <optional>

#include <cstdint>
#include <vector>

namespace tavrin::platform::x11 {

// The top-level client windows of the X display, from the top of the stacking order down, hidden
// ones included; empty when no X display can be reached.
std::vector<rules::TopLevelWindow> TopLevelWindows();

// Shows a minimised window in its normal state and gives it the focus.
void RestoreWindow(std::uint32_t window);

// Brings a window to the front and gives it the focus.
void RaiseWindow(std::uint32_t window);

// The frame the window manager puts around a client window: read from the window, or, for one
// not mapped yet, asked of the manager and waited for; nothing when no manager answers in time.
std::optional<FrameExtents> AskFrameExtents(std::uint32_t window, std::chrono::milliseconds wait);

} // namespace tavrin::platform::x11
