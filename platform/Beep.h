#pragma once

#include <functional>

namespace tavrin::platform {

// The system's default beep.
void Beep();

// Tests route beeps to a recorder; an empty function restores the real beep.
void SetBeepSink(std::function<void()> sink);

} // namespace tavrin::platform
