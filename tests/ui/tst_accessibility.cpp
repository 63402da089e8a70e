#include "TestSupport.h"
#include "ui/Accessibility.h"
#include "ui/ConversionPage.h"
#include "ui/Dialogs.h"
#include "ui/EntryField.h"
#include "ui/HelpForm.h"
#include "ui/PageControl.h"
#include "ui/TranUnit.h"
#include "ui/UnitData.h"
#include "ui/UnitGrid.h"

#include "rules/Messages.h"
#include "ui/Looks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#ifdef TAVRIN_SWITCH_ACCESSIBILITY
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#endif

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using tavrin::test::BeepRecorder;
using tavrin::test::DialogRecorder;
using tavrin::test::TempFolder;
using tavrin::ui::EntryField;
using tavrin::ui::TForm1;
using tavrin::ui::TForm3;

namespace {

constexpr QAccessible::TextBoundaryType kBoundaries[] = {
    QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
    QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};

const QStringList kTexts = {QStringLiteral("1234"),
                            QStringLiteral("-1.5E10"),
                            QStringLiteral(" "),
                            QStringLiteral("  1 2  "),
                            QStringLiteral("公尺(m) 長度"),
                            QStringLiteral("a\U00020000b"),
                            QString()};

QAccessibleTextInterface* TextOf(QWidget* field) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    return iface ? iface->textInterface() : nullptr;
}

struct Answer {
    QString text;
    int start = -2;
    int end = -2;
};

enum class Side { Before, At, After };

Answer Ask(QAccessibleTextInterface* text, Side side, int offset, QAccessible::TextBoundaryType boundary) {
    Answer a;
    switch (side) {
    case Side::Before:
        a.text = text->textBeforeOffset(offset, boundary, &a.start, &a.end);
        break;
    case Side::At:
        a.text = text->textAtOffset(offset, boundary, &a.start, &a.end);
        break;
    case Side::After:
        a.text = text->textAfterOffset(offset, boundary, &a.start, &a.end);
        break;
    }
    return a;
}

// Whether [start, end) of `text` is one whole piece of `boundary`: a character, a longest run of
// blank or of non-blank characters, the whole line.
bool IsPiece(const QString& text, int start, int end, QAccessible::TextBoundaryType boundary) {
    const int length = static_cast<int>(text.size());
    if (start < 0 || end > length || start >= end)
        return false;
    switch (boundary) {
    case QAccessible::CharBoundary:
        return end - start == 1 || (end - start == 2 && text.at(start).isHighSurrogate());
    case QAccessible::WordBoundary: {
        const bool blank = text.at(start).isSpace();
        for (int i = start; i < end; ++i)
            if (text.at(i).isSpace() != blank)
                return false;
        return (start == 0 || text.at(start - 1).isSpace() != blank) &&
               (end == length || text.at(end).isSpace() != blank);
    }
    default:
        return start == 0 && end == length;
    }
}

