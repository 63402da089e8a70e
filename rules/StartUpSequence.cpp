/*
 * Drives start-up through its steps inside two nested handlers, and rebuilds a credit line from
 * two interleaved halves.
 */
#include "rules/StartUpSequence.h"

#include <algorithm>

namespace tavrin::rules {

int RunStartUp(StartUpSteps& steps, Clock& clock) {
    try {
        const auto splashEndTime = clock.Now() + kSplashTime;
        steps.ShowSplash();
        steps.SetApplicationTitle();
        try {
            steps.CheckPrevInstance();
            while (clock.Now() < splashEndTime) {
            }
            steps.CreateWindows();
        } catch (...) {
            steps.ClosingSteps();
            throw;
        }
        // Outside the inner try, so an error thrown here goes straight to the outer handlers and
        // does not run the closing steps twice.
        steps.ClosingSteps();
        steps.FillAbout();
        steps.DestroySplash();
        steps.Run();
        return 0;
    } catch (const std::exception& error) {
        steps.ApplicationError(&error);
    } catch (...) {
        steps.ApplicationError(nullptr);
    }
    return 1;
}

std::string AssembleCredit(std::string_view part1, std::string_view part2) {
    std::string text(part2);
    // Going down, each byte lands in front of those already placed: "ac" and "bd" give "bcd", then
    // "abcd".
    for (std::size_t i = part1.size(); i >= 1; --i)
        text.insert(std::min(i - 1, text.size()), 1, part1[i - 1]);
    return text;
}

} // namespace tavrin::rules
