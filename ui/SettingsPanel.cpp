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

// Key reminders appended to the picture buttons' hints.
const QString kR1 = QStringLiteral("\r\n=按\"Ctr+Return\"鍵");
const QString kR2 = QStringLiteral("\r\n=按\"Insert\"鍵");
const QString kR3 = QStringLiteral("\r\n=按\"Return\"鍵,或\r\n=雙擊滑鼠");
const QString kR4 = QStringLiteral("\r\n=按\"Delete\"鍵");

constexpr const char* kHintProperty = "Hint";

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
    return {modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier),
            modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::MetaModifier),
            QGuiApplication::mouseButtons() != Qt::NoButton};
}

// Focus that comes and goes with the window's activation (a modal box opening, another
// program in front) leaves the control where it was; only moves inside the window count.
bool WindowActivation(const QEvent* event) {
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

SettingsPanel::SettingsPanel(rules::TableDocument& table, rules::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_mode(table, platform::Codec(), dialogs, *this) {
    setObjectName(QStringLiteral("Panel1"));
    setFocusPolicy(Qt::NoFocus);
    createButtons();
    createQuantityPanel();
    createList();
    createUnitPanel();
    createGrid();
    setTabOrder(ListBox1, StringGrid1);
    setTabOrder(StringGrid1, ButtonCa);
}

void SettingsPanel::SetUnitEditor(rules::UnitQuery* unitEditor) {
    m_mode.SetUnitQuery(unitEditor);
}

// ---- Layout --------------------------------------------------------------------------------------

void SettingsPanel::createButtons() {
    const auto flat = [this](const char* name, const QString& caption, int size, int l, int t, int w, int h) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(caption);
        button->setAccessibleName(caption);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFont(PixelFont(kKaiFamily, size));
        Place(button, l, t, w, h);
        return button;
    };
    SButtonDef = flat("SButtonDef", QStringLiteral("載入預設值"), 20, 176, 5, 129, 33);
    SButtonSure = flat("SButtonSure", QStringLiteral("確 定"), 23, 528, 8, 109, 33);
    SButtonAbrt = flat("SButtonAbrt", QStringLiteral("取 消"), 23, 528, 48, 109, 33);
    connect(SButtonDef, &QToolButton::clicked, this, [this] { m_mode.SButtonDefClick(); });
    connect(SButtonSure, &QToolButton::clicked, this, [this] { m_mode.SButtonSureClick(); });
    connect(SButtonAbrt, &QToolButton::clicked, this, [this] { m_mode.SButtonAbrtClick(); });

    const auto picture = [this](const char* name, const QString& caption, const QString& icon, int l, int t,
                                int w, int h) {
        auto* button = new QPushButton(PictureIcon(icon), caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(caption);
        button->setFont(PixelFont(kKaiFamily, 20));
        button->setIconSize(QSize(Scaled(22), Scaled(22)));
        button->setAutoDefault(false);
        Place(button, l, t, w, h);
        return button;
    };
    SButtonHelp =
        picture("SButtonHelp", QStringLiteral("設定說明"), QStringLiteral("settings_help"), 360, 8, 129, 33);
    SButtonHelp->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    ButtonCa = picture("ButtonCa", QStringLiteral("小算盤"), QStringLiteral("calculator"), 360, 48, 129, 32);
    ButtonCa->setFocusPolicy(Qt::StrongFocus);
    connect(SButtonHelp, &QPushButton::clicked, this, [this] { Q_EMIT helpAsked(); });
    connect(ButtonCa, &QPushButton::clicked, this, [this] { Q_EMIT calculatorAsked(ButtonCa); });
}

QToolButton* SettingsPanel::pictureButton(QWidget* parent, const char* name, const QString& icon,
                                          const QString& base, const QString& reminder, int left, int top,
                                          int width, int height) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(PictureIcon(icon));
    button->setIconSize(QSize(Scaled(width - 10), Scaled(height - 10)));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(base);
    const QString hint = base + reminder;
    button->setProperty(kHintProperty, hint);
    QString shown = hint;
    button->setToolTip(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Place(button, left, top, width, height);
    return button;
}

QString SettingsPanel::Hint(const QWidget* button) {
    return button->property(kHintProperty).toString();
}

void SettingsPanel::createQuantityPanel() {
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::NoFrame);
    Place(Panel2, 29, 2, 89, 80);
    Panel2->hide();
    SButtonQA = pictureButton(Panel2, "SButtonQA", QStringLiteral("settings_quantity_add"),
                              QStringLiteral("增加量別"), kR1, 5, 4, 38, 35);
    SButtonQI = pictureButton(Panel2, "SButtonQI", QStringLiteral("settings_quantity_insert"),
                              QStringLiteral("插入量別"), kR2, 45, 4, 38, 35);
    SButtonQC = pictureButton(Panel2, "SButtonQC", QStringLiteral("settings_quantity_change"),
                              QStringLiteral("修正量別名稱"), kR3, 5, 40, 38, 35);
    SButtonQD = pictureButton(Panel2, "SButtonQD", QStringLiteral("settings_quantity_remove"),
                              QStringLiteral("移除量別"), kR4, 45, 40, 38, 35);
    connect(SButtonQA, &QToolButton::clicked, this, [this] { m_mode.SButtonQAClick(); });
    connect(SButtonQI, &QToolButton::clicked, this, [this] { m_mode.SButtonQIClick(); });
    connect(SButtonQC, &QToolButton::clicked, this, [this] { m_mode.SButtonQCClick(); });
    connect(SButtonQD, &QToolButton::clicked, this, [this] { m_mode.SButtonQDClick(); });

    LabelQt = new QLabel(this);
    LabelQt->setObjectName(QStringLiteral("LabelQt"));
    LabelQt->setAlignment(Qt::AlignCenter);
    LabelQt->setFont(PixelFont(kKaiFamily, 27, true));
    LabelQt->setAutoFillBackground(true);
    SetPaperColour(LabelQt, QPalette::Window);
    SetTextColour(LabelQt, QPalette::WindowText, Qt::blue);
    Place(LabelQt, 2, 88, 142, 29);
}

void SettingsPanel::createList() {
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("量別"));
    ListBox1->setFont(PixelFont(kKaiFamily, 17));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setFocusPolicy(Qt::StrongFocus);
    Place(ListBox1, 0, 120, 145, 313);
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { m_mode.ListBox1Click(); });
    // Ctrl+click could leave no entry selected while LabelQt still names one.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (ListBox1->selectedItems().isEmpty() && ListBox1->currentItem())
            ListBox1->currentItem()->setSelected(true);
    });
}