// Every question a screen reader can ask of a field's text, at every offset (the end and one past
// either side included), answered with pieces that fit together. A field whose answers loop never
// returns: the test's function timeout ends the run.
void CheckEveryQuestion(QWidget* field, void (*setText)(QWidget*, const QString&)) {
    QAccessibleTextInterface* text = TextOf(field);
    QVERIFY(text);
    for (const QString& value : kTexts) {
        setText(field, value);
        const int length = static_cast<int>(value.size());
        QCOMPARE(text->characterCount(), length);
        QCOMPARE(text->text(0, length), value);
        for (QAccessible::TextBoundaryType boundary : kBoundaries) {
            for (int offset = 0; offset <= length; ++offset) {
                const QString where =
                    QStringLiteral("%1 at %2, boundary %3").arg(value).arg(offset).arg(boundary);
                const Answer at = Ask(text, Side::At, offset, boundary);
                const Answer before = Ask(text, Side::Before, offset, boundary);
                const Answer after = Ask(text, Side::After, offset, boundary);
                for (const Answer& a : {at, before, after})
                    QVERIFY2(a.start >= 0 && a.start <= a.end && a.end <= length &&
                                 a.text == value.mid(a.start, a.end - a.start),
                             qPrintable(where));
                if (offset == length && (boundary == QAccessible::CharBoundary || length == 0)) {
                    // No character after the last one.
                    QVERIFY2(at.start == length && at.end == length, qPrintable(where));
                } else {
                    // The piece the offset is in, or the one the end closes.
                    QVERIFY2(IsPiece(value, at.start, at.end, boundary), qPrintable(where));
                    QVERIFY2(at.start <= offset && (offset < at.end || offset == length), qPrintable(where));
                }
                // The neighbours touch it, or are empty at the text's ends.
                QVERIFY2(before.start == before.end
                             ? at.start == 0
                             : before.end == at.start && IsPiece(value, before.start, before.end, boundary),
                         qPrintable(where));
                QVERIFY2(after.start == after.end
                             ? at.end == length && after.start == length
                             : after.start == at.end && IsPiece(value, after.start, after.end, boundary),
                         qPrintable(where));
            }
            // Offsets outside the text have nothing to read.
            for (int offset : {-1, length + 1}) {
                const QString where =
                    QStringLiteral("%1 at %2, boundary %3").arg(value).arg(offset).arg(boundary);
                for (Side side : {Side::Before, Side::At, Side::After})
                    QVERIFY2(Ask(text, side, offset, boundary).text.isEmpty(), qPrintable(where));
            }
        }
    }
}

void SetLineText(QWidget* field, const QString& text) {
    static_cast<QLineEdit*>(field)->setText(text);
}

struct MainWindow {
    MainWindow() : form(boxes, dir.unitFile()) {
        form.show();
        if (!QTest::qWaitForWindowActive(&form))
            qFatal("the main window did not become active");
    }
    EntryField* edit(int n) const { return form.findChild<EntryField*>(QStringLiteral("Edit%1").arg(n)); }
    template <typename T> T* control(const char* name) const {
        return form.findChild<T*>(QLatin1String(name));
    }

    TempFolder dir;
    DialogRecorder boxes;
    TForm1 form;
};

// What screen readers are told while it lives: each event with what its control was then.
class EventRecorder final {
public:
    struct Event {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
        QObject* object;
    };

    EventRecorder() {
        s_recorder = this;
        QAccessible::installUpdateHandler(&EventRecorder::record);
        SwitchOn(true);
    }
    ~EventRecorder() {
        SwitchOn(false);
        QAccessible::installUpdateHandler(nullptr);
        s_recorder = nullptr;
    }

    // As a screen reader's arrival does; false where this build cannot.
    static bool SwitchOn(bool on) {
#ifdef TAVRIN_SWITCH_ACCESSIBILITY
        if (QPlatformAccessibility* platform =
                QGuiApplicationPrivate::platformIntegration()->accessibility()) {
            platform->setActive(on);
            return QAccessible::isActive() == on;
        }
#endif
        return false;
    }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    std::vector<Event> of(QAccessible::Event type) const {
        std::vector<Event> found;
        for (const Event& e : m_events)
            if (e.type == type)
                found.push_back(e);
        return found;
    }
    // The events of `object` in the order they were told.
    std::vector<QAccessible::Event> typesOf(const QObject* object) const {
        std::vector<QAccessible::Event> found;
        for (const Event& e : m_events)
            if (e.object == object)
                found.push_back(e.type);
        return found;
    }
    void clear() {
        m_events.clear();
    }

private:
    static void record(QAccessibleEvent* event) {
        QAccessibleInterface* iface = event->accessibleInterface();
        if (s_recorder && iface)
            s_recorder->m_events.push_back(
                {event->type(), iface->role(), iface->text(QAccessible::Name), event->object()});
    }

    static inline EventRecorder* s_recorder = nullptr;
    std::vector<Event> m_events;
};

