#include "ui/UnitData.h"

#include "core/tavrin_core.h"
#include "platform/Beep.h"
#include "platform/Big5.h"
#include "platform/DecimalSymbol.h"
#include "ui/Colours.h"
#include "ui/Dialogs.h"
#include "ui/EntryField.h"
#include "ui/Looks.h"
#include "ui/Messages.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>

namespace tavrin::ui {

namespace {
UnitDataQueryHook& QueryHook() {
    static UnitDataQueryHook hook;
    return hook;
}
} // namespace

void SetUnitDataQueryHook(UnitDataQueryHook hook) {
    QueryHook() = std::move(hook);
}

} // namespace tavrin::ui

using tavrin::ui::EntryField;

namespace {

const QString kFieldEmpty = QStringLiteral("欄位不可為空白");
const QString kMinAboveMax = QStringLiteral("最小值不可大於最大值!!!");

bool IsEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h,
                  Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(alignment | Qt::AlignTop);
    tavrin::ui::Place(label, l, t, w, h);
    return label;
}

} // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(tavrin::ui::Scaled(427), tavrin::ui::Scaled(317));
    setFont(tavrin::ui::PixelFont(tavrin::ui::kKaiFamily, 20));
    createLabels();
    createFields();
    createButtons();
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Edit5);
    setTabOrder(Edit5, Button1);
    setTabOrder(Button1, Button2);
}

void TForm3::createLabels() {
    LabelMsg = MakeLabel(this, "LabelMsg", {}, 62, 8, 347, 49, Qt::AlignHCenter);
    LabelMsg->setWordWrap(true);
    tavrin::ui::SetTextColour(LabelMsg, QPalette::WindowText, Qt::blue);
    Label5 = MakeLabel(this, "Label5", QStringLiteral("單位名稱:"), 76, 64, 90, 20, Qt::AlignRight);
    LabelEsc =
        MakeLabel(this, "LabelEsc", QStringLiteral("按'Esc'鍵放棄輸入"), 320, 64, 97, 49, Qt::AlignHCenter);
    LabelEsc->setWordWrap(true);
    tavrin::ui::SetTextColour(LabelEsc, QPalette::WindowText, Qt::red);
    LabelEsc->hide();
    Label1 = MakeLabel(this, "Label1", QStringLiteral("比率項:"), 96, 104, 70, 20, Qt::AlignRight);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("平移項:"), 96, 144, 70, 20, Qt::AlignRight);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("最大值:"), 96, 184, 70, 20, Qt::AlignRight);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("最小值:"), 96, 224, 70, 20, Qt::AlignRight);
}

void TForm3::createFields() {
    const QLabel* captions[] = {Label5, Label1, Label2, Label3, Label4};
    EntryField** fields[] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5};
    for (int i = 0; i < 5; ++i) {
        auto* field = new EntryField(this);
        field->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        field->setAccessibleName(captions[i]->text());
        if (i == 0) {
            field->setFont(tavrin::ui::PixelFont(tavrin::ui::kKaiFamily, 17));
            tavrin::ui::Place(field, 176, 64, 137, 25);
        } else {
            field->setFont(tavrin::ui::PixelFont(tavrin::ui::kTimesFamily, 17));
            tavrin::ui::Place(field, 176, 104 + 40 * (i - 1), 137, 27);
        }
        connect(field, &EntryField::entered, this, [this, field] { EditEnter(field); });
        // Focus given while a message box held the window arrives with the window's activation.
        connect(field, &EntryField::reentered, this, [this, field] { EditEnter(field); });
        connect(field, &EntryField::exited, this, [this, field] { EditExit(field); });
        connect(field, &EntryField::keyDown, this, [this, field](QKeyEvent* e) { EditKeyDown(field, e); });
        connect(field, &EntryField::keyUp, this, [this, field](QKeyEvent* e) { EditKeyUp(field, e); });
        connect(field, &EntryField::inserting, this, [field] { field->Tag = field->CaretStart(); });
        connect(field, &EntryField::inserted, this, [this, field] { checkText(field); });
        *fields[i] = field;
    }
}

void TForm3::createButtons() {
    auto make = [this](const char* name, const QString& caption, int left) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setAccessibleName(caption);
        // Not a default button: Enter presses a button only while it has the focus (keyPressEvent).
        button->setAutoDefault(false);
        tavrin::ui::Place(button, left, 272, 121, 33);
        return button;
    };
    Button1 = make("Button1", QStringLiteral("確  定"), 80);
    Button2 = make("Button2", QStringLiteral("放 棄"), 248);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
}

EntryField* TForm3::FEdit(int n) const {
    const std::array<EntryField*, 5> fields{Edit1, Edit2, Edit3, Edit4, Edit5};
    return n >= 1 && n <= 5 ? fields[static_cast<std::size_t>(n - 1)] : nullptr;
}

