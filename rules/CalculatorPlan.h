#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The calculator launcher's decision: a running calculator, found by its window title, is brought
// forward; otherwise a calculator program is started. Each face gives its own titles and programs
// (on Windows "小算盤" and Calc.exe; on Linux the desktop calculators) and does what the plan says.
namespace tavrin::rules {

// One top-level window as the search sees it; `id` is the window system's handle.
struct TopLevelWindow {
    std::uint64_t id = 0;
    std::string title; // UTF-8
    bool minimised = false;
};

// What the launcher is to do: act on `window`, or start `program` (a full path).
struct CalculatorPlan {
    enum class Step { Restore, Raise, Start, Nothing };
    Step step = Step::Nothing;
    std::uint64_t window = 0;
    std::string program;
};

// `windows` run from the top of the stacking order down, hidden ones included. A title counts when it
// equals one of `titles` exactly (an empty title never does); the topmost such window wins. Otherwise
// the first of `programs` that `find` locates (its full path, or empty text when it is not there) is
// started.
CalculatorPlan PlanCalculator(const std::vector<TopLevelWindow>& windows,
                              const std::vector<std::string>& titles,
                              const std::vector<std::string>& programs,
                              const std::function<std::string(const std::string& program)>& find);

enum class CalculatorOutcome {
    Restored,  // a running calculator was minimised and is shown normally again
    Raised,    // a running calculator was brought to the front
    Started,   // none ran; a calculator program was started
    NotStarted // none ran and none could be started
};

// After the launcher the keyboard focus goes back to the window's working control, unless a running
// calculator was brought forward: then it stays where it is.
bool FocusReturns(CalculatorOutcome outcome);

// Where the focus goes after the launcher: back to settings mode's grid, or to the first field where
// it stands on the active page, or nowhere new.
enum class FocusAfterCalculator { Stay, Grid, FirstField };
FocusAfterCalculator FocusAfter(CalculatorOutcome outcome, bool inSettings, bool firstFieldOnPage);

} // namespace tavrin::rules