QAccessibleInterface* Iface(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class TestAccessibility final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A screen reader reading word by word asks for the word at the end of the text; the toolkit's
    // own answer to that never returns.
    void everyTextQuestionIsAnswered() {
        MainWindow main;
        CheckEveryQuestion(main.edit(1), SetLineText);
        CheckEveryQuestion(main.edit(20), SetLineText);

        DialogRecorder boxes;
        TForm3 editor(boxes);
        CheckEveryQuestion(editor.FEdit(1), SetLineText);
        CheckEveryQuestion(editor.FEdit(5), SetLineText);

        // The text query box's plain line field too.
        QLineEdit plain;
        CheckEveryQuestion(&plain, SetLineText);
    }

    void wordsAndLinesAreWhatIsRead() {
        EntryField field;
        QAccessibleTextInterface* text = TextOf(&field);
        QVERIFY(text);
        const struct {
            QString value;
            int offset;
            QAccessible::TextBoundaryType boundary;
            QString word;
        } cases[] = {
            {QStringLiteral("1234"), 4, QAccessible::WordBoundary, QStringLiteral("1234")},
            {QStringLiteral("1234"), 0, QAccessible::WordBoundary, QStringLiteral("1234")},
            {QStringLiteral("1234"), 4, QAccessible::CharBoundary, QString()},
            {QStringLiteral("1234"), 3, QAccessible::CharBoundary, QStringLiteral("4")},
            {QStringLiteral("-1.5E10"), 7, QAccessible::WordBoundary, QStringLiteral("-1.5E10")},
            {QStringLiteral("-1.5E10"), 3, QAccessible::SentenceBoundary, QStringLiteral("-1.5E10")},
            {QStringLiteral("12 34"), 2, QAccessible::WordBoundary, QStringLiteral(" ")},
            {QStringLiteral("12 34"), 5, QAccessible::WordBoundary, QStringLiteral("34")},
            {QStringLiteral("12 34"), 5, QAccessible::LineBoundary, QStringLiteral("12 34")},
            {QStringLiteral("12 34"), 1, QAccessible::ParagraphBoundary, QStringLiteral("12 34")},
        };
        for (const auto& c : cases) {
            field.setText(c.value);
            int start = 0;
            int end = 0;
            QCOMPARE(text->textAtOffset(c.offset, c.boundary, &start, &end), c.word);
        }
        field.setText(QStringLiteral("12 34"));
        int start = 0;
        int end = 0;
        QCOMPARE(text->textBeforeOffset(5, QAccessible::WordBoundary, &start, &end), QStringLiteral(" "));
        QCOMPARE(text->textAfterOffset(0, QAccessible::WordBoundary, &start, &end), QStringLiteral(" "));
        QCOMPARE(std::make_pair(start, end), std::make_pair(2, 3));
    }

    void initTestCase() { tavrin::ui::RegisterFontSubstitutions(); }

    // A field entered by Tab has its whole value selected; the selection, and the word, sentence and
    // line at the caret, all read the whole value.
    void enteredFieldReadsWhole() {
        MainWindow main;
        for (const char* typed : {"25000", "1e40", "-0.5"}) {
            main.edit(1)->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(main.edit(1), QString::fromLatin1(typed));
            QTest::keyClick(main.form.windowHandle(), Qt::Key_Tab);
            EntryField* field = main.edit(2);
            QCOMPARE(QApplication::focusWidget(), field);
            const QString value = field->text();
            QVERIFY(!value.isEmpty());
            QAccessibleTextInterface* text = TextOf(field);
            QCOMPARE(text->selectionCount(), 1);
            int start = -1;
            int end = -1;
            text->selection(0, &start, &end);
            QCOMPARE(text->text(start, end), value);
            QCOMPARE(text->text(0, -1), value);
            QCOMPARE(Iface(field)->text(QAccessible::Value), value);
            const int caret = text->cursorPosition();
            for (auto boundary :
                 {QAccessible::WordBoundary, QAccessible::SentenceBoundary, QAccessible::LineBoundary})
                QCOMPARE(text->textAtOffset(caret, boundary, &start, &end), value);
            // A screen reader joins the attribute runs at every character to find where to read in
            // which language: they must cover every character, the last one too.
            const int length = static_cast<int>(value.size());
            for (int offset = 0; offset < length; ++offset) {
                text->attributes(offset, &start, &end);
                QVERIFY2(
                    start <= offset && offset < end,
                    qPrintable(
                        QStringLiteral("run at %1 of %2: %3-%4").arg(offset).arg(value).arg(start).arg(end)));
            }
        }
    }

    // Only the field with the keyboard tells its caret and selection; the values the program writes
    // in the others are still told.
    void onlyTheFocusedFieldTellsItsCaret() {
        MainWindow main;
        main.edit(1)->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), main.edit(1));
        for (EntryField* field : {main.edit(1), main.edit(2)}) {
            const bool focused = field == main.edit(1);
            QAccessibleTextCursorEvent caret(field, 1);
            QCOMPARE(tavrin::ui::TellsScreenReaders(&caret), focused);
            QAccessibleTextSelectionEvent selection(field, 0, 1);
            QCOMPARE(tavrin::ui::TellsScreenReaders(&selection), focused);
            QAccessibleTextUpdateEvent update(field, 0, QStringLiteral("1"), QStringLiteral("2"));
            QVERIFY(tavrin::ui::TellsScreenReaders(&update));
            QAccessibleEvent name(field, QAccessible::NameChanged);
            QVERIFY(tavrin::ui::TellsScreenReaders(&name));
        }
    }

    // A field entered by keys is told as focused before its text is told as selected: a screen reader
    // told of the selection first takes the field as focused already and never names it.
    void focusIsToldBeforeTheSelection() {
        MainWindow main;
        main.edit(1)->setFocus(Qt::OtherFocusReason);
        EventRecorder events;
        if (!QAccessible::isActive())
            QSKIP("this build cannot switch the toolkit's accessibility on");
        for (auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            events.clear();
            QTest::keyClick(main.form.windowHandle(), key);
            QWidget* field = QApplication::focusWidget();
            QVERIFY(qobject_cast<EntryField*>(field));
            const std::vector<QAccessible::Event> told = events.typesOf(field);
            const auto focus = std::find(told.begin(), told.end(), QAccessible::Focus);
            const auto selection = std::find(told.begin(), told.end(), QAccessible::TextSelectionChanged);
            QVERIFY(focus != told.end());
            QVERIFY(selection != told.end());
            QVERIFY2(focus < selection, "the selection was told before the focus");
        }
    }

    // The tabs are the page tabs of a named page-tab list; a page change by keys is told as the
    // list, the new page's tab and then the new page's field, with nothing unnamed between.
    void pageTabsAndPageChanges() {
        MainWindow main;
        auto* pages = main.control<tavrin::ui::PageControl>("PageControl1");
        QAccessibleInterface* list = Iface(pages->findChild<QWidget*>(QStringLiteral("TabStrip")));
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QVERIFY(!list->text(QAccessible::Name).isEmpty());
        QStringList captions;
        for (int i = 0; i < pages->count(); ++i)
            captions << pages->page(i)->caption();
        QStringList tabs;
        QStringList selected;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* tab = list->child(i);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QVERIFY(!tab->state().checkable);
            tabs << tab->text(QAccessible::Name);
            if (tab->state().selected)
                selected << tab->text(QAccessible::Name);
        }
        std::sort(tabs.begin(), tabs.end());
        std::sort(captions.begin(), captions.end());
        QCOMPARE(tabs, captions);
        QCOMPARE(selected, QStringList{QStringLiteral("長度")});

        // A page is a group named by its caption, which a screen reader names as the focus enters it.
        QCOMPARE(Iface(pages->currentPage())->role(), QAccessible::Grouping);
        QCOMPARE(Iface(pages->currentPage())->text(QAccessible::Name), QStringLiteral("長度"));

        EventRecorder events;
        if (!QAccessible::isActive())
            QSKIP("this build cannot switch the toolkit's accessibility on");
        main.edit(1)->setFocus(Qt::OtherFocusReason);
        const QAccessible::Id before = QAccessible::uniqueId(Iface(main.edit(1)));
        events.clear();
        QTest::keyClick(main.form.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentPage()->caption(), QStringLiteral("質/重量"));
        // The first field of the new page is the same control as that of the old one: to a screen
        // reader it is another object, so the focus coming back to it is a change that is told.
        QVERIFY(QAccessible::uniqueId(Iface(main.edit(1))) != before);
        QCOMPARE(Iface(main.edit(1)->parentWidget())->text(QAccessible::Name), QStringLiteral("質/重量"));
        QStringList told;
        for (const auto& e : events.of(QAccessible::Focus)) {
            QVERIFY2(!e.name.isEmpty(), "the focus passed through an unnamed control");
            if (told.isEmpty() || told.back() != e.name) // a focus told again is no change
                told << e.name;
        }
        QCOMPARE(told, (QStringList{list->text(QAccessible::Name), QStringLiteral("質/重量"),
                                    main.edit(1)->accessibleName()}));
        QCOMPARE(QApplication::focusWidget(), main.edit(1));
        // Pressing a tab, as a screen reader does, shows its page.
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->text(QAccessible::Name) == QStringLiteral("長度"))
                list->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pages->currentPage()->caption(), QStringLiteral("長度"));
    }

    void toolbarReadsInScreenOrder() {
        MainWindow main;
        QAccessibleInterface* toolbar = Iface(main.control<QWidget>("Panel4"));
        QStringList names;
        int left = -1;
        for (int i = 0; i < toolbar->childCount(); ++i) {
            QAccessibleInterface* button = toolbar->child(i);
            names << button->text(QAccessible::Name);
            QVERIFY2(button->rect().left() > left, qPrintable(names.last()));
            left = button->rect().left();
        }
        QCOMPARE(names, (QStringList{"設定", "小算盤", "關於...", "離開"}));
    }

    // The help text is read out as its window opens; the About panel that covers it hides it.
    void helpTextIsToldAndHiddenUnderAbout() {
        tavrin::ui::TForm4 form;
        // What the window tells while it shows as `caption`.
        struct Told {
            QString description;
            bool textShowing = false;
            bool titleShowing = false;
        };
        const auto showAs = [&form](const QString& caption) {
            Told told;
            form.setWindowTitle(caption);
            QTimer::singleShot(0, &form, [&form, &told] {
                if (QTest::qWaitForWindowExposed(&form)) {
                    told.description = Iface(&form)->text(QAccessible::Description);
                    told.textShowing = !Iface(form.MemoHelp)->state().invisible;
                    told.titleShowing = !Iface(form.Label1)->state().invisible;
                }
                form.Button1Click();
            });
            form.exec();
            return told;
        };
        const Told help = showAs(tavrin::ui::FromUtf8(tavrin::rules::kHelpCaption));
        QVERIFY(!form.MemoHelp->toPlainText().isEmpty());
        QCOMPARE(help.description, form.MemoHelp->toPlainText());
        QVERIFY(help.textShowing);
        QVERIFY(!help.titleShowing);
        const Told about = showAs(tavrin::ui::TForm4::AboutCaption());
        QVERIFY(about.description.isEmpty());
        QVERIFY(!about.textShowing);
        QVERIFY(about.titleShowing);
    }

    // Moving in the quantity list refills the grid; the list keeps the keyboard, and only it says so.
    void onlyTheFocusedControlClaimsTheFocus() {
        MainWindow main;
        QTest::mouseClick(main.control<QAbstractButton>("ButtonSet"), Qt::LeftButton);
        auto* list = main.control<QListWidget>("ListBox1");
        auto* grid = main.control<tavrin::ui::UnitGrid>("StringGrid1");
        QVERIFY(grid->hasFocus());
        QTest::keyClick(main.form.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(list->hasFocus());
        EventRecorder events;
        if (!QAccessible::isActive())
            QSKIP("this build cannot switch the toolkit's accessibility on");
        QTest::keyClick(main.form.windowHandle(), Qt::Key_Down);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(grid->text(0, 0), QStringLiteral("公斤(kg)"));
        for (const auto& e : events.of(QAccessible::Focus))
            QVERIFY2(e.object != grid, qPrintable(e.name));
        const std::vector<EventRecorder::Event> focus = events.of(QAccessible::Focus);
        QVERIFY(!focus.empty());
        QCOMPARE(focus.back().object, list);
    }

    // A refused key beeps, which a screen reader's user may not hear: the field tells it as well,
    // until the next key, while the screen shows only the text put back.
    void refusedKeyIsTold() {
        TempFolder dir;
        tavrin::ui::DialogPort boxes;
        TForm1 form(boxes, dir.unitFile());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* field = form.findChild<EntryField*>(QStringLiteral("Edit1"));
        QCOMPARE(QApplication::focusWidget(), field);
        BeepRecorder beeps;
        EventRecorder events;
        if (!QAccessible::isActive())
            QSKIP("this build cannot switch the toolkit's accessibility on");
        QTest::keyClick(form.windowHandle(), Qt::Key_2);
        QTest::keyClick(form.windowHandle(), Qt::Key_5);
        QVERIFY(events.of(QAccessible::DescriptionChanged).empty());
        QTest::keyClick(form.windowHandle(), Qt::Key_A);
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(field->text(), QStringLiteral("25"));
        QCOMPARE(Iface(field)->text(QAccessible::Description), QStringLiteral("不接受此輸入"));
        QVERIFY(!events.of(QAccessible::DescriptionChanged).empty());
        QCOMPARE(events.of(QAccessible::DescriptionChanged).back().object, field);
        // Not every screen reader speaks a changed description: the refusal is announced as well,
        // by a notification shown to screen readers only.
        const auto shown = events.of(QAccessible::ObjectShow);
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](const auto& e) {
            return e.role == QAccessible::Notification && e.name == QStringLiteral("不接受此輸入") &&
                   !static_cast<QWidget*>(e.object)->isVisible();
        }));
        // Refused again: told again.
        events.clear();
        QTest::keyClick(form.windowHandle(), Qt::Key_B);
        QCOMPARE(beeps.count(), 2);
        QVERIFY(!events.of(QAccessible::DescriptionChanged).empty());
        QCOMPARE(Iface(field)->text(QAccessible::Description), QStringLiteral("不接受此輸入"));
        QTest::keyClick(form.windowHandle(), Qt::Key_0);
        QCOMPARE(field->text(), QStringLiteral("250"));
        QVERIFY(Iface(field)->text(QAccessible::Description).isEmpty());
    }

    // What the unit editor's window asks, and the hint about Esc while a field is typed in.
    void unitEditorPromptAndHintAreTold() {
        DialogRecorder boxes;
        TForm3 editor(boxes);
        QString name, ratio, offset, maximum, minimum;
        QString description, hint;
        QTimer::singleShot(0, &editor, [&] {
            if (QTest::qWaitForWindowActive(&editor)) {
                description = Iface(&editor)->text(QAccessible::Description);
                hint = Iface(QApplication::focusWidget())->text(QAccessible::Description);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        editor.UnitDataQuery(QStringLiteral("新增單位"), QStringLiteral("請輸入各項設定"), name, ratio,
                             offset, maximum, minimum);
        QCOMPARE(description, QStringLiteral("請輸入各項設定"));
        QCOMPARE(hint, QStringLiteral("按'Esc'鍵放棄輸入"));
    }
};

TAVRIN_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
