#include "ui/TranUnit.h"

#include "platform/Big5.h"
#include "platform/Calculator.h"
#include "platform/DecimalSymbol.h"
#include "rules/HelpText.h"
#include "rules/Messages.h"
#include "ui/Accessibility.h"
#include "ui/Colours.h"
#include "ui/ConversionPage.h"
#include "ui/EntryField.h"
#include "ui/HelpForm.h"
#include "ui/Looks.h"
#include "ui/PageControl.h"
#include "ui/Pictures.h"
#include "ui/SettingsPanel.h"
#include "ui/WrapLabel.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include <string_view>
#include <utility>

namespace tavrin::ui {

namespace {

using namespace rules::forms::main_window;

const QColor kFocusColour(Qt::red);
const QColor kIdleFieldColour(Qt::blue);
const QColor kIdleLabelColour(Qt::black);

int FieldNumber(const QObject* sender) {
    // "Edit" followed by the number.
    return sender ? sender->objectName().mid(4).toInt() : 0;
}

} // namespace

TForm1::TForm1(rules::Dialogs& dialogs, std::string unitFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_table(std::move(unitFile)), m_dialogs(dialogs),
      m_conversion(m_table, platform::Codec(), *this, dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(Scaled(kWidth), Scaled(kHeight));
    setWindowIcon(PictureIcon(QStringLiteral("tavrin")));
    setFont(PixelFont(kSansFamily, 13));
    m_conversion.SetDecimal(platform::DecimalSymbol());

    createToolbar();
    createPages();
    createPairs();
    FormCreate();
    // A key goes down in whatever control has the focus, and Tab moves the focus before a field sees
    // it: the window hears every press, so a release in a field is matched with its press.
    qApp->installEventFilter(this);
}

TForm1::~TForm1() {
    // The fields outlive this part of the window; a focus change while they are destroyed must not
    // reach handlers of a window that is already half gone.
    for (EntryField* edit : m_edits)
        edit->disconnect(this);
    PageControl1->disconnect(this);
}

void TForm1::SetUnitEditor(rules::UnitQuery& unitEditor) {
    Panel1->SetUnitEditor(&unitEditor);
}

void TForm1::SetHelpWindow(TForm4& helpWindow) {
    m_helpWindow = &helpWindow;
}

void TForm1::createToolbar() {
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Place(Panel4, kToolbar);

    const QSize iconSize(Scaled(24), Scaled(24));
    const auto makeButton = [&](const rules::forms::Control& described) {
        auto* button =
            new QPushButton(PictureIcon(FromUtf8(described.picture)), FromUtf8(described.caption), Panel4);
        Describe(button, described);
        button->setIconSize(iconSize);
        // A click takes the focus (so the entry field runs its exit step); Tab never stops here.
        button->setFocusPolicy(Qt::ClickFocus);
        button->setAutoDefault(false);
        SetTextColour(button, QPalette::ButtonText, Qt::black);
        return button;
    };
    ButtonSet = makeButton(kSettings);
    ButtonCa1 = makeButton(kCalculator);
    // Made in the order they stand on the screen, which is the order screen readers read them in.
    SpeedButton2 = new QToolButton(Panel4);
    Describe(SpeedButton2, kAbout);
    SpeedButton2->setIcon(PictureIcon(FromUtf8(kAbout.picture)));
    SpeedButton2->setIconSize(iconSize);
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    SpeedButton2->setToolTip(FromUtf8(kAbout.hint));
    ButtonEnd = makeButton(kExit);

    connect(ButtonSet, &QPushButton::clicked, this, [this] { ButtonSetClick(); });
    connect(ButtonCa1, &QPushButton::clicked, this, [this] { ButtonCaClick(ButtonCa1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { ButtonAbtClick(); });
    connect(ButtonEnd, &QPushButton::clicked, this, [this] { ButtonEndClick(); });
}

void TForm1::createPages() {
    PageControl1 = new PageControl(this);
    Describe(PageControl1, kPages);
    SetTextColour(PageControl1, QPalette::WindowText, Qt::black);
    PageControl1->setPlaceholderText(FromUtf8(m_conversion.NoPageNote()));
    PageControl1->setPageRoom(Scaled(kPairsBottom));
    connect(PageControl1, &PageControl::userChanged, this, [this] { m_conversion.UserChangedPage(); });

    PanelTmp = new QWidget(this);
    PanelTmp->setObjectName(QStringLiteral("PanelTmp"));
    PanelTmp->hide();

    Panel1 = new SettingsPanel(m_table, m_dialogs, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The toolbar is hidden in settings mode, and the panel's own top row takes its place.
    Panel1->setGeometry(rect());
    Panel1->hide();
    connect(Panel1, &SettingsPanel::left, this, &TForm1::LeaveSettings);
    connect(Panel1, &SettingsPanel::helpAsked, this, &TForm1::SButtonHelpClick);
    connect(Panel1, &SettingsPanel::calculatorAsked, this, &TForm1::ButtonCaClick);
}

void TForm1::createPairs() {
    const QFont labelFont = PixelFont(kPairLabelFont);
    const QFont editFont = PixelFont(kPairFieldFont);
    for (int n = 1; n <= kPairs; ++n) {
        auto* label = new WrapLabel(QStringLiteral("L"), PanelTmp);
        label->setObjectName(QStringLiteral("Label%1").arg(n));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(labelFont);
        SetTextColour(label, QPalette::WindowText, kIdleLabelColour);

        auto* edit = new EntryField(PanelTmp);
        edit->setObjectName(QStringLiteral("Edit%1").arg(n));
        edit->setFont(editFont);
        edit->setTypedLimit(static_cast<int>(rules::kTypedLimit));
        SetTextColour(edit, QPalette::Text, kIdleFieldColour);
        label->setBuddy(edit);

        m_labels[static_cast<size_t>(n - 1)] = label;
        m_edits[static_cast<size_t>(n - 1)] = edit;
        placePair(n);

        connect(edit, &EntryField::entered, this, [this, edit] { EditEnter(edit); });
        connect(edit, &EntryField::keyDown, this,
                [this, edit](QKeyEvent* key) { EditKeyDown(edit, KeyIdentity(key)); });
        connect(edit, &EntryField::keyUp, this,
                [this, edit](QKeyEvent* key) { EditKeyUp(edit, KeyIdentity(key)); });
        connect(edit, &EntryField::exited, this, [this, edit] { EditEnd(edit); });
        // Pasted or composed text is checked as a typed key is.
        connect(edit, &EntryField::inserting, this,
                [this, edit] { m_conversion.TextArriving(FieldNumber(edit)); });
        connect(edit, &EntryField::inserted, this,
                [this, edit] { m_conversion.TextArrived(FieldNumber(edit)); });
    }
}

void TForm1::placePair(int n) {
    Place(FLabel(n), PairLabelBox(n));
    Place(FEdit(n), PairFieldBox(n));
}

EntryField* TForm1::FEdit(int n) const {
    return n >= 1 && n <= kPairs ? m_edits[static_cast<size_t>(n - 1)] : nullptr;
}

QLabel* TForm1::FLabel(int n) const {
    return n >= 1 && n <= kPairs ? m_labels[static_cast<size_t>(n - 1)] : nullptr;
}

void TForm1::showError(const std::exception& error) {
    m_conversion.ShowError(error);
}

void TForm1::FormCreate() {
    setWindowTitle(kAppTitle);
    m_conversion.StartUp([this] { m_table.Load(); });
    PageControl1->setPlaceholderText(FromUtf8(m_conversion.NoPageNote()));
}

void TForm1::PageControl1Change(QObject* requester) {
    m_conversion.PageControl1Change(requester == this ? rules::Requester::Program : rules::Requester::User);
}

void TForm1::EditEnter(QObject* sender) {
    m_conversion.EditEnter(FieldNumber(sender));
}

void TForm1::EditKeyDown(QObject* sender, int key) {
    m_conversion.EditKeyDown(FieldNumber(sender), key);
}

void TForm1::EditKeyUp(QObject* sender, int key) {
    m_conversion.EditKeyUp(FieldNumber(sender), key);
}

void TForm1::EditEnd(QObject* sender) {
    m_conversion.EditEnd(FieldNumber(sender));
}

// ---- What the conversion rules show --------------------------------------------------------------

void TForm1::ClearPages() {
    // Off the page before it goes, so a focused field stores its entry in a page that still exists.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && PageControl1->isAncestorOf(focus))
        PageControl1->setFocus(Qt::OtherFocusReason);
    for (int n = 1; n <= kPairs; ++n) {
        FLabel(n)->setParent(PanelTmp);
        FEdit(n)->setParent(PanelTmp);
        placePair(n);
    }
    PageControl1->clear();
    PageControl1->setPlaceholderText(FromUtf8(m_conversion.NoPageNote()));
}

void TForm1::AddPage(const std::string& quantity, std::size_t units) {
    PageControl1->addPage(quantity)->setUnitCount(units, kPairs);
}

std::optional<std::size_t> TForm1::ActivePage() const {
    const int index = PageControl1->currentIndex();
    return index < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(index));
}

void TForm1::SetActivePage(std::size_t index) {
    PageControl1->setCurrentIndex(static_cast<int>(index));
}

void TForm1::PlacePair(int n, const std::string& unit, bool clear) {
    QLabel* label = FLabel(n);
    EntryField* edit = FEdit(n);
    QWidget* page = PageControl1->currentPage();
    if (edit->parentWidget() != page) {
        // On another page the pair stands for another unit: to a screen reader, other controls.
        MeetAnew(label);
        MeetAnew(edit);
        label->setParent(page);
        edit->setParent(page);
        placePair(n);
    }
    // Screen readers meet a page's controls in the order of its children: unit order.
    label->raise();
    edit->raise();
    const QString name = platform::FromBig5(unit);
    label->setText(name);
    edit->setAccessibleName(name);
    if (clear)
        edit->clear();
    label->show();
    edit->show();
    if (n > 1)
        QWidget::setTabOrder(FEdit(n - 1), edit);
}

std::string TForm1::Text(int n) const {
    return FEdit(n)->text().toStdString();
}

int TForm1::Caret(int n) const {
    return FEdit(n)->CaretStart();
}

void TForm1::SetText(int n, const std::string& text) {
    FEdit(n)->setText(QString::fromStdString(text));
}

void TForm1::ShowConverted(int n, const std::string& text) {
    EntryField* edit = FEdit(n);
    edit->setText(QString::fromStdString(text));
    // Shown from its start, like any text the program writes into a field that is not being typed in.
    edit->setCursorPosition(0);
}

void TForm1::FallBack(int n, const std::string& text, int caret) {
    FEdit(n)->FallBack(QString::fromStdString(text), caret);
}

void TForm1::Focus(int n) {
    FEdit(n)->setFocus(Qt::OtherFocusReason);
}

void TForm1::ShowEntered(int n, bool entered) {
    SetTextColour(FEdit(n), QPalette::Text, entered ? kFocusColour : kIdleFieldColour);
    SetTextColour(FLabel(n), QPalette::WindowText, entered ? kFocusColour : kIdleLabelColour);
}

// ---- Toolbar and settings mode -------------------------------------------------------------------

void TForm1::ButtonSetClick() {
    if (!Panel1->Enter())
        return;
    PageControl1->hide();
    Panel4->hide();
}

void TForm1::LeaveSettings(bool tableChanged) {
    if (tableChanged) {
        // The table is saved by now: whatever the rebuild meets, the window goes back to its pages.
        try {
            m_conversion.RebuildPages();
        } catch (const std::exception& error) {
            showError(error);
        }
    }
    // Hidden, the panel's list or grid would keep the keyboard (and act on Delete, Insert, Enter);
    // the window itself holds it until the user goes on, so no entry field is entered either.
    if (const QWidget* focus = QApplication::focusWidget(); focus && Panel1->isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    Panel1->hide();
    Panel4->show();
    PageControl1->show();
}

void TForm1::ButtonAbtClick() {
    if (!m_helpWindow)
        return;
    m_helpWindow->setWindowTitle(FromUtf8(rules::kAboutCaption));
    m_helpWindow->exec();
}

void TForm1::SButtonHelpClick() {
    if (m_helpWindow) {
        m_helpWindow->setWindowTitle(FromUtf8(rules::kHelpCaption));
        m_helpWindow->exec();
    }
    Panel1->FocusGrid();
}

void TForm1::ButtonCaClick(QObject* sender) {
    const bool inSettings = sender && sender->objectName() == QLatin1String("ButtonCa");
    switch (rules::FocusAfter(platform::LaunchCalculator(), inSettings, m_conversion.OnActivePage(1))) {
    case rules::FocusAfterCalculator::Grid:
        Panel1->FocusGrid();
        break;
    case rules::FocusAfterCalculator::FirstField:
        FEdit(1)->setFocus(Qt::OtherFocusReason);
        break;
    case rules::FocusAfterCalculator::Stay:
        break;
    }
}

void TForm1::ButtonEndClick() {
    close();
}

void TForm1::focusFirstField() {
    EntryField* field = FEdit(1);
    if (QApplication::focusWidget() == field) {
        field->selectAll();
        EditEnter(field);
    } else {
        field->setFocus(Qt::OtherFocusReason);
    }
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate)
        m_conversion.KeyboardLeft();
    if (event->type() == QEvent::WindowActivate) {
        const bool handled = QWidget::event(event);
        if (m_conversion.FirstActivation(PageControl1->isVisible()))
            focusFirstField();
        return handled;
    }
    return QWidget::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        m_conversion.KeyWentDown(KeyIdentity(static_cast<QKeyEvent*>(event)));
    return QWidget::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred when first shown; later the window stays where the user put it.
    if (!event->spontaneous() && !m_shownOnce) {
        m_shownOnce = true;
        CentreOnScreen(this);
    }
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        m_conversion.SetDecimal(platform::DecimalSymbol());
    QWidget::changeEvent(event);
}

} // namespace tavrin::ui
