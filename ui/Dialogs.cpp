/*
 * Runs the program's modal message, question and text boxes and turns their answers into plain
 * values. The free functions work on Qt strings with a given parent; the DialogPort methods
 * convert from and to UTF-8 std::string, pick the owner at the moment of the call and hand over to
 * those functions. Each box is a local object run with exec(), so a call returns only after the
 * user has answered, while other events go on being handled.
 */
#include "ui/Dialogs.h"

#include "ui/Accessibility.h"

#include "platform/Beep.h"
#include "platform/Big5.h"
#include "rules/TextCodec.h"
#include "ui/Looks.h"
#include "ui/Pictures.h"
#include "ui/WrapLabel.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTranslator>
#include <QVBoxLayout>

#include <utility>

namespace tavrin::ui {

namespace {

// A box over a window that is not on the screen yet, or over none (an error while the main window is
// being made) would centre on wherever that window stands before it is placed; it goes to the middle
// of the screen, as the window itself will. With no window under it, it has no icon to take from one.
template <typename Box> class Centred final : public Box {
public:
    template <typename... Args> explicit Centred(Args&&... args) : Box(std::forward<Args>(args)...) {
        if (!this->parentWidget())
            this->setWindowIcon(PictureIcon(QStringLiteral("tavrin")));
    }

protected:
    // The base handler runs first because QDialog places itself over its parent there; centring
    // earlier would be undone. A spontaneous show, such as a restore from minimised, leaves the
    // box where the user had it.
    void showEvent(QShowEvent* event) override {
        Box::showEvent(event);
        const QWidget* parent = this->parentWidget();
        if (!event->spontaneous() && (!parent || !parent->window()->isVisible()))
            CentreOnScreen(this);
    }
};
} // namespace

bool LoadStandardButtonTexts() {
    // Owned by the application object, which must therefore exist before this call, and kept alive
    // as long as its texts are in use.
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_zh_TW"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    const QString text = QString::fromStdString(rules::ErrorBoxText(message.toStdString()));
    Centred<QMessageBox> box(QMessageBox::Critical, kAppTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowMessage(QWidget* parent, const QString& text) {
    Centred<QMessageBox> box(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

QString ErrorText(const std::exception& error) {
    return QString::fromStdString(rules::ErrorText(error, platform::Codec()));
}

// Goes through the string overload, so the text gets the same ending whichever way an error
// arrives.
void ShowErrorBox(QWidget* parent, const std::exception& error) {
    ShowErrorBox(parent, ErrorText(error));
}

// On true the caller must not pass the key to QDialog, which would reject on Esc. Enter is
// swallowed even when the focus is on a disabled button or on no push button at all.
bool KeyWithoutDefaultButton(QWidget* dialog, QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(dialog->focusWidget()); button && button->isEnabled())
            button->click();
        event->accept();
        return true;
    }
    return false;
}

bool AskConfirmation(QWidget* parent, const QString& text) {
    Centred<QMessageBox> box(QMessageBox::Question, kAppTitle, text, QMessageBox::Yes | QMessageBox::No,
                             parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Makes Esc and the title bar's close button count as No, so both return false below.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() != QMessageBox::No;
}

std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& prompt,
                               const QString& initial) {
    Centred<QDialog> dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new WrapLabel(prompt, &dialog);
    // The prompt holds the old name, which may be long: it wraps rather than carry the box off screen.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        label->setMaximumWidth(screen->availableGeometry().width() / 2);
    auto* edit = new QLineEdit(initial, &dialog);
    // Also cuts `initial`: of 300 characters the first 255 stay. Cutting drops a selection, so
    // selectAll() comes afterwards.
    edit->setMaxLength(255);
    edit->selectAll();
    edit->setAccessibleName(prompt);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Copied out before the dialog destroys its children. OK on an emptied field gives an empty
    // string, which is distinct from the nullopt of Cancel.
    return edit->text();
}

void DialogPort::SetMainWindow(QWidget* window) {
    m_mainWindow = window;
}

// Asked anew for each box, as the modal dialog in front changes. The QPointer turns null if the
// main window is destroyed, and the box then has no parent.
QWidget* DialogPort::owner() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return m_mainWindow;
}

void DialogPort::Beep() {
    platform::Beep();
    TellRefusal();
}

void DialogPort::Message(const std::string& text) {
    ShowMessage(owner(), QString::fromStdString(text));
}

void DialogPort::ErrorBox(const std::string& message) {
    ShowErrorBox(owner(), QString::fromStdString(message));
}

bool DialogPort::Confirm(const std::string& text) {
    return AskConfirmation(owner(), QString::fromStdString(text));
}

std::optional<std::string> DialogPort::AskText(const std::string& title, const std::string& prompt,
                                               const std::string& initial) {
    // The ui:: is needed: inside the class, the member AskText hides the free function.
    const std::optional<QString> answer =
        ui::AskText(owner(), QString::fromStdString(title), QString::fromStdString(prompt),
                    QString::fromStdString(initial));
    if (!answer)
        return std::nullopt;
    return answer->toStdString();
}

} // namespace tavrin::ui
