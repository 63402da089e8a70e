#include "app/OpenDisplay.h"
#include "app/StartUp.h"
#include "platform/Big5.h"
#include "platform/NamedMutex.h"
#include "platform/WindowActivation.h"
#include "rules/StartUpSequence.h"
#include "rules/TextCodec.h"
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
#include <string>

using namespace tavrin;

namespace {

// The start-up steps with this program's windows.
class QtStartUp final : public rules::StartUpSteps {
public:
    explicit QtStartUp(const std::string& launchToken) : m_launchToken(launchToken) {}

    void ShowSplash() override {
        Form2 = std::make_unique<ui::TForm2>();
        Form2->Label3->setText(
            platform::FromBig5(rules::AssembleCredit(rules::kCreditPart1, rules::kCreditPart2)));
        Form2->Label3->adjustSize();
        if (app::ShowsSplash())
            app::ShowAndPaint(*Form2);
    }

    void SetApplicationTitle() override {
        QApplication::setApplicationName(ui::kAppTitle);
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tavrin.Tavrin"));
    }

    void CheckPrevInstance() override { app::CheckPrevInstance(m_launchToken, Form2.get()); }

    void CreateWindows() override {
        Form1 = std::make_unique<ui::TForm1>(m_dialogs);
        // Boxes opened while the main window was being made stand alone; from now on they open over it.
        m_dialogs.SetMainWindow(Form1.get());
        auto* Form3 = new ui::TForm3(m_dialogs, Form1.get());
        Form4 = new ui::TForm4(Form1.get());
        Form1->SetUnitEditor(*Form3);
        Form1->SetHelpWindow(*Form4);
    }

    void ClosingSteps() override {
        if (Form1) {
            Form1->winId();
            app::ServeHandOver(*Form1);
        }
        app::StartupMutex().Release();
    }

    void FillAbout() override {
        Form4->SetAboutTexts(Form2->Label2->text(), Form2->Label5->text(), Form2->Label3->text(),
                             Form2->Label4->text());
    }

    void DestroySplash() override { Form2.reset(); }

    void Run() override {
        app::ShowMainWindow(*Form1, m_launchToken);
        QApplication::exec();
    }

    void ApplicationError(const std::exception* error) override {
        Form2.reset();
        QMessageBox::critical(nullptr, ui::FromUtf8(rules::kApplicationErrorTitle),
                              QString::fromStdString(rules::ApplicationErrorText(error, platform::Codec())));
        app::StartupMutex().Release();
    }

private:
    const std::string m_launchToken;
    // The program's one set of boxes, handed to the windows: made before them, it goes after them.
    ui::DialogPort m_dialogs;
    std::unique_ptr<ui::TForm2> Form2;
    std::unique_ptr<ui::TForm1> Form1;
    ui::TForm4* Form4 = nullptr;
};

} // namespace

int main(int argc, char* argv[]) {
    // Before the toolkit starts: it would spend the token on whichever window it shows first.
    const std::string launchToken = platform::TakeLaunchToken();
    ui::PrepareScaling();
    const std::unique_ptr<QApplication> application = app::OpenApplication(argc, argv);
    // Part of the toolkit's own set-up: every window, the splash first, asks for the classic families.
    ui::RegisterFontSubstitutions();
    ui::KeepApplicationPaletteReadable();
    ui::LoadStandardButtonTexts();

    // The windows go before the application object does.
    QtStartUp steps(launchToken);
    rules::SteadyClock clock;
    return rules::RunStartUp(steps, clock);
}
