/*
 * Builds the widgets of the settings panel from their descriptions in the settings forms and
 * passes what the user does on to m_mode, which decides what each operation means. m_mode answers
 * through the SettingsView overrides, which refill the list, the label and the grid or report back
 * which row is current. Focus, keys and mouse presses in the list and grid come through
 * eventFilter, which also decides which of the two button panels is visible. Enter must succeed
 * before the panel is shown, and Leave only emits a signal: hiding the panel is left to its owner.
 */
#include "ui/SettingsPanel.h"

#include "platform/Big5.h"
#include "ui/Colours.h"
#include "ui/Looks.h"
#include "ui/Pictures.h"
#include "ui/UnitGrid.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace tavrin::ui {

using platform::FromBig5;

namespace {

using namespace rules::forms::settings;

// Dynamic property holding a picture button's hint with its "\r\n" breaks, because the tooltip
// carries an altered copy.
constexpr const char* kHintProperty = "Hint";

// Return on the main keys and Enter on the keypad count as the same key. Keys without a case of
// their own still reach m_mode, as Other.
rules::SettingsKey KeyOf(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return rules::SettingsKey::Enter;
    case Qt::Key_Insert:
        return rules::SettingsKey::Insert;
    case Qt::Key_Delete:
        return rules::SettingsKey::Delete;
    default:
        return rules::SettingsKey::Other;
    }
}

// The keypad's own flag is no modifier a person holds.
rules::Modifiers ModifiersOf(Qt::KeyboardModifiers modifiers) {
    // The last flag comes from the application's mouse state at this moment, not from the key
    // event: it tells whether a mouse button is held while the key goes down.
    return {modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier),
            modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::MetaModifier),
            QGuiApplication::mouseButtons() != Qt::NoButton};
}

