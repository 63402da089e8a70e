#include "platform/Calculator.h"

#include "platform/WindowActivation.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#ifdef TAVRIN_HAVE_XCB
#include "platform/x11/X11Windows.h"
#endif

namespace tavrin::platform {

namespace {
std::function<CalculatorOutcome()>& Launcher() {
    static std::function<CalculatorOutcome()> launcher;
    return launcher;
}
} // namespace

void SetCalculatorLauncher(std::function<CalculatorOutcome()> launcher) {
    Launcher() = std::move(launcher);
}

const std::vector<std::string>& CalculatorTitles() {
    // "小算盤" is the calculator of the system the program was first made for; the others are the
    // window titles of the programs below (English and Traditional Chinese desktops).
    static const std::vector<std::string> titles{"小算盤", "計算機",     "Calculator",
                                                 "KCalc",  "Qalculate!", "galculator"};
    return titles;
}

const std::vector<std::string>& CalculatorPrograms() {
    static const std::vector<std::string> programs{
        "gnome-calculator", "kcalc", "qalculate-qt", "qalculate-gtk", "galculator", "mate-calc", "xcalc"};
    return programs;
}

namespace {

// Started directly, no shell; the calculator lives on independently of this program.
bool StartDetached(const QString& program) {
    QProcess process;
    process.setProgram(program);
    // On Wayland the calculator may take the focus (and a running one that a second start reaches
    // may come forward) only with a token from the press that started it, as from any launcher.
    if (const std::string token = NewActivationToken(QGuiApplication::focusWindow()); !token.empty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromStdString(token));
        process.setProcessEnvironment(environment);
    }
    return process.startDetached();
}

} // namespace

CalculatorOutcome LaunchCalculator() {
    if (Launcher())
        return Launcher()();
    // Only X11 lets a program list other programs' windows. Elsewhere (Wayland) the calculator is
    // started every time; the common ones then bring their running window forward themselves.
    std::vector<rules::TopLevelWindow> windows;
#ifdef TAVRIN_HAVE_XCB
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (onX11)
        windows = x11::TopLevelWindows();
#endif
    const rules::CalculatorPlan plan = rules::PlanCalculator(
        windows, CalculatorTitles(), CalculatorPrograms(), [](const std::string& program) {
            return QStandardPaths::findExecutable(QString::fromStdString(program)).toStdString();
        });
    switch (plan.step) {
    case rules::CalculatorPlan::Step::Restore:
#ifdef TAVRIN_HAVE_XCB
        x11::RestoreWindow(static_cast<std::uint32_t>(plan.window));
#endif
        return CalculatorOutcome::Restored;
    case rules::CalculatorPlan::Step::Raise:
#ifdef TAVRIN_HAVE_XCB
        x11::RaiseWindow(static_cast<std::uint32_t>(plan.window));
#endif
        return CalculatorOutcome::Raised;
    case rules::CalculatorPlan::Step::Start:
        return StartDetached(QString::fromStdString(plan.program)) ? CalculatorOutcome::Started
                                                                   : CalculatorOutcome::NotStarted;
    case rules::CalculatorPlan::Step::Nothing:
        break;
    }
    return CalculatorOutcome::NotStarted;
}

} // namespace tavrin::platform
