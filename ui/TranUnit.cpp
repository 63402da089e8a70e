#include "ui/TranUnit.h"

#include "core/tavrin_core.h"
#include "platform/Beep.h"
#include "platform/Big5.h"
#include "platform/Calculator.h"
#include "platform/DecimalSymbol.h"
#include "ui/Colours.h"
#include "ui/ConversionPage.h"
#include "ui/Dialogs.h"
#include "ui/EntryField.h"
#include "ui/HelpForm.h"
#include "ui/Looks.h"
#include "ui/PageControl.h"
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

#include <algorithm>
#include <climits>
#include <stdexcept>

using tavrin::ui::EntryField;
using tavrin::ui::PageControl;
using tavrin::ui::PixelFont;
using tavrin::ui::Place;
using tavrin::ui::Scaled;
using tavrin::ui::SetTextColour;

namespace {

constexpr int kClientWidth = 657;
constexpr int kClientHeight = 431;
constexpr int kToolbarHeight = 33;

// What the page area says when there is no page to show.
const QString kNoQuantityText =
    QStringLiteral("單位表中沒有任何量別可以換算。\n\n請按「設定」，再按「載入預設值」與「確 定」，"
                   "載入內建的單位表；或在「設定」中自行增加量別與單位。");
const QString kLoadFailedText =
    QStringLiteral("單位表載入時發生錯誤，無法建立換算頁面。\n\n"
                   "請修正或移走 Unit.Txt 後重新啟動程式，或按「設定」修改單位表。");

const QColor kFocusColour(Qt::red);
const QColor kIdleFieldColour(Qt::blue);
const QColor kIdleLabelColour(Qt::black);

// Number texts are ASCII: the decimal symbol is always one ASCII byte.
QString FromNumberText(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

int FieldNumber(const QObject* sender) {
    // "Edit" followed by the number.
    return sender ? sender->objectName().mid(4).toInt() : 0;
}

// PageChangeEnabled comes back on however the step ends.
class EnableOnExit final {
public:
    explicit EnableOnExit(bool& flag) : m_flag(flag) {}
    ~EnableOnExit() { m_flag = true; }
    EnableOnExit(const EnableOnExit&) = delete;
    EnableOnExit& operator=(const EnableOnExit&) = delete;

private:
    bool& m_flag;
};

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(Scaled(kClientWidth), Scaled(kClientHeight));
    setWindowIcon(QIcon(QStringLiteral(":/tavrin.svg")));
    setFont(PixelFont(tavrin::ui::kSansFamily, 13));
    m_decimal = tavrin::platform::DecimalSymbol();

    createToolbar();
    createPages();
    createPairs();
    FormCreate();
}

TForm1::~TForm1() {
    // The fields outlive this part of the window; a focus change while they are destroyed must not
    // reach handlers of a window that is already half gone.
    for (EntryField* edit : m_edits)
        edit->disconnect(this);
    PageControl1->disconnect(this);
}

void TForm1::createToolbar() {
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Place(Panel4, 0, 0, kClientWidth, kToolbarHeight);

    const QFont buttonFont = PixelFont(tavrin::ui::kKaiFamily, 20);
    const QSize iconSize(Scaled(24), Scaled(24));
    const auto makeButton = [&](const char* name, const QString& caption, const char* picture, int l, int t,
                                int w, int h) {
        auto* button = new QPushButton(QIcon(QString::fromLatin1(picture)), caption, Panel4);
        button->setObjectName(QString::fromLatin1(name));
        button->setFont(buttonFont);
        button->setIconSize(iconSize);
        // A click takes the focus (so the entry field runs its exit step); Tab never stops here.
        button->setFocusPolicy(Qt::ClickFocus);
        button->setAutoDefault(false);
        button->setAccessibleName(caption);
        SetTextColour(button, QPalette::ButtonText, Qt::black);
        Place(button, l, t, w, h);
        return button;
    };
    ButtonSet = makeButton("ButtonSet", QStringLiteral("設定"), ":/tools.svg", 0, 0, 105, 33);
    ButtonCa1 = makeButton("ButtonCa1", QStringLiteral("小算盤"), ":/calculator.svg", 112, 1, 121, 32);
    ButtonEnd = makeButton("ButtonEnd", QStringLiteral("離開"), ":/exit.svg", 552, 0, 97, 33);

    SpeedButton2 = new QToolButton(Panel4);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(QIcon(QStringLiteral(":/telephone.svg")));
    SpeedButton2->setIconSize(iconSize);
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    SpeedButton2->setToolTip(QStringLiteral("關於..."));
    SpeedButton2->setAccessibleName(QStringLiteral("關於..."));
    Place(SpeedButton2, 248, 0, 41, 33);

    connect(ButtonSet, &QPushButton::clicked, this, [this] { ButtonSetClick(); });
    connect(ButtonCa1, &QPushButton::clicked, this, [this] { ButtonCaClick(ButtonCa1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { ButtonAbtClick(); });
    connect(ButtonEnd, &QPushButton::clicked, this, [this] { ButtonEndClick(); });
}

void TForm1::createPages() {
    PageControl1 = new PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFont(PixelFont(tavrin::ui::kKaiFamily, 17));
    SetTextColour(PageControl1, QPalette::WindowText, Qt::black);
    PageControl1->setPlaceholderText(kNoQuantityText);
    Place(PageControl1, 0, kToolbarHeight, kClientWidth, kClientHeight - kToolbarHeight);
    connect(PageControl1, &PageControl::userChanged, this, [this] {
        try {
            PageControl1Change(PageControl1);
        } catch (const std::exception& error) {
            showError(error);
        }
    });

    PanelTmp = new QWidget(this);
    PanelTmp->setObjectName(QStringLiteral("PanelTmp"));
    PanelTmp->hide();

    Panel1 = new SettingsPanel(*this, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The toolbar is hidden in settings mode, and the panel's own top row takes its place.
    Panel1->setGeometry(rect());
    Panel1->hide();
}

void TForm1::createPairs() {
    const QFont labelFont = PixelFont(tavrin::ui::kKaiFamily, 17);
    const QFont editFont = PixelFont(tavrin::ui::kTimesFamily, 17);
    for (int n = 1; n <= kPairs; ++n) {
        auto* label = new tavrin::ui::WrapLabel(QStringLiteral("L"), PanelTmp);
        label->setObjectName(QStringLiteral("Label%1").arg(n));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(labelFont);
        SetTextColour(label, QPalette::WindowText, kIdleLabelColour);

        auto* edit = new EntryField(PanelTmp);
        edit->setObjectName(QStringLiteral("Edit%1").arg(n));
        edit->setFont(editFont);
        edit->setTypedLimit(13);
        SetTextColour(edit, QPalette::Text, kIdleFieldColour);
        label->setBuddy(edit);

        m_labels[static_cast<size_t>(n - 1)] = label;
        m_edits[static_cast<size_t>(n - 1)] = edit;
        placePair(n);

        connect(edit, &EntryField::entered, this, [this, edit] { EditEnter(edit); });
        connect(edit, &EntryField::keyDown, this, [this, edit](QKeyEvent*) { EditKeyDown(edit); });
        connect(edit, &EntryField::keyUp, this, [this, edit](QKeyEvent*) { EditKeyUp(edit); });
        connect(edit, &EntryField::exited, this, [this, edit] { EditEnd(edit); });
        // Pasted or composed text is checked as a typed key is.
        connect(edit, &EntryField::inserting, this, [this, edit] { EditKeyDown(edit); });
        connect(edit, &EntryField::inserted, this, [this, edit] { EditKeyUp(edit); });
    }
}

void TForm1::placePair(int n) {
    const int row = (n - 1) / 2;
    const int top = 16 + 32 * row;
    const bool left = n % 2 == 1;
    Place(FLabel(n), left ? 9 : (n == 2 ? 352 : 353), top, 150, 34);
    Place(FEdit(n), left ? 168 : 512, top, 129, 27);
}

EntryField* TForm1::FEdit(int n) const {
    return n >= 1 && n <= kPairs ? m_edits[static_cast<size_t>(n - 1)] : nullptr;
}

QLabel* TForm1::FLabel(int n) const {
    return n >= 1 && n <= kPairs ? m_labels[static_cast<size_t>(n - 1)] : nullptr;
}

bool TForm1::onActivePage(int n) const {
    const EntryField* edit = FEdit(n);
    const QWidget* page = PageControl1->currentPage();
    return edit && page && edit->parentWidget() == page;
}

void TForm1::showError(const std::exception& error) {
    tavrin::ui::ShowErrorBox(this, error);
}

void TForm1::FormCreate() {
    setWindowTitle(tavrin::ui::kAppTitle);
    try {
        Memo1.SetText(tavrin::DefaultTableText());
        Memo2 = Memo1;
        TableLoadFailed = true;
        tavrin::FileToMemo(Memo1);
        TableLoadFailed = false;
        PageChangeEnabled = true;
        ListToPage();
        PageControl1->setCurrentIndex(0);
        PageControl1Change(this);
    } catch (const std::exception& error) {
        if (PageControl1->count() == 0)
            PageControl1->setPlaceholderText(kLoadFailedText);
        showError(error);
    }
}

void TForm1::ListToPage() {
    // Off the page before it goes, so a focused field stores its entry in a page that still exists.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && PageControl1->isAncestorOf(focus))
        PageControl1->setFocus(Qt::OtherFocusReason);
    for (int n = 1; n <= kPairs; ++n) {
        FLabel(n)->setParent(PanelTmp);
        FEdit(n)->setParent(PanelTmp);
        placePair(n);
    }
    PageChangeEnabled = false;
    const EnableOnExit enable(PageChangeEnabled);
    PageControl1->clear();
    PageControl1->setPlaceholderText(kNoQuantityText);
    for (const tavrin::ListedRun& entry : tavrin::MemoToListWithRuns(Memo1)) {
        tavrin::ui::ConversionPage* page = PageControl1->addPage(entry.quantity);
        page->Tag = 1;
        page->setUnitCount(static_cast<int>(std::min<std::size_t>(entry.run.length, INT_MAX)), kPairs);
        const std::vector<tavrin::UnitRow> first = tavrin::RunToGrid(Memo1, entry.run, 1);
        if (!first.empty())
            page->Hint = FromNumberText(tavrin::InitialEntry(first[0][1], first[0][2], m_decimal));
    }
}

void TForm1::PageControl1Change(QObject* requester) {
    if (!PageChangeEnabled)
        return;
    PageChangeEnabled = false;
    const EnableOnExit enable(PageChangeEnabled);

    tavrin::ui::ConversionPage* page = PageControl1->currentPage();
    if (!page)
        return;
    const std::vector<tavrin::UnitRow> rows = tavrin::MemoToGrid(Memo1, page->quantity(), kPairs);
    const int units = static_cast<int>(rows.size());
    // A remembered unit beyond the page's places cannot be shown; fall back to the first.
    const int remembered = page->Tag >= 1 && page->Tag <= units ? page->Tag : 1;
    for (int i = 1; i <= units; ++i) {
        QLabel* label = FLabel(i);
        EntryField* edit = FEdit(i);
        if (edit->parentWidget() != page) {
            label->setParent(page);
            edit->setParent(page);
            placePair(i);
        }
        // Screen readers meet a page's controls in the order of its children: unit order.
        label->raise();
        edit->raise();
        const QString name = tavrin::platform::FromBig5(rows[static_cast<size_t>(i - 1)][0]);
        label->setText(name);
        edit->setAccessibleName(name);
        // What another page left here is another quantity's value; should the remembered entry be
        // refused below, the fields stand empty rather than show it.
        if (i != remembered)
            edit->clear();
        label->show();
        edit->show();
        if (i > 1)
            QWidget::setTabOrder(FEdit(i - 1), edit);
    }
    if (units == 0)
        return;

    EntryField* field = FEdit(remembered);
    field->setText(page->Hint);
    if (requester == this)
        EditEnter(field);
    else
        field->setFocus(Qt::OtherFocusReason);
    keyReleaseStep(field, remembered);
}

void TForm1::EditEnter(QObject* sender) {
    const int n = FieldNumber(sender);
    EntryField* field = FEdit(n);
    if (!field)
        return;
    field->Hint = field->text();
    field->Tag = field->CaretStart();
    SetTextColour(field, QPalette::Text, kFocusColour);
    SetTextColour(FLabel(n), QPalette::WindowText, kFocusColour);
}

void TForm1::EditKeyDown(QObject* sender) {
    if (EntryField* field = FEdit(FieldNumber(sender)))
        field->Tag = field->CaretStart();
}

void TForm1::EditKeyUp(QObject* sender) {
    const int n = FieldNumber(sender);
    EntryField* field = FEdit(n);
    if (!field)
        return;
    try {
        keyReleaseStep(field, n);
    } catch (const std::exception& error) {
        showError(error);
    }
}

void TForm1::keyReleaseStep(EntryField* field, int n) {
    if (EntryField::IsBlankText(field->text())) {
        for (int i = 1; i <= kPairs && onActivePage(i); ++i)
            FEdit(i)->clear();
        field->setText(QString());
        field->Hint.clear();
        field->Tag = 0;
    }
    tavrin::ui::ConversionPage* page = PageControl1->currentPage();
    if (!page)
        return;
    const std::vector<tavrin::UnitRow> rows = tavrin::MemoToGrid(Memo1, page->quantity(), kPairs);
    const QString text = field->text();
    const std::optional<std::string> typed = tavrin::platform::ToBig5(text);
    const std::optional<double> base =
        typed ? tavrin::ConvertEntry(rows, n, *typed, m_decimal) : std::optional<double>();
    if (!base) {
        tavrin::platform::Beep();
        field->FallBack();
        return;
    }
    field->Hint = text;
    field->Tag = field->CaretStart();
    const int units = static_cast<int>(rows.size());
    for (int i = 1; i <= units && onActivePage(i); ++i) {
        if (i == n)
            continue;
        EntryField* other = FEdit(i);
        other->setText(
            FromNumberText(tavrin::UnitValueText(rows[static_cast<size_t>(i - 1)], *base, m_decimal)));
        // Shown from its start, like any text the program writes into a field that is not being typed in.
        other->setCursorPosition(0);
    }
}

void TForm1::EditEnd(QObject* sender) {
    const int n = FieldNumber(sender);
    EntryField* field = FEdit(n);
    if (!field)
        return;
    SetTextColour(field, QPalette::Text, kIdleFieldColour);
    SetTextColour(FLabel(n), QPalette::WindowText, kIdleLabelColour);
    if (tavrin::ui::ConversionPage* page = PageControl1->currentPage()) {
        page->Tag = n;
        page->Hint = field->text();
    }
}

void TForm1::ButtonSetClick() {
    Panel1->Enter();
    PageControl1->hide();
    Panel4->hide();
}

void TForm1::LeaveSettings(bool tableChanged) {
    if (tableChanged) {
        // The table is saved by now: whatever the rebuild meets, the window goes back to its pages.
        try {
            PageChangeEnabled = true;
            ListToPage();
            PageControl1->setCurrentIndex(0);
            PageControl1Change(this);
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
    if (!Form4)
        return;
    Form4->setWindowTitle(QStringLiteral("關於..."));
    Form4->exec();
}

void TForm1::SButtonHelpClick() {
    if (Form4) {
        Form4->setWindowTitle(QStringLiteral("設定說明"));
        Form4->exec();
    }
    Panel1->FocusGrid();
}

void TForm1::ButtonCaClick(QObject* sender) {
    using tavrin::platform::CalculatorOutcome;
    const CalculatorOutcome outcome = tavrin::platform::LaunchCalculator();
    // Bringing a running calculator forward leaves the focus where it is.
    if (outcome == CalculatorOutcome::Restored || outcome == CalculatorOutcome::Raised)
        return;
    if (sender && sender->objectName() == QLatin1String("ButtonCa")) {
        Panel1->FocusGrid();
        return;
    }
    if (onActivePage(1))
        FEdit(1)->setFocus(Qt::OtherFocusReason);
}

void TForm1::ButtonEndClick() {
    close();
}

void TForm1::focusFirstField() {
    if (!onActivePage(1) || !PageControl1->isVisible())
        return;
    EntryField* field = FEdit(1);
    if (QApplication::focusWidget() == field) {
        field->selectAll();
        EditEnter(field);
    } else {
        field->setFocus(Qt::OtherFocusReason);
    }
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !m_activatedOnce) {
        m_activatedOnce = true;
        const bool handled = QWidget::event(event);
        focusFirstField();
        return handled;
    }
    return QWidget::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred when first shown; later the window stays where the user put it.
    if (!event->spontaneous() && !m_shownOnce) {
        m_shownOnce = true;
        tavrin::ui::CentreOnScreen(this);
    }
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        m_decimal = tavrin::platform::DecimalSymbol();
    QWidget::changeEvent(event);
}