// Focus that comes and goes with the window's activation (a modal box opening, another
// program in front) leaves the control where it was; only moves inside the window count.
bool WindowActivation(const QEvent* event) {
    // The cast holds only for FocusIn and FocusOut events, so callers check the event type first.
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

// m_mode is the last member declared, so the widget pointers are already null when it receives
// *this as its view; the widgets themselves exist only after the create calls below.
SettingsPanel::SettingsPanel(rules::TableDocument& table, rules::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_mode(table, platform::Codec(), dialogs, *this) {
    setObjectName(QStringLiteral("Panel1"));
    setFocusPolicy(Qt::NoFocus);
    createButtons();
    createQuantityPanel();
    createList();
    createUnitPanel();
    createGrid();
    // Tab goes from the list to the grid and on to the calculator button. The widgets must exist
    // by now, so this follows the create calls.
    setTabOrder(ListBox1, StringGrid1);
    setTabOrder(StringGrid1, ButtonCa);
}

void SettingsPanel::SetUnitEditor(rules::UnitQuery* unitEditor) {
    m_mode.SetUnitQuery(unitEditor);
}

// ---- Layout --------------------------------------------------------------------------------------

void SettingsPanel::createButtons() {
    const auto flat = [this](const rules::forms::Control& described) {
        auto* button = new QToolButton(this);
        button->setText(FromUtf8(described.caption));
        Describe(button, described);
        button->setAutoRaise(true);
        // Without a focus policy, a click leaves the focus in the list or grid, so neither sees a
        // FocusOut and its button panel stays open.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return button;
    };
    SButtonDef = flat(kDefaults);
    SButtonSure = flat(kOk);
    SButtonAbrt = flat(kCancel);
    connect(SButtonDef, &QToolButton::clicked, this, [this] { m_mode.SButtonDefClick(); });
    connect(SButtonSure, &QToolButton::clicked, this, [this] { m_mode.SButtonSureClick(); });
    connect(SButtonAbrt, &QToolButton::clicked, this, [this] { m_mode.SButtonAbrtClick(); });

    const auto picture = [this](const rules::forms::Control& described) {
        auto* button =
            new QPushButton(PictureIcon(FromUtf8(described.picture)), FromUtf8(described.caption), this);
        Describe(button, described);
        button->setIconSize(QSize(Scaled(22), Scaled(22)));
        button->setAutoDefault(false);
        return button;
    };
    SButtonHelp = picture(kHelp);
    SButtonHelp->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    ButtonCa = picture(kCalculator);
    ButtonCa->setFocusPolicy(Qt::StrongFocus);
    connect(SButtonHelp, &QPushButton::clicked, this, [this] { Q_EMIT helpAsked(); });
    // The button travels with the signal because TForm1 serves two calculator buttons with one
    // handler, and tells them apart by object name to decide where the focus goes afterwards.
    connect(ButtonCa, &QPushButton::clicked, this, [this] { Q_EMIT calculatorAsked(ButtonCa); });
}

QToolButton* SettingsPanel::pictureButton(QWidget* parent, const rules::forms::Control& described) {
    auto* button = new QToolButton(parent);
    Describe(button, described);
    button->setIcon(PictureIcon(FromUtf8(described.picture)));
    // The icon is 10 units smaller than the button in both directions, taken off before scaling: a
    // box of 40 by 32 gives an icon of Scaled(30) by Scaled(22).
    button->setIconSize(QSize(Scaled(described.box.width - 10), Scaled(described.box.height - 10)));
    // These buttons must not take the focus: the list or grid would lose it on the press, and its
    // exit step would hide the panel holding the button before the click was complete.
    button->setFocusPolicy(Qt::NoFocus);
    const QString hint = FromUtf8(described.hint);
    button->setProperty(kHintProperty, hint);
    QString shown = hint;
    // QString::replace edits the string it is called on, so it works on a copy and `hint` keeps
    // its line breaks.
    button->setToolTip(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return button;
}

QString SettingsPanel::Hint(const QWidget* button) {
    // A widget that never got the property yields an empty string.
    return button->property(kHintProperty).toString();
}

void SettingsPanel::createQuantityPanel() {
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::NoFrame);
    Place(Panel2, kQuantityPanel);
    // Hidden on its own account, so showing the settings panel does not bring it up; ListBox1Enter
    // does.
    Panel2->hide();
    // The index ties a description to the member whose operation it runs. Reordering the array
    // would move pictures and hints to other operations.
    SButtonQA = pictureButton(Panel2, kQuantityButtons[0]);
    SButtonQI = pictureButton(Panel2, kQuantityButtons[1]);
    SButtonQC = pictureButton(Panel2, kQuantityButtons[2]);
    SButtonQD = pictureButton(Panel2, kQuantityButtons[3]);
    connect(SButtonQA, &QToolButton::clicked, this, [this] { m_mode.SButtonQAClick(); });
    connect(SButtonQI, &QToolButton::clicked, this, [this] { m_mode.SButtonQIClick(); });
    connect(SButtonQC, &QToolButton::clicked, this, [this] { m_mode.SButtonQCClick(); });
    connect(SButtonQD, &QToolButton::clicked, this, [this] { m_mode.SButtonQDClick(); });

    LabelQt = new QLabel(this);
    Describe(LabelQt, kQuantity);
    LabelQt->setAlignment(Qt::AlignCenter);
    // A label normally lets its parent show through; the paper colour is painted only with this
    // on.
    LabelQt->setAutoFillBackground(true);
    SetPaperColour(LabelQt, QPalette::Window);
    SetTextColour(LabelQt, QPalette::WindowText, ColourOf(kQuantity.text));
}

void SettingsPanel::createList() {
    ListBox1 = new QListWidget(this);
    Describe(ListBox1, kQuantities);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one entry for the whole list, which holds because ShowQuantities gives
    // the entries one common size.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setFocusPolicy(Qt::StrongFocus);
    ListBox1->installEventFilter(this);
    // Mouse events go to the viewport, focus and keys to the list itself, so both are watched.
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { m_mode.ListBox1Click(); });
    // Ctrl+click could leave no entry selected while LabelQt still names one.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Selecting the current entry again raises this signal once more, but the selection is
        // then no longer empty and the handler stops there.
        if (ListBox1->selectedItems().isEmpty() && ListBox1->currentItem())
            ListBox1->currentItem()->setSelected(true);
    });
}

