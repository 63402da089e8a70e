#include "rules/StartUpSequence.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin::rules {
namespace {

using namespace std::chrono_literals;

// A clock that moves on by `step` at every reading, as a fast machine's would.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(std::chrono::nanoseconds step) : m_step(step) {}
    std::chrono::steady_clock::time_point Now() override {
        ++readings;
        m_now += m_step;
        return m_now;
    }
    int readings = 0;
    std::chrono::steady_clock::time_point m_now{};

private:
    std::chrono::nanoseconds m_step;
};

// Records the steps with the clock's time at each; a step named in `failAt` throws.
class RecordingSteps final : public StartUpSteps {
public:
    explicit RecordingSteps(SteppingClock& clock) : m_clock(clock) {}
    void ShowSplash() override { Step("splash"); }
    void SetApplicationTitle() override { Step("title"); }
    void CheckPrevInstance() override { Step("check"); }
    void CreateWindows() override {
        createdAt = m_clock.m_now;
        Step("windows");
    }
    void ClosingSteps() override { Step("closing"); }
    void FillAbout() override { Step("about"); }
    void DestroySplash() override { Step("no splash"); }
    void Run() override { Step("run"); }
    void ApplicationError(const std::exception* error) override {
        steps.push_back(std::string("error: ") + (error ? error->what() : "unknown"));
    }

    std::vector<std::string> steps;
    std::string failAt;
    bool throwsUnknown = false;
    std::chrono::steady_clock::time_point createdAt{};

private:
    void Step(const std::string& name) {
        steps.push_back(name);
        if (name == failAt) {
            if (throwsUnknown)
                throw 42;
            throw std::runtime_error("failed at " + name);
        }
    }
    SteppingClock& m_clock;
};

TEST(StartUp, RunsItsStepsInOrderAndWaitsOutTheSplashSecond) {
    SteppingClock clock(1ms);
    RecordingSteps steps(clock);
    EXPECT_EQ(RunStartUp(steps, clock), 0);
    EXPECT_EQ(steps.steps, (std::vector<std::string>{"splash", "title", "check", "windows", "closing",
                                                     "about", "no splash", "run"}));
    // Read before the splash (1 ms), then polled until a whole second had passed since that reading.
    EXPECT_GE(steps.createdAt - std::chrono::steady_clock::time_point{}, 1001ms);
    EXPECT_LE(steps.createdAt - std::chrono::steady_clock::time_point{}, 1002ms);
}

TEST(StartUp, ASlowStartWaitsNoLonger) {
    SteppingClock clock(2s);
    RecordingSteps steps(clock);
    EXPECT_EQ(RunStartUp(steps, clock), 0);
    EXPECT_EQ(clock.readings, 2); // the time to wait for, then one look that finds it passed
}

struct FailureCase {
    const char* failAt;
    bool unknown;
    std::vector<std::string> steps;
};

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, EndWithExitCodeOneAndTheMutexGivenUp) {
    const FailureCase& c = GetParam();
    SteppingClock clock(1s);
    RecordingSteps steps(clock);
    steps.failAt = c.failAt;
    steps.throwsUnknown = c.unknown;
    EXPECT_EQ(RunStartUp(steps, clock), 1);
    EXPECT_EQ(steps.steps, c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Failures,
    ::testing::Values(
        // The closing steps run however the guarded block ends.
        FailureCase{
            "windows", false, {"splash", "title", "check", "windows", "closing", "error: failed at windows"}},
        FailureCase{"check", true, {"splash", "title", "check", "closing", "error: unknown"}},
        FailureCase{"splash", false, {"splash", "error: failed at splash"}},
        FailureCase{"about",
                    false,
                    {"splash", "title", "check", "windows", "closing", "about", "error: failed at about"}}));

struct CreditCase {
    const char* name;
    std::string part1, part2, assembled;
};

class Credit : public ::testing::TestWithParam<CreditCase> {};

TEST_P(Credit, IsAssembledByteByByte) {
    const CreditCase& c = GetParam();
    EXPECT_EQ(AssembleCredit(c.part1, c.part2), c.assembled);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Parts, Credit,
    ::testing::Values(CreditCase{"Alphabet", "ACEGIKMOQSUWY", "BDFHJLNPRTVXZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
                      // Bytes, not characters: a Big5 pair is split between the parts, and NUL or 0xFF pass.
                      CreditCase{"SplitBig5Pair", "\xa4\xa4", "\xa4\xe5", "\xa4\xa4\xa4\xe5"},
                      CreditCase{"NulAndFF", "\x00\xff"s, "\xff\x00"s, "\x00\xff\xff\x00"s},
                      // Inserting past the end appends, so a longer first part trails at the end.
                      CreditCase{"FirstPartLonger", "abc", "x", "axbc"},
                      CreditCase{"SecondPartLonger", "ab", "WXYZ", "aWbXYZ"},
                      CreditCase{"EmptyFirstPart", "", "xyz", "xyz"},
                      CreditCase{"TheStoredParts", std::string(kCreditPart1), std::string(kCreditPart2),
                                 "\xa5\xd1\x20\x54\x61\x76\x72\x69\x6e\x20\xb6\x7d\xb5\x6f\xa4\x70\xb2\xd5"
                                 "\xb3\x5d\xad\x70\xbb\x73\xa7\x40"}),
    [](const ::testing::TestParamInfo<CreditCase>& row) { return row.param.name; });

} // namespace
} // namespace tavrin::rules
