/*
 * Turns a window list and a program lookup into one plan, and a launch outcome into a focus
 * target, touching no window itself. FocusAfter asks FocusReturns first, so the two agree on which
 * outcomes leave the focus alone.
 */
#include "rules/CalculatorPlan.h"

#include <algorithm>

namespace tavrin::rules {

CalculatorPlan PlanCalculator(const std::vector<TopLevelWindow>& windows,
                              const std::vector<std::string>& titles,
                              const std::vector<std::string>& programs,
                              const std::function<std::string(const std::string& program)>& find) {
    for (const TopLevelWindow& window : windows) {
        if (window.title.empty() || std::find(titles.begin(), titles.end(), window.title) == titles.end())
            continue;
        return {
            window.minimised ? CalculatorPlan::Step::Restore : CalculatorPlan::Step::Raise, window.id, {}};
    }
    for (const std::string& program : programs) {
        // An empty `find` counts as locating nothing; calling an empty std::function would throw
        // std::bad_function_call.
        const std::string path = find ? find(program) : std::string();
        if (!path.empty())
            return {CalculatorPlan::Step::Start, 0, path};
    }
    return {};
}

bool FocusReturns(CalculatorOutcome outcome) {
    return outcome == CalculatorOutcome::Started || outcome == CalculatorOutcome::NotStarted;
}

FocusAfterCalculator FocusAfter(CalculatorOutcome outcome, bool inSettings, bool firstFieldOnPage) {
    if (!FocusReturns(outcome))
        return FocusAfterCalculator::Stay;
    // Settings mode is tested before the page, so `firstFieldOnPage` has no say while it is on.
    if (inSettings)
        return FocusAfterCalculator::Grid;
    return firstFieldOnPage ? FocusAfterCalculator::FirstField : FocusAfterCalculator::Stay;
}

} // namespace tavrin::rules