void SettingsPanel::createUnitPanel() {
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Place(Panel3, 160, 42, 172, 41);
    Panel3->hide();
    SButtonAd = pictureButton(Panel3, "SButtonAd", QStringLiteral("settings_unit_add"),
                              QStringLiteral("加入一個單位"), kR1, 8, 4, 36, 33);
    SButtonDl = pictureButton(Panel3, "SButtonDl", QStringLiteral("settings_unit_remove"),
                              QStringLiteral("移除一個單位"), kR4, 48, 4, 36, 33);
    SButtonIs = pictureButton(Panel3, "SButtonIs", QStringLiteral("settings_unit_insert"),
                              QStringLiteral("插入一個單位"), kR2, 88, 4, 36, 33);
    SButtonCh = pictureButton(Panel3, "SButtonCh", QStringLiteral("settings_unit_change"),
                              QStringLiteral("修正單位設定"), kR3, 128, 4, 36, 33);
    connect(SButtonAd, &QToolButton::clicked, this, [this] { m_mode.SButtonAdClick(); });
    connect(SButtonDl, &QToolButton::clicked, this, [this] { m_mode.SButtonDlClick(); });
    connect(SButtonIs, &QToolButton::clicked, this, [this] { m_mode.SButtonIsClick(); });
    connect(SButtonCh, &QToolButton::clicked, this, [this] { m_mode.SButtonChClick(); });
}