bool TForm3::UnitDataQuery(const QString& title, const QString& prompt, QString& name, QString& ratio,
                           QString& offset, QString& maximum, QString& minimum) {
    const std::array<QString*, 5> texts{&name, &ratio, &offset, &maximum, &minimum};
    if (const auto& hook = tavrin::ui::QueryHook()) {
        const auto answer = hook(title, prompt, {name, ratio, offset, maximum, minimum});
        if (!answer)
            return false;
        for (std::size_t i = 0; i < texts.size(); ++i)
            *texts[i] = (*answer)[i];
        return true;
    }
    for (int n = 1; n <= 5; ++n) {
        EntryField* field = FEdit(n);
        field->setText(*texts[static_cast<std::size_t>(n - 1)]);
        field->Hint = field->text();
        field->Tag = 0;
    }
    setWindowTitle(title);
    LabelMsg->setText(prompt);
    LabelMsgHint.clear();
    exec();
    if (LabelMsgHint != QLatin1String("OK"))
        return false;
    for (int n = 1; n <= 5; ++n)
        *texts[static_cast<std::size_t>(n - 1)] = FEdit(n)->text();
    return true;
}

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
    if (event->spontaneous())
        return;
    tavrin::ui::CentreOnScreen(this);
    m_activatePending = true;
    m_downField = nullptr;
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    // A field passes Esc and Enter on to the dialog; any other press here went to no field, so its
    // release in a field (after the press closed a message box) is not typing.
    if (focusWidget() != m_downField)
        m_downField = nullptr;
    // Esc and Enter act only through the key-release rule of the entry fields.
    if (!tavrin::ui::KeyWithoutDefaultButton(this, event))
        QDialog::keyPressEvent(event);
}

void TForm3::FormActivate() {
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm3::EditEnter(EntryField* field) {
    LabelEsc->show();
    field->Hint = field->text();
    field->Tag = field->CaretStart();
    m_downField = nullptr;
}

void TForm3::EditExit(EntryField*) {
    LabelEsc->hide();
    m_downField = nullptr;
}

void TForm3::EditKeyDown(EntryField* field, QKeyEvent* event) {
    field->Tag = field->CaretStart();
    m_downField = field;
    m_downKey = event->key();
}

void TForm3::EditKeyUp(EntryField* field, QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape || IsEnterKey(key)) {
        // A release whose press went elsewhere (Esc or Enter closing a message box) is not typing.
        if (m_downField != field || m_downKey != key)
            return;
        if (key == Qt::Key_Escape) {
            Button2Click();
            return;
        }
        if (field->text().isEmpty())
            return;
        if (field == Edit5)
            Button1->setFocus(Qt::OtherFocusReason);
        else
            FEdit(field->objectName().mid(4).toInt() + 1)->setFocus(Qt::OtherFocusReason);
        return;
    }
    checkText(field);
}

void TForm3::checkText(EntryField* field) {
    if (EntryField::IsBlankText(field->text())) {
        field->setText(QString());
        field->Hint.clear();
        field->Tag = 0;
        return;
    }
    bool good = true;
    if (field == Edit1) {
        const QString problem = nameProblem();
        if (!problem.isEmpty()) {
            good = false;
            // Say why the key was refused, without a modal box in the middle of typing.
            QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())),
                               QString(problem).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), field);
        }
    } else {
        good = readField(field).has_value();
    }
    if (good) {
        field->Hint = field->text();
        field->Tag = field->CaretStart();
    } else {
        tavrin::platform::Beep();
        field->FallBack();
    }
}

QString TForm3::nameProblem() const {
    const QString name = Edit1->text();
    // A table line splits its fields at commas.
    if (name.contains(QLatin1Char(',')))
        return tavrin::ui::messages::CommaRefused(tavrin::ui::messages::kUnitName);
    if (const QString bad = tavrin::platform::FirstNonBig5(name); !bad.isEmpty())
        return tavrin::ui::messages::NotBig5(tavrin::ui::messages::kUnitName, bad);
    return {};
}

std::optional<long double> TForm3::readField(const EntryField* field, QString* error) const {
    const QString text = field->text();
    const std::optional<std::string> bytes = tavrin::platform::ToBig5(text);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("'%1' is not a valid floating point value").arg(text);
        return std::nullopt;
    }
    try {
        return tavrin::ReadNumber(*bytes, tavrin::platform::DecimalSymbol());
    } catch (const tavrin::NumberTextError& e) {
        if (error)
            *error = tavrin::ui::ErrorText(e);
        return std::nullopt;
    }
}

void TForm3::Button1Click() {
    for (int n = 1; n <= 5; ++n) {
        if (FEdit(n)->text().isEmpty()) {
            tavrin::ui::ShowMessage(this, kFieldEmpty);
            FEdit(n)->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Text can reach a field without a key release (a mouse paste, an input method).
    if (const QString problem = nameProblem(); !problem.isEmpty()) {
        tavrin::ui::ShowMessage(this, problem);
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Read in the order ratio, offset, minimum, maximum: a ratio that is not a number would
    // break every later conversion, and a comma (a decimal comma included) would split the line.
    long double values[6] = {};
    for (const int n : {2, 3, 5, 4}) {
        EntryField* field = FEdit(n);
        QString error;
        const std::optional<long double> value = readField(field, &error);
        if (!value) {
            tavrin::ui::ShowErrorBox(this, error);
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (field->text().contains(QLatin1Char(','))) {
            tavrin::ui::ShowMessage(this, tavrin::ui::messages::kNumberComma);
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
        values[n] = *value;
    }
    if (values[5] > values[4]) {
        tavrin::ui::ShowMessage(this, kMinAboveMax);
        Edit5->setFocus(Qt::OtherFocusReason);
        return;
    }
    LabelMsgHint = QStringLiteral("OK");
    accept();
}

void TForm3::Button2Click() {
    LabelMsgHint = QStringLiteral("No");
    reject();
}
