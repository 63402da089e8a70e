#pragma once

#include <chrono>
#include <exception>
#include <string>
#include <string_view>

// The program's entry sequence, in the order every face keeps: splash, single-instance check, the
// one-second floor, the lasting windows, the About texts, the main loop.
namespace tavrin::rules {

// What a face does at each step of the start-up sequence.
class StartUpSteps {
public:
    virtual ~StartUpSteps() = default;
    // The splash window is created, gets the assembled credit line, and is shown and painted at once.
    virtual void ShowSplash() = 0;
    // The application title "Tavrin", which the error boxes carry from here on.
    virtual void SetApplicationTitle() = 0;
    // Returns only when this copy is to go on starting; otherwise the process ends there (exit code 0).
    virtual void CheckPrevInstance() = 0;
    // The main window (which loads the unit table), then the unit editor, then the help window.
    virtual void CreateWindows() = 0;
    // The main window can be found by a later copy (if it was created), and the start-up mutex is given
    // up. Runs however the check and the creation ended.
    virtual void ClosingSteps() = 0;
    // The About panel takes the splash's title, version, credit and contact lines.
    virtual void FillAbout() = 0;
    // The splash leaves the screen.
    virtual void DestroySplash() = 0;
    // The main window is shown and the events are handled until it closes.
    virtual void Run() = 0;
    // An error left the sequence: said in a box titled "Application Error", splash gone, mutex freed.
    // `error` is null for one that is no std::exception.
    virtual void ApplicationError(const std::exception* error) = 0;
};

// The clock the one-second floor is measured with: steady, so a wall clock set back while starting
// cannot hold the splash up.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point Now() = 0;
};

// The system's monotonic clock, which both programs run on.
class SteadyClock final : public Clock {
public:
    std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
};

// The splash stays at least this long: the main window is created no earlier.
inline constexpr std::chrono::seconds kSplashTime{1};

// Runs the sequence and gives the exit code: 0 at a regular end, 1 when an error escaped it. The wait
// for the floor polls the clock without yielding and without handling any event.
int RunStartUp(StartUpSteps& steps, Clock& clock);

// The credit line is stored as its odd-numbered bytes and its even-numbered bytes (Big5, 26 bytes in all).
inline constexpr std::string_view kCreditPart1{"\xa5\x20\x61\x72\x6e\xb6\xb5\xa4\xb2\xb3\xad\xbb\xa7", 13};
inline constexpr std::string_view kCreditPart2{"\xd1\x54\x76\x69\x20\x7d\x6f\x70\xd5\x5d\x70\x73\x40", 13};

// For i = part1's length down to 1, inserts byte i of part1 into part2 before position i (1-based; past
// the end means appending). Works on bytes, never on characters.
std::string AssembleCredit(std::string_view part1, std::string_view part2);

// The splash lines that the About panel takes over (UTF-8).
inline constexpr std::string_view kVersionLine = "版本 1.0.0";
inline constexpr std::string_view kContactLine = "Tavrin: units of measure, converted as you type";

} // namespace tavrin::rules
