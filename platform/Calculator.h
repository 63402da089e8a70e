#pragma once

#include "rules/CalculatorPlan.h"

#include <functional>
#include <string>
#include <vector>

namespace tavrin::platform {

using rules::CalculatorOutcome;

// Brings forward the running calculator (found by its window title) or starts one. Never blocks.
CalculatorOutcome LaunchCalculator();

// Tests put a stand-in in place of the launcher; an empty function restores the real one.
void SetCalculatorLauncher(std::function<CalculatorOutcome()> launcher);

// Window titles by which a running calculator is recognised here, compared exactly.
const std::vector<std::string>& CalculatorTitles();
// Calculator programs, in the order they are looked for on PATH.
const std::vector<std::string>& CalculatorPrograms();

} // namespace tavrin::platform
