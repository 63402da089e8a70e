/*
 * Feeds PlanCalculator rows of open windows and available programs, and compares the step, window
 * and program it returns. The windows are plain data and the program lookup is a lambda that
 * records each question, so a row can also show that no lookup was made. The remaining tests
 * check, outcome by outcome, whether the focus returns and where it goes.
 */
#include "rules/CalculatorPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavrin::rules {
namespace {

using Step = CalculatorPlan::Step;
using Windows = std::vector<TopLevelWindow>;

// As the Windows face gives them: the calculator's title, and Calc.exe in the Windows directory, else
// in the system directory where current Windows keeps it.
const std::string kCalc = "小算盤";
const std::vector<std::string> kTitles = {kCalc};
const std::string kWindowsCalc = "C:\\Windows\\Calc.exe";
const std::string kSystemCalc = "C:\\Windows\\System32\\Calc.exe";
// The order is the preference: with both programs present, the plan must start the first.
const std::vector<std::string> kPrograms = {kWindowsCalc, kSystemCalc};

struct PlanCase {
    const char* name;
    Windows windows;
    std::vector<std::string> found; // the programs that are there
    Step step;
    // 0 in the rows whose plan concerns no running window.
    std::uint64_t window;
    // Set only for Step::Start; the other steps expect it empty.
    std::string program;
};

class Plan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plan, FindsTheRunningCalculatorOrStartsOne) {
    const PlanCase& c = GetParam();
    std::vector<std::string> asked;
    const CalculatorPlan plan =
        PlanCalculator(c.windows, kTitles, kPrograms, [&](const std::string& program) {
            // Recorded before answering, so a lookup that finds nothing counts as well.
            asked.push_back(program);
            // The lookup answers with the path itself when the program is there and with an empty
            // string when it is not.
            return std::find(c.found.begin(), c.found.end(), program) != c.found.end() ? program
                                                                                       : std::string();
        });
    EXPECT_EQ(plan.step, c.step);
    EXPECT_EQ(plan.window, c.window);
    EXPECT_EQ(plan.program, c.program);
    // Programs are only looked for when no calculator runs.
    if (c.step == Step::Raise || c.step == Step::Restore) {
        EXPECT_TRUE(asked.empty());
    }
}

const std::vector<std::string> kNone;
const std::vector<std::string> kBoth = {kWindowsCalc, kSystemCalc};

// Windows are listed topmost first, and the first exact title decides: with 3 minimised above 7
// open, the plan is to restore 3, not raise 7. Each row's name becomes part of a test name, so it
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, Plan,
    ::testing::Values(
        PlanCase{"NothingRunsNothingThere", {}, kNone, Step::Nothing, 0, ""},
        PlanCase{
            "StartedFromTheWindowsDirectory", {{1, "Tavrin", false}}, kBoth, Step::Start, 0, kWindowsCalc},
        PlanCase{
            "ElseFromTheSystemDirectory", {{1, "Tavrin", false}}, {kSystemCalc}, Step::Start, 0, kSystemCalc},
        PlanCase{
            "RunningCalculatorRaised", {{1, "Tavrin", false}, {7, kCalc, false}}, kBoth, Step::Raise, 7, ""},
        PlanCase{"MinimisedCalculatorRestored", {{7, kCalc, true}}, kBoth, Step::Restore, 7, ""},
        PlanCase{"TopmostOfTwoWins", {{3, kCalc, true}, {7, kCalc, false}}, kBoth, Step::Restore, 3, ""},
        PlanCase{"ATitleOnlyContainingItDoesNotCount",
                 {{4, kCalc + " - 說明", false}, {5, " " + kCalc, false}},
                 kBoth,
                 Step::Start,
                 0,
                 kWindowsCalc},
        PlanCase{"UntitledWindowsSkipped", {{2, "", false}, {9, kCalc, false}}, kNone, Step::Raise, 9, ""},
        // the same characters in simplified form are another title
        PlanCase{"TitlesCompareExactly", {{6, "小算盘", false}}, kNone, Step::Nothing, 0, ""}),
    [](const ::testing::TestParamInfo<PlanCase>& row) { return row.param.name; });

TEST(Calculator, TheFocusReturnsOnlyWhenNoRunningCalculatorCameForward) {
    EXPECT_TRUE(FocusReturns(CalculatorOutcome::Started));
    EXPECT_TRUE(FocusReturns(CalculatorOutcome::NotStarted));
    EXPECT_FALSE(FocusReturns(CalculatorOutcome::Raised));
    EXPECT_FALSE(FocusReturns(CalculatorOutcome::Restored));
}

TEST(Calculator, TheFocusGoesBackToTheGridInSettingsElseToAShownFirstField) {
    using enum FocusAfterCalculator;
    EXPECT_EQ(FocusAfter(CalculatorOutcome::Started, true, true), Grid);
    // The settings flag is enough by itself; a hidden first field changes nothing.
    EXPECT_EQ(FocusAfter(CalculatorOutcome::NotStarted, true, false), Grid);
    EXPECT_EQ(FocusAfter(CalculatorOutcome::Started, false, true), FirstField);
    EXPECT_EQ(FocusAfter(CalculatorOutcome::NotStarted, false, false), Stay);
    // A calculator that came forward keeps the focus, whatever the two flags say.
    EXPECT_EQ(FocusAfter(CalculatorOutcome::Raised, true, true), Stay);
    EXPECT_EQ(FocusAfter(CalculatorOutcome::Restored, false, true), Stay);
}

} // namespace
} // namespace tavrin::rules
