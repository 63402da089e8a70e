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

QStringList CalculatorTitles() {
    // "小算盤" is the calculator of the system the program was first made for; the others are the
    // window titles of the programs below (English and Traditional Chinese desktops).
    return {QStringLiteral("小算盤"), QStringLiteral("計算機"),     QStringLiteral("Calculator"),
            QStringLiteral("KCalc"),  QStringLiteral("Qalculate!"), QStringLiteral("galculator")};
}

QStringList CalculatorPrograms() {
    return {QStringLiteral("gnome-calculator"),
            QStringLiteral("kcalc"),
            QStringLiteral("qalculate-qt"),
            QStringLiteral("qalculate-gtk"),
            QStringLiteral("galculator"),
            QStringLiteral("mate-calc"),
            QStringLiteral("xcalc")};
}

CalculatorPlan PlanCalculator(const std::vector<TopLevelWindow>& windows,
                              const std::function<QString(const QString& program)>& findExecutable) {
    const QStringList titles = CalculatorTitles();
    for (const TopLevelWindow& window : windows) {
        if (window.title.isEmpty() || !titles.contains(window.title, Qt::CaseSensitive))
            continue;
        return {
            window.minimised ? CalculatorPlan::Step::Restore : CalculatorPlan::Step::Raise, window.id, {}};
    }
    for (const QString& program : CalculatorPrograms()) {
        const QString path = findExecutable ? findExecutable(program) : QString();
        if (!path.isEmpty())
            return {CalculatorPlan::Step::Start, 0, path};
    }
    return {};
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
    std::vector<TopLevelWindow> windows;
#ifdef TAVRIN_HAVE_XCB
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (onX11)
        windows = x11::TopLevelWindows();
#endif
    const CalculatorPlan plan = PlanCalculator(
        windows, [](const QString& program) { return QStandardPaths::findExecutable(program); });
    switch (plan.step) {
    case CalculatorPlan::Step::Restore:
#ifdef TAVRIN_HAVE_XCB
        x11::RestoreWindow(plan.window);
#endif
        return CalculatorOutcome::Restored;
    case CalculatorPlan::Step::Raise:
#ifdef TAVRIN_HAVE_XCB
        x11::RaiseWindow(plan.window);
#endif
        return CalculatorOutcome::Raised;
    case CalculatorPlan::Step::Start:
        return StartDetached(plan.program) ? CalculatorOutcome::Started : CalculatorOutcome::NotStarted;
    case CalculatorPlan::Step::Nothing:
        break;
    }
    return CalculatorOutcome::NotStarted;
}

} // namespace tavrin::platform