void SettingsPanel::createGrid() {
    StringGrid1 = new UnitGrid(m_mode, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setAccessibleName(QStringLiteral("單位"));
    StringGrid1->setFont(PixelFont(kTimesFamily, 17));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setWordWrap(false);
    StringGrid1->setTextElideMode(Qt::ElideNone); // a long number is cut at the cell's edge, not shortened
    StringGrid1->setShowGrid(true);
    StringGrid1->setFocusPolicy(Qt::StrongFocus);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(Scaled(24));

    // The header is the grid's fixed row 0: never current, never selected, never sorted.
    QHeaderView* header = StringGrid1->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(1);
    header->setFixedHeight(Scaled(24));
    header->setFont(StringGrid1->font());
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->setColumnWidth(0, Scaled(130));

    Place(StringGrid1, 152, 85, 504, 348);
    // The five columns at their widths (530) are wider than the grid (504), so it would need a
    // horizontal scroll bar. Column 0 keeps its 130 for the unit names and 極大值 its 100 for
    // "9.99999E99", which nearly every unit holds; ratio, offset and minimum share what is left beside
    // the vertical scroll bar, the last column taking the odd pixels.
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header->setStretchLastSection(true);
    StringGrid1->setColumnWidth(3, Scaled(100));
    const int beside = StringGrid1->width() - 2 * StringGrid1->frameWidth() - Scaled(130) - Scaled(100) -
                       StringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, StringGrid1);
    for (const int column : {1, 2, 4})
        StringGrid1->setColumnWidth(column, beside / 3);
    StringGrid1->installEventFilter(this);
    StringGrid1->viewport()->installEventFilter(this);
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!StringGrid1->selectionModel()->hasSelection() && StringGrid1->currentRow() >= 0)
            StringGrid1->selectRow(StringGrid1->currentRow());
    });
}

// ---- What the settings rules show ---------------------------------------------------------------

void SettingsPanel::ShowQuantities(const std::vector<std::string>& entries, std::size_t selected) {
    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    for (const std::string& quantity : entries) {
        auto* item = new QListWidgetItem(FromBig5(quantity), ListBox1);
        item->setSizeHint(QSize(ListBox1->viewport()->width(), Scaled(17)));
    }
    if (!entries.empty())
        ListBox1->setCurrentRow(static_cast<int>(selected));
}

void SettingsPanel::ShowCurrentQuantity(const std::string& quantity) {
    LabelQt->setText(FromBig5(quantity));
}

void SettingsPanel::ShowUnits(std::size_t current) {
    const QSignalBlocker blocker(StringGrid1);
    StringGrid1->ShowRows(current);
}

std::optional<std::size_t> SettingsPanel::SelectedQuantity() const {
    const int row = ListBox1->currentRow();
    return row < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(row));
}

std::optional<std::size_t> SettingsPanel::CurrentRow() const {
    const int row = StringGrid1->currentRow();
    return row < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(row));
}

void SettingsPanel::FocusList() {
    ListBox1->setFocus(Qt::OtherFocusReason);
}

void SettingsPanel::Leave(bool changed) {
    Q_EMIT left(changed);
}

// ---- Entering, focus, clicks and keys ------------------------------------------------------------

void SettingsPanel::Enter() {
    m_mode.Enter();
    Panel2->hide();
    raise();
    show();
    Panel3->show();
    FocusGrid();
}

void SettingsPanel::FocusGrid() {
    StringGrid1->setFocus(Qt::OtherFocusReason);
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
    Panel3->show();
}
void SettingsPanel::StringGrid1Exit() {
    Panel3->hide();
}
void SettingsPanel::StringGrid1DblClick() {
    m_mode.SButtonChClick();
}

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
            list ? ListBox1Enter() : StringGrid1Enter();
        } else if (type == QEvent::FocusOut && !WindowActivation(event)) {
            list ? ListBox1Exit() : StringGrid1Exit();
        } else if (type == QEvent::KeyPress) {
            return operationKey(!list, *static_cast<QKeyEvent*>(event));
        }
    } else if (watched == StringGrid1->viewport()) {
        if (type == QEvent::MouseButtonDblClick) {
            StringGrid1DblClick();
            return true;
        }
        if (type == QEvent::MouseButtonPress) {
            StringGrid1Click();
            // A press below the last row would drop the selection; the current row stays a unit row.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!StringGrid1->indexAt(mouse->position().toPoint()).isValid()) {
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
            if (!ListBox1->indexAt(mouse->position().toPoint()).isValid()) {
                ListBox1->setFocus(Qt::MouseFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrin::ui
