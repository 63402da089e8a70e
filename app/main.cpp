#include "app/OpenDisplay.h"
#include "app/StartUp.h"
#include "platform/Big5.h"
#include "platform/NamedMutex.h"
#include "platform/WindowActivation.h"
#include "ui/Colours.h"
#include "ui/Dialogs.h"
#include "ui/HelpForm.h"
#include "ui/Looks.h"
#include "ui/TranUnit.h"
#include "ui/UnitData.h"
#include "ui/Welcome.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <memory>

using namespace tavrin;

int main(int argc, char* argv[]) {
    // Before the toolkit starts: it would spend the token on whichever window it shows first.
    const std::string launchToken = platform::TakeLaunchToken();
    ui::PrepareScaling();
    const std::unique_ptr<QApplication> application = app::OpenApplication(argc, argv);
    // Part of the toolkit's own set-up: every window, the splash first, asks for the classic families.
    ui::RegisterFontSubstitutions();
    ui::KeepApplicationPaletteReadable();
    ui::LoadStandardButtonTexts();

    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<TForm1> Form1;
    try {
        // A steady clock: a wall clock set back while starting must not hold the splash up.
        const auto SplashEndTime = std::chrono::steady_clock::now() + std::chrono::seconds(1);

        Form2 = std::make_unique<TForm2>();
        Form2->Label3->setText(platform::FromBig5(ui::AssembleCredit(ui::CreditPart1, ui::CreditPart2)));
        Form2->Label3->adjustSize();
        if (app::ShowsSplash())
            app::ShowAndPaint(*Form2);

        QApplication::setApplicationName(ui::kAppTitle);
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tavrin.Tavrin"));

        const auto closingSteps = [&Form1] {
            if (Form1) {
                Form1->winId();
                app::ServeHandOver(*Form1);
            }
            app::StartupMutex().Release();
        };
        try {
            app::CheckPrevInstance(launchToken, Form2.get());
            app::SpinUntil(SplashEndTime);
            Form1 = std::make_unique<TForm1>();
            Form1->Form3 = new TForm3(Form1.get());
            Form1->Form4 = new TForm4(Form1.get());
        } catch (...) {
            closingSteps();
            throw;
        }
        closingSteps();

        Form1->Form4->SetAboutTexts(Form2->Label2->text(), Form2->Label5->text(), Form2->Label3->text(),
                                    Form2->Label4->text());
        Form2.reset();

        app::ShowMainWindow(*Form1, launchToken);
        QApplication::exec();
        return 0;
    } catch (const std::exception& error) {
        Form2.reset();
        QMessageBox::critical(nullptr, QStringLiteral("Application Error"), ui::ErrorText(error));
    } catch (...) {
        Form2.reset();
        QMessageBox::critical(nullptr, QStringLiteral("Application Error"), QStringLiteral("Unknown error"));
    }
    app::StartupMutex().Release();
    return 1;
}
