#pragma once

namespace tavrin::platform {

enum class CalculatorOutcome {
    Restored,   // a running calculator was minimised and is shown normally again
    Raised,     // a running calculator was brought to the front
    Started,    // none ran; a calculator program was started
    NotStarted  // none ran and none could be started
};

// Brings forward the running calculator (found by its window title) or starts one. Never blocks.
CalculatorOutcome LaunchCalculator();

} // namespace tavrin::platform
