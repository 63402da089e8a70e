#include "ui/SettingsPanel.h"

#include "ui/Colours.h"
#include "ui/Dialogs.h"
#include "ui/Looks.h"
#include "ui/Messages.h"
#include "ui/TranUnit.h"
#include "ui/UnitData.h"
#include "ui/UnitGrid.h"

#include "core/Errors.h"
#include "core/UnitFile.h"
#include "core/UnitTable.h"
#include "platform/Big5.h"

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
#include <exception>

using tavrin::platform::FirstNonBig5;
using tavrin::platform::FromBig5;
using tavrin::platform::ToBig5;
namespace ui = tavrin::ui;
namespace messages = tavrin::ui::messages;

namespace {

const QString kAddFull =
    QStringLiteral("每個量別之單位不可超過20個，\r\n請刪除較少使用之單位後再增加新單位！");
const QString kInsertFull =
    QStringLiteral("每個量別之單位不可超過20個!!\r\n請刪除較少使用之單位後再增加新單位");
const QString kLastUnit = QStringLiteral("只剩最後一個單位不可再刪除\r\n\r\n若要完全刪除請刪除量別!!");
const QString kLastQuantity = QStringLiteral("只剩最後一個量別不可刪除");
const QString kLoadDefaults = QStringLiteral("載入預設值將會改變您所輸入的設定\r\n確定要載入嗎?");
const QString kUnitPrompt = QStringLiteral("請輸入各項設定");
const QString kNamePrompt = QStringLiteral("請輸入量別名稱");

// Key reminders appended to the picture buttons' hints.
const QString kR1 = QStringLiteral("\r\n=按\"Ctr+Return\"鍵");
const QString kR2 = QStringLiteral("\r\n=按\"Insert\"鍵");
const QString kR3 = QStringLiteral("\r\n=按\"Return\"鍵,或\r\n=雙擊滑鼠");
const QString kR4 = QStringLiteral("\r\n=按\"Delete\"鍵");

constexpr const char* kHintProperty = "Hint";

// Ctrl and nothing else: no Shift, Alt or Meta, and no mouse button held.
bool ExactlyCtrl(Qt::KeyboardModifiers modifiers) {
    return (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier &&
           QGuiApplication::mouseButtons() == Qt::NoButton;
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Focus that comes and goes with the window's activation (a modal box opening, another
// program in front) leaves the control where it was; only moves inside the window count.
bool WindowActivation(const QEvent* event) {
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

SettingsPanel::SettingsPanel(TForm1& form, QWidget* parent) : QWidget(parent), m_form(form) {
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

template <typename Body> void SettingsPanel::guarded(Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        ui::ShowErrorBox(this, error);
    }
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
        button->setFont(ui::PixelFont(ui::kKaiFamily, size));
        ui::Place(button, l, t, w, h);
        return button;
    };
    SButtonDef = flat("SButtonDef", QStringLiteral("載入預設值"), 20, 176, 5, 129, 33);
    SButtonSure = flat("SButtonSure", QStringLiteral("確 定"), 23, 528, 8, 109, 33);
    SButtonAbrt = flat("SButtonAbrt", QStringLiteral("取 消"), 23, 528, 48, 109, 33);
    connect(SButtonDef, &QToolButton::clicked, this, &SettingsPanel::SButtonDefClick);
    connect(SButtonSure, &QToolButton::clicked, this, &SettingsPanel::SButtonSureClick);
    connect(SButtonAbrt, &QToolButton::clicked, this, &SettingsPanel::SButtonAbrtClick);

    const auto picture = [this](const char* name, const QString& caption, const QString& icon, int l, int t,
                                int w, int h) {
        auto* button = new QPushButton(QIcon(icon), caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(caption);
        button->setFont(ui::PixelFont(ui::kKaiFamily, 20));
        button->setIconSize(QSize(ui::Scaled(22), ui::Scaled(22)));
        button->setAutoDefault(false);
        ui::Place(button, l, t, w, h);
        return button;
    };
    SButtonHelp = picture("SButtonHelp", QStringLiteral("設定說明"), QStringLiteral(":/settings_help.svg"),
                          360, 8, 129, 33);
    SButtonHelp->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    ButtonCa =
        picture("ButtonCa", QStringLiteral("小算盤"), QStringLiteral(":/calculator.svg"), 360, 48, 129, 32);
    ButtonCa->setFocusPolicy(Qt::StrongFocus);
    connect(SButtonHelp, &QPushButton::clicked, this,
            [this] { guarded([this] { m_form.SButtonHelpClick(); }); });
    connect(ButtonCa, &QPushButton::clicked, this,
            [this] { guarded([this] { m_form.ButtonCaClick(ButtonCa); }); });
}

QToolButton* SettingsPanel::pictureButton(QWidget* parent, const char* name, const QString& icon,
                                          const QString& base, const QString& reminder, int left, int top,
                                          int width, int height) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(ui::Scaled(width - 10), ui::Scaled(height - 10)));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(base);
    const QString hint = base + reminder;
    button->setProperty(kHintProperty, hint);
    QString shown = hint;
    button->setToolTip(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ui::Place(button, left, top, width, height);
    return button;
}

QString SettingsPanel::Hint(const QWidget* button) {
    return button->property(kHintProperty).toString();
}

void SettingsPanel::createQuantityPanel() {
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::NoFrame);
    ui::Place(Panel2, 29, 2, 89, 80);
    Panel2->hide();
    SButtonQA = pictureButton(Panel2, "SButtonQA", QStringLiteral(":/settings_quantity_add.svg"),
                              QStringLiteral("增加量別"), kR1, 5, 4, 38, 35);
    SButtonQI = pictureButton(Panel2, "SButtonQI", QStringLiteral(":/settings_quantity_insert.svg"),
                              QStringLiteral("插入量別"), kR2, 45, 4, 38, 35);
    SButtonQC = pictureButton(Panel2, "SButtonQC", QStringLiteral(":/settings_quantity_change.svg"),
                              QStringLiteral("修正量別名稱"), kR3, 5, 40, 38, 35);
    SButtonQD = pictureButton(Panel2, "SButtonQD", QStringLiteral(":/settings_quantity_remove.svg"),
                              QStringLiteral("移除量別"), kR4, 45, 40, 38, 35);
    connect(SButtonQA, &QToolButton::clicked, this, &SettingsPanel::SButtonQAClick);
    connect(SButtonQI, &QToolButton::clicked, this, &SettingsPanel::SButtonQIClick);
    connect(SButtonQC, &QToolButton::clicked, this, &SettingsPanel::SButtonQCClick);
    connect(SButtonQD, &QToolButton::clicked, this, &SettingsPanel::SButtonQDClick);

    LabelQt = new QLabel(this);
    LabelQt->setObjectName(QStringLiteral("LabelQt"));
    LabelQt->setAlignment(Qt::AlignCenter);
    LabelQt->setFont(ui::PixelFont(ui::kKaiFamily, 27, true));
    LabelQt->setAutoFillBackground(true);
    ui::SetPaperColour(LabelQt, QPalette::Window);
    ui::SetTextColour(LabelQt, QPalette::WindowText, Qt::blue);
    ui::Place(LabelQt, 2, 88, 142, 29);
}

void SettingsPanel::createList() {
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("量別"));
    ListBox1->setFont(ui::PixelFont(ui::kKaiFamily, 17));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setFocusPolicy(Qt::StrongFocus);
    ui::Place(ListBox1, 0, 120, 145, 313);
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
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
    ui::Place(Panel3, 160, 42, 172, 41);
    Panel3->hide();
    SButtonAd = pictureButton(Panel3, "SButtonAd", QStringLiteral(":/settings_unit_add.svg"),
                              QStringLiteral("加入一個單位"), kR1, 8, 4, 36, 33);
    SButtonDl = pictureButton(Panel3, "SButtonDl", QStringLiteral(":/settings_unit_remove.svg"),
                              QStringLiteral("移除一個單位"), kR4, 48, 4, 36, 33);
    SButtonIs = pictureButton(Panel3, "SButtonIs", QStringLiteral(":/settings_unit_insert.svg"),
                              QStringLiteral("插入一個單位"), kR2, 88, 4, 36, 33);
    SButtonCh = pictureButton(Panel3, "SButtonCh", QStringLiteral(":/settings_unit_change.svg"),
                              QStringLiteral("修正單位設定"), kR3, 128, 4, 36, 33);
    connect(SButtonAd, &QToolButton::clicked, this, &SettingsPanel::SButtonAdClick);
    connect(SButtonDl, &QToolButton::clicked, this, &SettingsPanel::SButtonDlClick);
    connect(SButtonIs, &QToolButton::clicked, this, &SettingsPanel::SButtonIsClick);
    connect(SButtonCh, &QToolButton::clicked, this, &SettingsPanel::SButtonChClick);
}

void SettingsPanel::createGrid() {
    StringGrid1 = new ui::UnitGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setAccessibleName(QStringLiteral("單位"));
    StringGrid1->setFont(ui::PixelFont(ui::kTimesFamily, 17));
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
    StringGrid1->verticalHeader()->setDefaultSectionSize(ui::Scaled(24));

    // The header is the grid's fixed row 0: never current, never selected, never sorted.
    QHeaderView* header = StringGrid1->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(1);
    header->setFixedHeight(ui::Scaled(24));
    header->setFont(StringGrid1->font());
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->setColumnWidth(0, ui::Scaled(130));

    ui::Place(StringGrid1, 152, 85, 504, 348);
    // The five columns at their widths (530) are wider than the grid (504), so it would need a
    // horizontal scroll bar. Column 0 keeps its 130 for the unit names and 極大值 its 100 for
    // "9.99999E99", which nearly every unit holds; ratio, offset and minimum share what is left beside
    // the vertical scroll bar, the last column taking the odd pixels.
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header->setStretchLastSection(true);
    StringGrid1->setColumnWidth(3, ui::Scaled(100));
    const int beside = StringGrid1->width() - 2 * StringGrid1->frameWidth() - ui::Scaled(130) -
                       ui::Scaled(100) -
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

// ---- Views ---------------------------------------------------------------------------------------

void SettingsPanel::showList(const tavrin::ListEdit& edit) {
    m_quantities = edit.quantities;
    {
        const QSignalBlocker blocker(ListBox1);
        ListBox1->clear();
        for (const auto& quantity : m_quantities) {
            auto* item = new QListWidgetItem(FromBig5(quantity), ListBox1);
            item->setSizeHint(QSize(ListBox1->viewport()->width(), ui::Scaled(17)));
        }
        if (haveQuantity())
            ListBox1->setCurrentRow(static_cast<int>(edit.selected));
    }
    m_current = haveQuantity() ? m_quantities.at(edit.selected) : std::string();
    LabelQt->setText(FromBig5(m_current));
    loadGrid(0);
}

void SettingsPanel::loadGrid(std::size_t row) {
    const tavrin::LineRun run =
        haveQuantity() ? tavrin::FirstRun(m_form.Memo1, m_current) : tavrin::LineRun{};
    const QSignalBlocker blocker(StringGrid1);
    StringGrid1->ShowRun(m_form.Memo1, run, row);
}

std::optional<std::size_t> SettingsPanel::currentRow() const {
    const int row = StringGrid1->currentRow();
    if (row < 0 || row >= StringGrid1->rowCount())
        return std::nullopt;
    return static_cast<std::size_t>(row);
}

// ---- Entering and leaving ------------------------------------------------------------------------

void SettingsPanel::Enter() {
    showList(tavrin::ListEdit{tavrin::TableRefusal::None, tavrin::NameRefusal::None,
                              tavrin::MemoToList(m_form.Memo1), 0});
    // A copy of the lines gives the same text without holding that text as well.
    m_form.Memo3 = m_form.Memo1;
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

void SettingsPanel::SButtonSureClick() {
    guarded([this] {
        if (m_form.Memo1.Text() == m_form.Memo3.Text()) {
            m_form.LeaveSettings(false);
            return;
        }
        if (m_form.TableLoadFailed && tavrin::UnitFileExists()) {
            ui::ShowErrorBox(this, messages::kUnreadTableKept);
            return;
        }
        try {
            tavrin::MemoToFile(m_form.Memo1);
        } catch (const tavrin::IoError& error) {
            // Settings mode stays with the edits, so OK can be pressed again or cancel used.
            ui::ShowErrorBox(this, error);
            return;
        }
        m_form.LeaveSettings(true);
    });
}

void SettingsPanel::SButtonAbrtClick() {
    guarded([this] {
        m_form.Memo1.SetText(m_form.Memo3.Text());
        m_form.LeaveSettings(false);
    });
}

void SettingsPanel::SButtonDefClick() {
    guarded([this] {
        if (m_form.Memo1.Text() == m_form.Memo2.Text())
            return;
        if (!ui::AskConfirmation(this, kLoadDefaults))
            return;
        showList(tavrin::LoadDefaults(m_form.Memo1, m_form.Memo2));
    });
}

// ---- Focus, clicks and keys ----------------------------------------------------------------------

void SettingsPanel::ListBox1Click() {
    const int row = ListBox1->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_quantities.size())
        return;
    guarded([this, row] {
        m_current = m_quantities[static_cast<std::size_t>(row)];
        LabelQt->setText(FromBig5(m_current));
        loadGrid(0);
    });
}

void SettingsPanel::ListBox1Enter() {
    Panel2->show();
}
void SettingsPanel::ListBox1Exit() {
    Panel2->hide();
}
void SettingsPanel::ListBox1DblClick() {
    SButtonQCClick();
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
    SButtonChClick();
}

bool SettingsPanel::StringGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    return operationKey(key, modifiers,
                        {&SettingsPanel::SButtonAdClick, &SettingsPanel::SButtonChClick,
                         &SettingsPanel::SButtonIsClick, &SettingsPanel::SButtonDlClick});
}

bool SettingsPanel::ListBox1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    return operationKey(key, modifiers,
                        {&SettingsPanel::SButtonQAClick, &SettingsPanel::SButtonQCClick,
                         &SettingsPanel::SButtonQIClick, &SettingsPanel::SButtonQDClick});
}

