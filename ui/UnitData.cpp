/*
 * Lets the user edit the five texts of one unit in a modal dialog and leaves every decision to
 * m_editor. UnitDataQuery hands the starting texts to the editor, blocks in exec() and copies the
 * fields back when the outcome is Ok. In between, each field's signals go to the editor with the
 * field's number, and the editor answers through the view overrides near the end, which change
 * text, focus, hint, tip or close the dialog. Fields are numbered from 1 but stored from 0, and
 * FEdit does the conversion.
 */
#include "ui/UnitData.h"

#include "platform/Big5.h"
#include "platform/DecimalSymbol.h"
#include "ui/Colours.h"
#include "ui/Dialogs.h"
#include "ui/EntryField.h"
#include "ui/Looks.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolTip>

#include <algorithm>

namespace tavrin::ui {

namespace {

// Return on the main block and Enter on the keypad count as the same key here.
rules::EditorKey KindOf(int key) {
    if (key == Qt::Key_Escape)
        return rules::EditorKey::Escape;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return rules::EditorKey::Enter;
    return rules::EditorKey::Other;
}

using namespace rules::forms::unit_editor;

QLabel* MakeLabel(QWidget* parent, const rules::forms::Control& described) {
    auto* label = new QLabel(FromUtf8(described.caption), parent);
    Describe(label, described);
    const Qt::Alignment across = described.align == rules::forms::Align::Right    ? Qt::AlignRight
                                 : described.align == rules::forms::Align::Centre ? Qt::AlignHCenter
                                                                                  : Qt::AlignLeft;
    label->setAlignment(across | Qt::AlignTop);
    // A described colour of Default leaves the label's palette alone, so it keeps following the
    // system's text colour.
    if (described.text != rules::forms::Colour::Default)
        SetTextColour(label, QPalette::WindowText, ColourOf(described.text));
    return label;
}

} // namespace

// The editor receives this object as its view while m_edits still holds null pointers, so it must
// not call the view from its own constructor. The decimal symbol is passed as a function, which
// lets the editor ask for it when needed.
TForm3::TForm3(rules::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_editor(platform::Codec(), dialogs, *this, [] { return platform::DecimalSymbol(); }) {
    setObjectName(QStringLiteral("Form3"));
    // CustomizeWindowHint switches off the default title bar buttons, so the title and the close
    // box have to be requested by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Scaled(kWidth), Scaled(kHeight));
    setFont(PixelFont(rules::forms::kKai20));
    // Labels come first because createFields reads their captions, and the tab order below needs
    // both the fields and the buttons.
    createLabels();
    createFields();
    createButtons();
    for (int n = 1; n < 5; ++n)
        setTabOrder(FEdit(n), FEdit(n + 1));
    setTabOrder(FEdit(5), Button1);
    setTabOrder(Button1, Button2);
}

void TForm3::createLabels() {
    LabelMsg = MakeLabel(this, kPrompt);
    LabelMsg->setWordWrap(true);
    // Label5 captions the first row, and Label1 to Label4 caption rows two to five.
    Label5 = MakeLabel(this, kRows[0].caption);
    LabelEsc = MakeLabel(this, kEscHint);
    LabelEsc->setWordWrap(true);
    LabelEsc->hide();
    Label1 = MakeLabel(this, kRows[1].caption);
    Label2 = MakeLabel(this, kRows[2].caption);
    Label3 = MakeLabel(this, kRows[3].caption);
    Label4 = MakeLabel(this, kRows[4].caption);
}

void TForm3::createFields() {
    // Listed in field order, so each field takes its accessible name from the label beside it;
    // Label5 stands first because it belongs to field 1.
    const QLabel* captions[] = {Label5, Label1, Label2, Label3, Label4};
    for (int i = 0; i < 5; ++i) {
        auto* field = new EntryField(this);
        Describe(field, kRows[static_cast<std::size_t>(i)].field);
        field->setAccessibleName(captions[i]->text());
        // The lambdas capture this number by value. For i = 0 the signals report field 1, and the
        // pointer lands in m_edits[0], where FEdit(1) finds it.
        const int n = i + 1;
        connect(field, &EntryField::entered, this, [this, n] { m_editor.EditEnter(n); });
        // Focus given while a message box held the window arrives with the window's activation.
        connect(field, &EntryField::reentered, this, [this, n] { m_editor.EditEnter(n); });
        connect(field, &EntryField::exited, this, [this, n] { m_editor.EditExit(n); });
        connect(field, &EntryField::keyDown, this,
                [this, n](QKeyEvent* e) { m_editor.EditKeyDown(n, e->key()); });
        connect(field, &EntryField::keyUp, this,
                [this, n](QKeyEvent* e) { m_editor.EditKeyUp(n, KindOf(e->key()), e->key()); });
        connect(field, &EntryField::inserting, this, [this, n] { m_editor.Inserting(n); });
        connect(field, &EntryField::inserted, this, [this, n] { m_editor.CheckText(n); });
        m_edits[static_cast<std::size_t>(i)] = field;
    }
}

void TForm3::createButtons() {
    auto make = [this](const rules::forms::Control& described) {
        auto* button = new QPushButton(FromUtf8(described.caption), this);
        Describe(button, described);
        // Not a default button: Enter presses a button only while it has the focus (keyPressEvent).
        button->setAutoDefault(false);
        return button;
    };
    Button1 = make(kOk);
    Button2 = make(kGiveUp);
    connect(Button1, &QPushButton::clicked, this, [this] { m_editor.Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { m_editor.Button2Click(); });
}

// Numbers outside 1 to 5 give null. The view methods below use the result without testing it, so
// they must be called with a real field number.
EntryField* TForm3::FEdit(int n) const {
    return n >= 1 && n <= 5 ? m_edits[static_cast<std::size_t>(n - 1)] : nullptr;
}

// The null test comes first because focusWidget() may return null; that case, like a focused
// button, yields 0.
int TForm3::FieldNumber(const QWidget* widget) const {
    for (int n = 1; n <= 5; ++n)
        if (widget && widget == FEdit(n))
            return n;
    return 0;
}

bool TForm3::UnitDataQuery(const QString& title, const QString& prompt, QString& name, QString& ratio,
                           QString& offset, QString& maximum, QString& minimum) {
    // This order ties each parameter to its field: name is field 1 and minimum is field 5. The
    // other overload passes its array elements in the same order.
    const std::array<QString*, 5> texts{&name, &ratio, &offset, &maximum, &minimum};
    rules::UnitTexts start;
    for (std::size_t i = 0; i < texts.size(); ++i)
        start[i] = texts[i]->toStdString();
    m_editor.Open(start);
    setWindowTitle(title);
    LabelMsg->setText(prompt);
    // Read out as the window opens, as the prompt is what the window asks for.
    setAccessibleDescription(prompt);
    exec();
    // The editor's outcome decides, not the return value of exec(). Anything but Ok, the close box
    // included, leaves the caller's strings as they were.
    if (m_editor.Result() != rules::UnitEditor::Outcome::Ok)
        return false;
    for (int n = 1; n <= 5; ++n)
        *texts[static_cast<std::size_t>(n - 1)] = FEdit(n)->text();
    return true;
}

// Converts to QString and back around the other overload, working on copies so that `start` stays
// unchanged; a refusal becomes nullopt.
std::optional<rules::UnitTexts> TForm3::UnitDataQuery(const std::string& title, const std::string& prompt,
                                                      const rules::UnitTexts& start) {
    std::array<QString, 5> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = QString::fromStdString(start[i]);
    if (!UnitDataQuery(QString::fromStdString(title), QString::fromStdString(prompt), texts[0], texts[1],
                       texts[2], texts[3], texts[4]))
        return std::nullopt;
    rules::UnitTexts confirmed;
    for (std::size_t i = 0; i < texts.size(); ++i)
        confirmed[i] = texts[i].toStdString();
    return confirmed;
}

QString TForm3::LabelMsgHint() const {
    switch (m_editor.Result()) {
    case rules::UnitEditor::Outcome::Ok:
        return QStringLiteral("OK");
    case rules::UnitEditor::Outcome::No:
        return QStringLiteral("No");
    case rules::UnitEditor::Outcome::None:
        break;
    }
    return {};
}

// The base class handles the activation first, so that FormActivate has the last word on which
// field holds the focus. showEvent arms the flag for this.
bool TForm3::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate && m_activatePending) {
        // Only the activation of a new showing; coming back from a message box keeps the focus.
        m_activatePending = false;
        FormActivate();
    }
    return handled;
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must neither recentre the dialog nor send the focus back to the first field.
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
    m_activatePending = true;
}

// Reached by keys that the focused child did not accept. The editor is told the focused field's
// number, or 0 when a button has the focus. Left to itself, QDialog would reject on Esc.
void TForm3::keyPressEvent(QKeyEvent* event) {
    m_editor.DialogKeyDown(FieldNumber(focusWidget()));
    // Esc and Enter act only through the key-release rule of the entry fields.
    if (!KeyWithoutDefaultButton(this, event))
        QDialog::keyPressEvent(event);
}

void TForm3::FormActivate() {
    FEdit(1)->setFocus(Qt::OtherFocusReason);
}

// ---- What the unit editor rules show -------------------------------------------------------------

std::string TForm3::Text(int n) const {
    return FEdit(n)->text().toStdString();
}

int TForm3::Caret(int n) const {
    return FEdit(n)->CaretStart();
}

void TForm3::SetText(int n, const std::string& text) {
    FEdit(n)->setText(QString::fromStdString(text));
}

void TForm3::FallBack(int n, const std::string& text, int caret) {
    FEdit(n)->FallBack(QString::fromStdString(text), caret);
}

void TForm3::Focus(int n) {
    // The cast gives both branches a common pointer type, which the conditional operator needs.
    QWidget* target = n == rules::UnitEditor::kOkButton ? static_cast<QWidget*>(Button1) : FEdit(n);
    target->setFocus(Qt::OtherFocusReason);
}

void TForm3::ShowEscHint(bool visible) {
    LabelEsc->setVisible(visible);
    // The hint is about the field being typed in: a screen reader hears it there.
    for (int n = 1; n <= 5; ++n)
        FEdit(n)->setAccessibleDescription(visible ? LabelEsc->text() : QString());
}

// The tip is built on the first call and reused afterwards, so its timer is connected once. It is
// a window of its own, hence the global coordinates.
void TForm3::ShowNameProblem(const std::string& text) {
    if (!m_nameTip) {
        // A tip of its own rather than the toolkit's: that one opens below the field, over 比率項,
        // and takes the click meant for it.
        m_nameTip =
            new QLabel(this, Qt::ToolTip | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        m_nameTip->setObjectName(QStringLiteral("NameTip"));
        m_nameTip->setFont(QToolTip::font());
        m_nameTip->setPalette(QToolTip::palette());
        m_nameTip->setForegroundRole(QPalette::ToolTipText);
        m_nameTip->setBackgroundRole(QPalette::ToolTipBase);
        m_nameTip->setAutoFillBackground(true);
        m_nameTip->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_nameTip->setMargin(Scaled(4));
        m_nameTipTimer.setSingleShot(true);
        m_nameTipTimer.setInterval(5000);
        connect(&m_nameTipTimer, &QTimer::timeout, this, &TForm3::hideNameProblem);
    }
    m_nameTip->setText(QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The size must be settled before placing the tip, since its height and width are used below.
    m_nameTip->adjustSize();
    // Above the name field, over the prompt: no control stands there.
    const EntryField* field = FEdit(1);
    QPoint at = field->mapToGlobal(QPoint(0, -m_nameTip->height() - Scaled(2)));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // right() is the last pixel inside the area, hence the + 1. On an area from 0 to 1919, a
        // tip 300 wide may start at 1620 at most. For a tip 2000 wide that limit would be -80; the
        // inner max raises it to the left edge, because std::clamp requires an upper bound not
        // below the lower one.
        at.setX(
            std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - m_nameTip->width())));
        at.setY(std::max(at.y(), area.top()));
    }
    m_nameTip->move(at);
    m_nameTip->show();
    m_nameTip->raise();
    // Starting a running timer restarts it, so a repeated problem stays up for five seconds from
    // its latest showing.
    m_nameTipTimer.start();
}

// Also runs when the dialog hides without a tip ever having been built, hence the null test.
void TForm3::hideNameProblem() {
    m_nameTipTimer.stop();
    if (m_nameTip)
        m_nameTip->hide();
}

void TForm3::hideEvent(QHideEvent* event) {
    hideNameProblem();
    QDialog::hideEvent(event);
}

// Either call ends the exec() in UnitDataQuery, which then reads the outcome from the editor.
void TForm3::Close(bool accepted) {
    if (accepted)
        accept();
    else
        reject();
}

} // namespace tavrin::ui