void SettingsPanel::createUnitPanel() {
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Place(Panel3, kUnitPanel);
    Panel3->hide();
    // The order differs from Panel2's: the operation a double-click runs is at index 3 here
    // (SButtonCh), but at index 2 there (SButtonQC).
    SButtonAd = pictureButton(Panel3, kUnitButtons[0]);
    SButtonDl = pictureButton(Panel3, kUnitButtons[1]);
    SButtonIs = pictureButton(Panel3, kUnitButtons[2]);
    SButtonCh = pictureButton(Panel3, kUnitButtons[3]);
    connect(SButtonAd, &QToolButton::clicked, this, [this] { m_mode.SButtonAdClick(); });
    connect(SButtonDl, &QToolButton::clicked, this, [this] { m_mode.SButtonDlClick(); });
    connect(SButtonIs, &QToolButton::clicked, this, [this] { m_mode.SButtonIsClick(); });
    connect(SButtonCh, &QToolButton::clicked, this, [this] { m_mode.SButtonChClick(); });
}

void SettingsPanel::createGrid() {
    StringGrid1 = new UnitGrid(m_mode, this);
    Describe(StringGrid1, kUnits);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Otherwise the grid would use Tab to step between its cells, and the panel's tab order would
    // stop here.
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setWordWrap(false);
    StringGrid1->setTextElideMode(Qt::ElideNone); // a long number is cut at the cell's edge, not shortened
    StringGrid1->setShowGrid(true);
    StringGrid1->setFocusPolicy(Qt::StrongFocus);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1->verticalHeader()->hide();
    // The default minimum comes from the style and could stand in the way of the row height set
    // below.
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(Scaled(kGridRowHeight));

    // The header is the grid's fixed row 0: never current, never selected, never sorted.
    QHeaderView* header = StringGrid1->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(1);
    header->setFixedHeight(Scaled(kGridRowHeight));
    header->setFont(PixelFont(kGridTitleFont));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // No horizontal scroll bar: the columns share the grid's width, the last taking the odd pixels.
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header->setStretchLastSection(true);
    // Computed once, from the grid's width as it is now, less the frame on both sides: a width of
    // 300 with a frame of 1 leaves 298. A later resize would change only the stretched last
    // column.
    const auto widths =
        FitGridColumns(StringGrid1->width() - 2 * StringGrid1->frameWidth(),
                       StringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, StringGrid1),
                       Scaled(kNameColumn), Scaled(kMaximumColumn));
    for (std::size_t column = 0; column < widths.size(); ++column)
        StringGrid1->setColumnWidth(static_cast<int>(column), widths[column]);
    StringGrid1->installEventFilter(this);
    StringGrid1->viewport()->installEventFilter(this);
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!StringGrid1->selectionModel()->hasSelection() && StringGrid1->currentRow() >= 0)
            StringGrid1->selectRow(StringGrid1->currentRow());
    });
}

// ---- What the settings rules show ---------------------------------------------------------------

void SettingsPanel::ShowQuantities(const std::vector<std::string>& entries, std::size_t selected) {
    // Clearing the list and setting its row would emit currentRowChanged and so call
    // m_mode.ListBox1Click while the list is only half rebuilt.
    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    for (const std::string& quantity : entries) {
        // Constructed with the list as parent, the item appends itself and belongs to the list.
        // Row numbers therefore equal the indices in `entries`.
        auto* item = new QListWidgetItem(FromBig5(quantity), ListBox1);
        item->setSizeHint(QSize(ListBox1->viewport()->width(), Scaled(17)));
    }
    // With no entries `selected` is ignored and no row is current, so SelectedQuantity returns
    // nullopt.
    if (!entries.empty())
        ListBox1->setCurrentRow(static_cast<int>(selected));
}

void SettingsPanel::ShowCurrentQuantity(const std::string& quantity) {
    LabelQt->setText(FromBig5(quantity));
}

void SettingsPanel::ShowUnits(std::size_t current) {
    // This silences the grid's own signals only. The selectionChanged handler from createGrid
    // listens to the selection model and can still run.
    const QSignalBlocker blocker(StringGrid1);
    StringGrid1->ShowRows(current);
}

std::optional<std::size_t> SettingsPanel::SelectedQuantity() const {
    const int row = ListBox1->currentRow();
    return row < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(row));
}

std::optional<std::size_t> SettingsPanel::CurrentRow() const {
    // Counts from 0 at the first row below the header, which has no row number here; -1 means that
    // no row is current.
    const int row = StringGrid1->currentRow();
    return row < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(row));
}

void SettingsPanel::FocusList() {
    ListBox1->setFocus(Qt::OtherFocusReason);
}

