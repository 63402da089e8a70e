#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace tavrin::platform {

enum class CalculatorOutcome {
    Restored,  // a running calculator was minimised and is shown normally again
    Raised,    // a running calculator was brought to the front
    Started,   // none ran; a calculator program was started
    NotStarted // none ran and none could be started
};

// Brings forward the running calculator (found by its window title) or starts one. Never blocks.
CalculatorOutcome LaunchCalculator();

// Tests put a stand-in in place of the launcher; an empty function restores the real one.
void SetCalculatorLauncher(std::function<CalculatorOutcome()> launcher);

// One top-level window as the calculator search sees it.
struct TopLevelWindow {
    std::uint32_t id = 0;
    QString title;
    bool minimised = false;
};

// What the launcher is to do: act on `window`, or start `program` (a full path).
struct CalculatorPlan {
    enum class Step { Restore, Raise, Start, Nothing };
    Step step = Step::Nothing;
    std::uint32_t window = 0;
    QString program;
};

// Window titles by which a running calculator is recognised, compared exactly.
QStringList CalculatorTitles();
// Calculator programs, in the order they are looked for.
QStringList CalculatorPrograms();

// The launcher's decision. `windows` run from the top of the stacking order down; `findExecutable`
// gives a program's full path, or empty text when it is not on PATH.
CalculatorPlan PlanCalculator(const std::vector<TopLevelWindow>& windows,
                              const std::function<QString(const QString& program)>& findExecutable);

} // namespace tavrin::platform