bool SettingsPanel::operationKey(int key, Qt::KeyboardModifiers modifiers, const KeyOperations& operations) {
    void (SettingsPanel::*operation)() = nullptr;
    if (IsEnter(key))
        operation = ExactlyCtrl(modifiers) ? operations.add : operations.change;
    else if (key == Qt::Key_Insert)
        operation = operations.insert;
    else if (key == Qt::Key_Delete)
        operation = operations.remove;
    if (!operation)
        return false;
    (this->*operation)();
    return true;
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
            const auto* key = static_cast<QKeyEvent*>(event);
            return list ? ListBox1KeyDown(key->key(), key->modifiers())
                        : StringGrid1KeyDown(key->key(), key->modifiers());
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

// ---- Asking the user -----------------------------------------------------------------------------

std::optional<tavrin::UnitRow> SettingsPanel::askUnit(const QString& title, const QString& prompt,
                                                      const tavrin::UnitRow& start) {
    if (!m_form.Form3)
        return std::nullopt;
    std::array<QString, 5> shown;
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = FromBig5(start[i]);
    std::array<QString, 5> texts = shown;
    for (;;) {
        if (!m_form.Form3->UnitDataQuery(title, prompt, texts[0], texts[1], texts[2], texts[3], texts[4]))
            return std::nullopt;
        tavrin::UnitRow row;
        bool usable = true;
        for (std::size_t i = 0; i < texts.size() && usable; ++i) {
            // An untouched text keeps its bytes, also those that are not valid Big5.
            if (texts[i] == shown[i]) {
                row[i] = start[i];
            } else if (auto bytes = ToBig5(texts[i])) {
                row[i] = std::move(*bytes);
            } else {
                ui::ShowMessage(this,
                                messages::NotBig5(i == 0 ? messages::kUnitName : QStringLiteral("單位設定"),
                                                  FirstNonBig5(texts[i])));
                usable = false;
            }
        }
        if (usable && tavrin::CheckUnitValues(row) != tavrin::NameRefusal::None) {
            ui::ShowMessage(this, messages::kUnitBadText);
            usable = false;
        }
        if (usable)
            return row;
    }
}

std::optional<std::string> SettingsPanel::askQuantityName(const QString& title, const QString& prompt,
                                                          const QString& initial,
                                                          std::optional<std::string_view> renaming) {
    QString text = initial;
    for (;;) {
        const std::optional<QString> answer = ui::AskText(this, title, prompt, text);
        if (!answer)
            return std::nullopt;
        text = *answer;
        std::optional<std::string> name = ToBig5(text);
        if (!name) {
            ui::ShowMessage(this, messages::NotBig5(messages::kQuantityName, FirstNonBig5(text)));
            continue;
        }
        switch (tavrin::CheckQuantityName(m_form.Memo1, *name, renaming)) {
        case tavrin::NameRefusal::None:
            return name;
        case tavrin::NameRefusal::Empty:
            ui::ShowMessage(this, messages::kNameEmpty);
            break;
        case tavrin::NameRefusal::Comma:
            ui::ShowMessage(this, messages::CommaRefused(messages::kQuantityName));
            break;
        case tavrin::NameRefusal::Control:
            ui::ShowMessage(this, messages::ControlRefused(messages::kQuantityName));
            break;
        case tavrin::NameRefusal::InUse:
            ui::ShowMessage(this, messages::NameInUse(text));
            break;
        }
    }
}

bool SettingsPanel::refused(tavrin::TableRefusal refusal, bool inserting) {
    switch (refusal) {
    case tavrin::TableRefusal::None:
        return false;
    case tavrin::TableRefusal::UnitsFull:
        ui::ShowMessage(this, inserting ? kInsertFull : kAddFull);
        return true;
    case tavrin::TableRefusal::LastUnit:
        ui::ShowMessage(this, kLastUnit);
        return true;
    case tavrin::TableRefusal::LastQuantity:
        ui::ShowMessage(this, kLastQuantity);
        return true;
    case tavrin::TableRefusal::RowLineMissing:
        ui::ShowMessage(this, messages::kRowLineMissing);
        return true;
    case tavrin::TableRefusal::BadText:
        ui::ShowMessage(this, messages::kUnitBadText);
        return true;
    }
    return true;
}

// ---- Unit operations -----------------------------------------------------------------------------

void SettingsPanel::SButtonAdClick() {
    if (!haveQuantity())
        return;
    guarded([this] {
        const QString title = QStringLiteral("<<") + FromBig5(m_current) + QStringLiteral(">> 增加一單位");
        for (;;) {
            if (refused(tavrin::CheckAddUnit(m_form.Memo1, m_current)))
                return;
            const auto values = askUnit(title, kUnitPrompt, tavrin::NewUnitValues());
            if (!values)
                return;
            const tavrin::UnitEdit edit = tavrin::AddUnit(m_form.Memo1, m_current, *values);
            if (refused(edit.refusal))
                return;
            loadGrid(edit.row);
            if (edit.full())
                return;
        }
    });
}

void SettingsPanel::SButtonIsClick() {
    const auto row = currentRow();
    if (!haveQuantity() || !row)
        return;
    guarded([this, row] {
        const tavrin::UnitRow at = StringGrid1->Row(*row);
        if (refused(tavrin::CheckInsertUnit(m_form.Memo1, m_current, at), true))
            return;
        const QString title = QStringLiteral("<<") + FromBig5(m_current) + QStringLiteral(">> 插入一單位");
        const auto values = askUnit(title, kUnitPrompt, tavrin::NewUnitValues());
        if (!values)
            return;
        const tavrin::UnitEdit edit = tavrin::InsertUnit(m_form.Memo1, m_current, at, *values);
        if (refused(edit.refusal, true))
            return;
        // The table inserts before the first line equal to the row; with two equal rows that is
        // not this one, and the grid still shows the new unit where the user asked for it.
        const QSignalBlocker blocker(StringGrid1);
        StringGrid1->InsertedAt(*row, edit.row);
    });
}

void SettingsPanel::SButtonChClick() {
    const auto row = currentRow();
    if (!haveQuantity() || !row)
        return;
    guarded([this, row] {
        const tavrin::UnitRow at = StringGrid1->Row(*row);
        if (refused(tavrin::CheckChangeUnit(m_form.Memo1, m_current, at)))
            return;
        const QString title = QStringLiteral("<<") + FromBig5(m_current) + QStringLiteral("：") +
                              FromBig5(at[0]) + QStringLiteral(">> 設定修正");
        const auto values = askUnit(title, QStringLiteral("請更正各項設定"), at);
        if (!values)
            return;
        const tavrin::UnitEdit edit = tavrin::ChangeUnit(m_form.Memo1, m_current, at, *values);
        if (refused(edit.refusal))
            return;
        // As for inserting: the table changes the first equal line, the grid the current row.
        const QSignalBlocker blocker(StringGrid1);
        StringGrid1->ChangedAt(*row, edit.row);
    });
}

void SettingsPanel::SButtonDlClick() {
    const auto row = currentRow();
    if (!haveQuantity() || !row)
        return;
    guarded([this, row] {
        const tavrin::UnitRow at = StringGrid1->Row(*row);
        if (refused(tavrin::CheckRemoveUnit(m_form.Memo1, m_current, at)))
            return;
        const QString question = QStringLiteral("確定要刪除<<") + FromBig5(m_current) + QStringLiteral("：") +
                                 FromBig5(at[0]) + QStringLiteral(">> ?");
        if (!ui::AskConfirmation(this, question))
            return;
        const tavrin::UnitEdit edit = tavrin::RemoveUnit(m_form.Memo1, m_current, at, *row);
        if (refused(edit.refusal))
            return;
        loadGrid(edit.row);
    });
}

// ---- Quantity operations -------------------------------------------------------------------------

void SettingsPanel::SButtonQAClick() {
    guarded([this] {
        const auto name = askQuantityName(QStringLiteral("新增量別"), kNamePrompt, QString(), std::nullopt);
        if (!name)
            return;
        const QString title =
            QStringLiteral("新增量別<<") + FromBig5(*name) + QStringLiteral(">> 增加一單位");
        const auto values = askUnit(title, kUnitPrompt, tavrin::NewUnitValues());
        if (!values)
            return;
        const tavrin::ListEdit edit = tavrin::AddQuantity(m_form.Memo1, *name, *values);
        if (edit.name != tavrin::NameRefusal::None || edit.refusal != tavrin::TableRefusal::None)
            return; // checked above; the table is untouched
        showList(edit);
        FocusGrid();
    });
}

void SettingsPanel::SButtonQIClick() {
    guarded([this] {
        const auto name = askQuantityName(QStringLiteral("插入新量別"), kNamePrompt, QString(), std::nullopt);
        if (!name)
            return;
        const QString title =
            QStringLiteral("新增量別<<") + FromBig5(*name) + QStringLiteral(">> 增加一單位");
        const auto values = askUnit(title, kUnitPrompt, tavrin::NewUnitValues());
        if (!values)
            return;
        std::optional<std::string_view> before;
        const int selected = ListBox1->currentRow();
        if (selected >= 0 && static_cast<std::size_t>(selected) < m_quantities.size())
            before = m_quantities[static_cast<std::size_t>(selected)];
        const tavrin::ListEdit edit = tavrin::InsertQuantity(m_form.Memo1, *name, before, *values);
        if (edit.name != tavrin::NameRefusal::None || edit.refusal != tavrin::TableRefusal::None)
            return;
        showList(edit);
        FocusGrid();
    });
}

void SettingsPanel::SButtonQCClick() {
    const int selected = ListBox1->currentRow();
    if (selected < 0 || static_cast<std::size_t>(selected) >= m_quantities.size())
        return;
    guarded([this, selected] {
        const std::string old = m_quantities[static_cast<std::size_t>(selected)];
        const QString oldText = FromBig5(old);
        const auto name = askQuantityName(
            QStringLiteral("量別名稱修正"),
            QStringLiteral("原量別名稱為: ") + oldText + QStringLiteral("，  修正為："), oldText, old);
        if (!name)
            return;
        const tavrin::ListEdit edit =
            tavrin::RenameQuantity(m_form.Memo1, old, *name, static_cast<std::size_t>(selected));
        if (edit.name != tavrin::NameRefusal::None)
            return;
        const auto row = currentRow();
        showList(edit);
        // The rows are the same units under their new name; keep the one the user was on.
        if (row)
            loadGrid(*row);
        ListBox1->setFocus(Qt::OtherFocusReason);
    });
}

void SettingsPanel::SButtonQDClick() {
    if (!haveQuantity())
        return;
    guarded([this] {
        if (refused(tavrin::CheckRemoveQuantity(m_form.Memo1, m_current)))
            return;
        const QString question =
            QStringLiteral("確定要刪除<<") + FromBig5(m_current) + QStringLiteral(">> 整個量別？");
        if (!ui::AskConfirmation(this, question))
            return;
        const tavrin::ListEdit edit = tavrin::RemoveQuantity(m_form.Memo1, m_current);
        if (refused(edit.refusal))
            return;
        showList(edit);
        FocusGrid();
    });
}