// TForm1::LeaveSettings, connected to this signal, first takes the focus out of the panel and then
// hides it.
void SettingsPanel::Leave(bool changed) {
    Q_EMIT left(changed);
}

// ---- Entering, focus, clicks and keys ------------------------------------------------------------

bool SettingsPanel::Enter() {
    // On failure nothing has been shown yet, and TForm1 keeps its pages and toolbar visible.
    if (!m_mode.Enter())
        return false;
    Panel2->hide();
    raise();
    // Comes before FocusGrid, since a hidden widget cannot take the keyboard at once.
    show();
    Panel3->show();
    FocusGrid();
    return true;
}

void SettingsPanel::FocusGrid() {
    StringGrid1->setFocus(Qt::OtherFocusReason);
    // If the grid already has the focus, setFocus sends no FocusIn and StringGrid1Enter does not
    // run, so the unit buttons are shown here as well.
    Panel3->show();
}

// The quantity buttons (Panel2) show while the list has the focus, the unit buttons (Panel3) while the
// grid has it; a double-click runs the operation of Enter.
void SettingsPanel::ListBox1Enter() {
    Panel2->show();
}
void SettingsPanel::ListBox1Exit() {
    Panel2->hide();
}
void SettingsPanel::ListBox1DblClick() {
    m_mode.SButtonQCClick();
}
void SettingsPanel::StringGrid1Enter() {
    Panel3->show();
}
void SettingsPanel::StringGrid1Click() {
    // Covers a press while the grid already has the focus, when no FocusIn comes.
    Panel3->show();
}
void SettingsPanel::StringGrid1Exit() {
    Panel3->hide();
}
void SettingsPanel::StringGrid1DblClick() {
    m_mode.SButtonChClick();
}

// The result becomes the event filter's answer: true swallows the key, false lets the list or grid
// handle it, as with a key that only moves the current row.
bool SettingsPanel::operationKey(bool grid, const QKeyEvent& key) {
    const rules::SettingsKey which = KeyOf(key.key());
    const rules::Modifiers modifiers = ModifiersOf(key.modifiers());
    return grid ? m_mode.StringGrid1KeyDown(which, modifiers) : m_mode.ListBox1KeyDown(which, modifiers);
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == ListBox1 || watched == StringGrid1) {
        const bool list = watched == ListBox1;
        if (type == QEvent::FocusIn) {
            // Focus given while a modal box held the window arrives only with the window's
            // activation, and the control that had it then never heard of its loss.
            if (WindowActivation(event))
                list ? StringGrid1Exit() : ListBox1Exit();
            // When the list gets the focus by activation, StringGrid1Exit has just hidden Panel3
            // and this shows Panel2. If the same control had the focus before, both steps merely
            // repeat the present state.
            list ? ListBox1Enter() : StringGrid1Enter();
        } else if (type == QEvent::FocusOut && !WindowActivation(event)) {
            // A loss through activation or a popup is passed over, so the button panel stays
            // visible behind a message box.
            list ? ListBox1Exit() : StringGrid1Exit();
        } else if (type == QEvent::KeyPress) {
            return operationKey(!list, *static_cast<QKeyEvent*>(event));
        }
    } else if (watched == StringGrid1->viewport()) {
        // Qt delivers the first click of a double-click as an ordinary press, so the row under the
        // mouse is already current when the operation runs.
        if (type == QEvent::MouseButtonDblClick) {
            StringGrid1DblClick();
            return true;
        }
        if (type == QEvent::MouseButtonPress) {
            StringGrid1Click();
            // A press below the last row would drop the selection; the current row stays a unit row.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!StringGrid1->indexAt(mouse->position().toPoint()).isValid()) {
                // The press is swallowed here, so the focus is set explicitly. The mouse reason
                // makes it count as a move inside the window, and the list's buttons give way to
                // the grid's.
                StringGrid1->setFocus(Qt::MouseFocusReason);
                return true;
            }
        }
    } else if (watched == ListBox1->viewport()) {
        if (type == QEvent::MouseButtonDblClick) {
            ListBox1DblClick();
            return true;
        }
        if (type == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Same rule as in the grid: a press beside the entries only gives the focus and leaves
            // the current quantity alone. In an empty list this applies to presses anywhere.
            if (!ListBox1->indexAt(mouse->position().toPoint()).isValid()) {
                ListBox1->setFocus(Qt::MouseFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrin::ui
