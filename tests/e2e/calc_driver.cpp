// Presses the calculator launcher once on the current display and prints the outcome, so the
// end-to-end test can watch the launcher without driving a whole main window.
#include "platform/Calculator.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    using tavrin::platform::CalculatorOutcome;
    const char* name = "NotStarted";
    switch (tavrin::platform::LaunchCalculator()) {
    case CalculatorOutcome::Restored:
        name = "Restored";
        break;
    case CalculatorOutcome::Raised:
        name = "Raised";
        break;
    case CalculatorOutcome::Started:
        name = "Started";
        break;
    case CalculatorOutcome::NotStarted:
        break;
    }
    std::printf("%s\n", name);
    return 0;
}
