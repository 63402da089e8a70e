/*
 * Drives the five-field unit entry dialog with simulated keys, clicks, pastes and input-method
 * commits, and checks texts, carets, focus, beeps and messages. Tests of single keys show the form
 * without a modal loop and act on it directly. Tests of its answer call it modally, with the
 * user's actions queued beforehand as a callback that runs inside the loop and has to close the
 * dialog. Values seen in the loop are copied to locals and compared after it ends. Fields are
 * numbered from 1, while the text arrays count from 0.
 */
#include "TestSupport.h"
#include "rules/Ports.h"
#include "ui/Dialogs.h"
#include "ui/EntryField.h"
#include "ui/UnitData.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>

using tavrin::test::BeepRecorder;
using tavrin::test::DialogRecorder;
using tavrin::ui::EntryField;
using tavrin::ui::TForm3;
using Texts = std::array<QString, 5>;
// Lets the array travel in a QVariant, which QTest needs to hold it in a data column and hand it
// back through QFETCH. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Texts)

namespace {

// Asks the application afresh on every call, so the answer follows the focus as keys move it. It
// is null when no widget of this application has the keyboard focus.
QWidget* Focused() {
    return QApplication::focusWidget();
}

// Finds a button by its object name, so the names in the form are part of what these tests rely
// on. An unknown name gives null, which the callers dereference unchecked.
QPushButton* Button(const TForm3& form, const char* name) {
    return form.findChild<QPushButton*>(QLatin1String(name));
}

// Same lookup by object name as Button, for labels.
QLabel* Label(const TForm3& form, const char* name) {
    return form.findChild<QLabel*>(QLatin1String(name));
}

// What field n remembers as its last accepted text.
QString LastText(const TForm3& form, int n) {
    // Uses the same number from 1 as FEdit, and converts the editor's UTF-8 string so that it can
    // be compared with what the widget shows.
    return QString::fromStdString(form.Editor().Field(n).lastText);
}

// Runs UnitDataQuery on `texts` and returns its answer; `act` runs inside the modal loop once the
// dialog is active and must end the showing (the modal guard ends one left open, and fails the test).
bool Query(TForm3& form, Texts& texts, const std::function<void(TForm3&)>& act) {
    // Queued before the blocking call below, so it fires once the modal loop handles events.
    // Capturing by reference works because the form and `act` outlive that call. If the window
    // does not become active, `act` is skipped and the dialog is left to the modal guard.
    QTimer::singleShot(0, &form, [&] {
        if (QTest::qWaitForWindowActive(&form))
            act(form);
    });
    // The five elements are both input and output: after OK they hold the confirmed texts, after a
    // refusal they are expected to be as before.
    return form.UnitDataQuery(QStringLiteral("新增單位"), QStringLiteral("請輸入單位資料"), texts[0],
                              texts[1], texts[2], texts[3], texts[4]);
}

// Shows the dialog without a modal loop, for the key rules.
void ShowAndActivate(TForm3& form, const Texts& texts) {
    // FEdit(1) gets texts[0] and FEdit(5) gets texts[4]. A shorter initialiser leaves empty
    // strings, so `{}` starts all five fields empty.
    for (int n = 1; n <= 5; ++n)
        form.FEdit(n)->setText(texts[static_cast<std::size_t>(n - 1)]);
    form.show();
    // A failing QVERIFY executes a plain return, so this helper has to return void. It leaves only
    // the helper: the failure is recorded, but the calling test runs on.
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// Answers the next message box with a key press (its release goes where the focus is then, as the
// window system sends it) and records its text.
void AnswerNextBox(Qt::Key key, QStringList& texts) {
    // Call this before the action that opens the box, because a modal box holds up the caller
    // until it closes. The timer lives on the heap since it outlasts this function, and `texts`
    // has to live until the box is answered.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, key, &texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Keeps polling while there is no message box or it is not yet active; a key sent too
        // early would not be handled as a user's key to the active window.
        if (!box || !box->isActiveWindow())
            return;
        // Recorded before the key press, which may close the box.
        texts << box->text();
        QTest::keyPress(box, key);
        // Serves one box only. The timer is still in its own timeout signal here, so it is deleted
        // later rather than at once.
        poll->deleteLater();
    });
    poll->start(10);
}

// Leaves a bare caret with no selection, so that the next key inserts at `caret` instead of
// replacing text. The focus comes first because gaining it may change the selection; a reason
// other than Tab avoids the select-all that Tab brings.
void PutCaret(EntryField* field, int caret) {
    field->setFocus(Qt::OtherFocusReason);
    field->setCursorPosition(caret);
    field->deselect();
}

} // namespace

// Each test builds its own form, so no field contents or remembered texts pass from one to the
// next. Slots ending in _data fill the table for the slot of the same name, which then runs once
// per row.
class TestUnitData final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row. Tooltips belong to the whole application,
    // so one left showing could otherwise reach into the next test.
    void cleanup() { QToolTip::hideText(); }

    void layoutAndNames() {
        TForm3 form(m_boxes);
        ShowAndActivate(form, {});
        QCOMPARE(Button(form, "Button1")->text(), QStringLiteral("確  定"));
        QCOMPARE(Button(form, "Button2")->text(), QStringLiteral("放 棄"));
        QCOMPARE(Label(form, "LabelEsc")->text(), QStringLiteral("按'Esc'鍵放棄輸入"));
        QCOMPARE(form.FEdit(1)->accessibleName(), QStringLiteral("單位名稱:"));
        QCOMPARE(form.FEdit(5)->accessibleName(), QStringLiteral("最小值:"));
        // A default button would take Enter pressed in a field and end the dialog, instead of
        // letting Enter move on to the next field.
        QVERIFY(!Button(form, "Button1")->isDefault() && !Button(form, "Button2")->isDefault());
        // Tab order Edit1 .. Edit5, Button1, Button2.
        QCOMPARE(Focused(), form.FEdit(1));
        // Starting from field 1, six Tabs visit four more fields and then the two buttons. Each
        // key goes to whichever widget has the focus at that moment, so a wrong step shows at the
        // first mismatch.
        const QWidget* expected[] = {form.FEdit(2), form.FEdit(3),           form.FEdit(4),
                                     form.FEdit(5), Button(form, "Button1"), Button(form, "Button2")};
        for (const QWidget* next : expected) {
            QTest::keyClick(Focused(), Qt::Key_Tab);
            QCOMPARE(Focused(), next);
        }
    }

    // `start` and `caret` set up the field, `typed` is sent key by key, and the last three columns
    // are the state expected afterwards. A refusal shows as one beep with the start text and caret
    // back in place.
    void keyReleaseRule_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caretAfter");
        QTest::addColumn<int>("beeps");

        // With the caret between 1 and 2, "x" makes "1x2", which is no number, so "12" returns
        // with the caret at 1 and not at the end.
        QTest::newRow("letter in ratio restores text and caret") << 2 << "12" << 1 << "x"
                                                                 << "12" << 1 << 1;
        QTest::newRow("digit in ratio") << 2 << "12" << 1 << "5"
                                        << "152" << 2 << 0;
        // A minus alone is refused, so in an empty field the sign cannot be typed first. The next
        // row shows the way that works: put it in front of digits already there, "5" to "-5".
        QTest::newRow("lone minus refused") << 3 << "" << 0 << "-"
                                            << "" << 0 << 1;
        QTest::newRow("minus before digits") << 5 << "5" << 0 << "-"
                                             << "-5" << 1 << 0;
        // A point without digits is accepted, unlike a minus, so that ".5" can be typed from the
        // left.
        QTest::newRow("lone point reads") << 4 << "" << 0 << "."
                                          << "." << 1 << 0;
        QTest::newRow("second point refused") << 4 << "1.5" << 3 << "."
                                              << "1.5" << 3 << 1;
        // After the first key the field holds "1e", which is not a complete number yet. No beep is
        // expected, so that intermediate text has to pass too.
        QTest::newRow("exponent") << 2 << "1" << 1 << "e5"
                                  << "1e5" << 3 << 0;
        QTest::newRow("name takes letters and digits") << 1 << "" << 0 << "ab1-."
                                                       << "ab1-." << 5 << 0;
        // A third blank makes a text of blanks only. It is cleared without a beep, so this counts
        // as accepted and not as a refusal.
        QTest::newRow("name of blanks empties") << 1 << "  " << 2 << " "
                                                << "" << 0 << 0;
        QTest::newRow("number of blanks empties") << 2 << " " << 1 << " "
                                                  << "" << 0 << 0;
        QTest::newRow("comma refused in name") << 1 << "ab" << 2 << ","
                                               << "ab" << 2 << 1;
    }

    void keyReleaseRule() {
        QFETCH(int, field);
        QFETCH(QString, start);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, caretAfter);
        QFETCH(int, beeps);

        BeepRecorder beep;
        TForm3 form(m_boxes);
        Texts texts;
        // Only the field under test gets a start text; the other four stay empty.
        texts[static_cast<std::size_t>(field - 1)] = start;
        ShowAndActivate(form, texts);
        EntryField* edit = form.FEdit(field);
        PutCaret(edit, caret);
        // Sends a press and a release for each character, so the rule runs once per character and
        // not once for the whole string.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->cursorPosition(), caretAfter);
        QCOMPARE(edit->hasSelectedText(), false);
        QCOMPARE(beep.count(), beeps);
        if (beeps == 0)
            QCOMPARE(LastText(form, field), text); // the text every later refusal falls back to
    }

    // Under a decimal comma the number fields keep showing what the table holds, with ".": the comma
    // (the keypad's decimal key there) is taken as the point, in place, the caret where it was.
    void aDecimalCommaTypedInANumberFieldBecomesThePoint() {
        BeepRecorder beep;
        // Declared before the form, so it is in force while the form is built and is destroyed
        // after it.
        const tavrin::test::DecimalSymbolOverride symbol(',');
        TForm3 form(m_boxes);
        ShowAndActivate(form, {QStringLiteral("m"), QStringLiteral("1"), QStringLiteral("0"),
                               QStringLiteral("9.99999E99"), QStringLiteral("0")});
        PutCaret(form.FEdit(2), 1);
        // "1" with the caret at 1 becomes "1." on the comma and "1.5" on the 5, leaving the caret
        // at 3. No beep may sound on the way.
        QTest::keyClicks(form.FEdit(2), QStringLiteral(",5"));
        QCOMPARE(form.FEdit(2)->text(), QStringLiteral("1.5"));
        QCOMPARE(form.FEdit(2)->cursorPosition(), 3);
        QCOMPARE(LastText(form, 2), QStringLiteral("1.5"));
        QCOMPARE(beep.count(), 0);
    }

    void refusedKeyOverSelectionPutsCaretAtItsStart() {
        // Tab selects all with the caret at the end; the remembered caret is the selection's start.
        BeepRecorder beep;
        TForm3 form(m_boxes);
        ShowAndActivate(form, {QStringLiteral("m"), QStringLiteral("1000"), QStringLiteral("0"),
                               QStringLiteral("9"), QStringLiteral("0")});
        EntryField* edit = form.FEdit(2);
        // The Tab reason makes the line edit select its whole text. "x" then replaces all of
        // "1000", and the refusal has to bring back all four digits.
        edit->setFocus(Qt::TabFocusReason);
        QVERIFY(edit->hasSelectedText());
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCOMPARE(edit->text(), QStringLiteral("1000"));
        // 0 is where the selection started; 4, the end of the text, is where the caret stood
        // before the key.
        QCOMPARE(edit->cursorPosition(), 0);
        QCOMPARE(beep.count(), 1);
    }

    void deletingEverythingEmptiesTheField() {
        TForm3 form(m_boxes);
        ShowAndActivate(form, {QStringLiteral("m"), QStringLiteral("12")});
        PutCaret(form.FEdit(2), 2);
        // Two Backspaces take "12" to "1" and then to nothing. An empty field is accepted here,
        // and the remembered text follows it, so a later refusal does not bring the digits back.
        QTest::keyClick(form.FEdit(2), Qt::Key_Backspace);
        QTest::keyClick(form.FEdit(2), Qt::Key_Backspace);
        QCOMPARE(form.FEdit(2)->text(), QString());
        QCOMPARE(LastText(form, 2), QString());
        QCOMPARE(form.Editor().Field(2).caret, 0);
    }

    void commaInNameTellsHow() {
        BeepRecorder beep;
        TForm3 form(m_boxes);
        ShowAndActivate(form, {});
        QTest::keyClicks(form.FEdit(1), QStringLiteral("a,"));
        QCOMPARE(form.FEdit(1)->text(), QStringLiteral("a"));
        QCOMPARE(beep.count(), 1);
        // Looked up by object name and used again after the tip has gone, so the form has to hide
        // this label and not delete it.
        const auto* tip = form.findChild<QLabel*>(QStringLiteral("NameTip"));
        QVERIFY(tip && tip->isVisible());
        QVERIFY2(tip->text().contains(QStringLiteral("全形逗號")), qPrintable(tip->text()));
        // It covers no control, and clicks go through it: the first click on 比率項 is not lost.
        const QRect covered(tip->mapToGlobal(QPoint(0, 0)), tip->size());
        // Both rectangles are in global coordinates, since the tip may be a window of its own.
        // Widgets that take no focus, such as plain labels, may be covered.
        for (const QWidget* control : form.findChildren<QWidget*>()) {
            if (control == tip || !control->isVisible() || control->focusPolicy() == Qt::NoFocus)
                continue;
            const QRect at(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(!covered.intersects(at), qPrintable(control->objectName()));
        }
        QVERIFY(tip->windowFlags().testFlag(Qt::WindowTransparentForInput));
        // The next key in the field takes it away.
        QTest::keyClicks(form.FEdit(1), QStringLiteral("b"));
        QVERIFY(!tip->isVisible());
        QCOMPARE(form.FEdit(1)->text(), QStringLiteral("ab"));
    }

    void enterMovesOnAndPressesOk() {
        TForm3 form(m_boxes);
        Texts texts{QStringLiteral("m"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("9"),
                    QStringLiteral("0")};
        QList<QWidget*> visited;
        const bool ok = Query(form, texts, [&](TForm3& f) {
            // Notes the focus before each Return, so `visited` holds the five fields in order. All
            // five need a text, because Enter in an empty field stays where it is.
            for (int i = 0; i < 5; ++i) {
                visited << Focused();
                QTest::keyClick(Focused(), Qt::Key_Return);
            }
            visited << Focused();
            QTest::keyClick(Focused(), Qt::Key_Return); // on Button1: presses it
            // If OK did not close the dialog, this ends the loop at once, and the test fails on
            // `ok` instead of waiting for the modal guard.
            if (f.isVisible())
                f.done(QDialog::Rejected);
        });
        const QList<QWidget*> expected{form.FEdit(1), form.FEdit(2), form.FEdit(3),
                                       form.FEdit(4), form.FEdit(5), Button(form, "Button1")};
        // Compared only after the loop has ended: a failing QCOMPARE inside the callback would
        // return from it and leave the dialog open.
        QCOMPARE(visited, expected);
        QVERIFY(ok);
        QCOMPARE(form.LabelMsgHint(), QStringLiteral("OK"));
    }

    void enterInEmptyFieldDoesNothing() {
        TForm3 form(m_boxes);
        // Field 1 is the empty one; field 2 is filled, so staying in field 1 is due to its own
        // text.
        ShowAndActivate(form, {QString(), QStringLiteral("1")});
        QTest::keyClick(form.FEdit(1), Qt::Key_Return);
        QCOMPARE(Focused(), form.FEdit(1));
        QVERIFY(form.isVisible());
    }

    void escAndStrayReleases() {
        TForm3 form(m_boxes);
        ShowAndActivate(form, {QStringLiteral("m"), QStringLiteral("1")});
        // A release whose press went to another window (closing a message box) is not acted on.
        QTest::keyRelease(form.FEdit(1), Qt::Key_Escape);
        QTest::keyRelease(form.FEdit(1), Qt::Key_Return);
        QVERIFY(form.isVisible());
        QCOMPARE(Focused(), form.FEdit(1));
        // Esc on a push button does nothing; neither does Enter reach a default button from a field.
        Button(form, "Button2")->setFocus(Qt::TabFocusReason);
        // A whole click, press and release, so it is the button and not a missing press that makes
        // Esc do nothing. The same click in field 2 below closes the dialog with "No".
        QTest::keyClick(Button(form, "Button2"), Qt::Key_Escape);
        QVERIFY(form.isVisible());
        form.FEdit(2)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.FEdit(2), Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.LabelMsgHint(), QStringLiteral("No"));
    }

    void labelEscShowsWhileAFieldHasTheFocus() {
        TForm3 form(m_boxes);
        ShowAndActivate(form, {});
        QVERIFY(Label(form, "LabelEsc")->isVisible());
        Button(form, "Button1")->setFocus(Qt::TabFocusReason);
        QVERIFY(!Label(form, "LabelEsc")->isVisible());
        // Shift+Tab from Button1 goes back to field 5, so the label has to return by keyboard as
        // well as at the start.
        QTest::keyClick(Button(form, "Button1"), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Focused(), form.FEdit(5));
        QVERIFY(Label(form, "LabelEsc")->isVisible());
    }

    // After a message box the focus comes back to a field only with the dialog's activation, and
    // LabelEsc shows all the same. Closed with Enter, the box leaves that key's release to the field:
    // it is not typed there, so it neither moves on to 確 定 nor brings the message back.
    void afterAMessageBoxAFieldHasTheFocus_data() {
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<bool>("byEnter"); // 確 定 reached and pressed by Enter from the minimum
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        // Minimum 5 exceeds maximum 1, and the focus is expected back on the minimum, field 5. In
        // the next row the offset is empty, so field 3 gets it.
        QTest::newRow("minimum above maximum, by Enter")
            << Texts{"m", "1", "0", "1", "5"} << true << QStringLiteral("最小值不可大於最大值!!!") << 5;
        QTest::newRow("empty offset, by a click")
            << Texts{"m", "1", "", "9", "0"} << false << QStringLiteral("欄位不可為空白") << 3;
    }

    void afterAMessageBoxAFieldHasTheFocus() {
        QFETCH(Texts, texts);
        QFETCH(bool, byEnter);
        QFETCH(QString, message);
        QFETCH(int, field);

        TForm3 form(m_boxes);
        QStringList boxes;
        QWidget* focusAfter = nullptr;
        bool escShown = false;
        Query(form, texts, [&](TForm3& f) {
            // Set up first, since the press or click that opens the box does not return until the
            // box is closed.
            AnswerNextBox(Qt::Key_Return, boxes);
            if (byEnter) {
                // Field 5 holds "5", so the first Return moves on to the button. The keys go to
                // the window and not to a fixed widget, so the last release lands on whatever has
                // the focus after the box.
                f.FEdit(5)->setFocus(Qt::TabFocusReason);
                QTest::keyClick(f.windowHandle(), Qt::Key_Return);   // on to 確 定
                QTest::keyPress(f.windowHandle(), Qt::Key_Return);   // presses it: the message
                QTest::keyRelease(f.windowHandle(), Qt::Key_Return); // after the box took the press
            } else {
                Button(f, "Button1")->setFocus(Qt::TabFocusReason);
                Button(f, "Button1")->click();
            }
            f.activateWindow(); // as the window manager does when the box goes
            QVERIFY(QTest::qWaitForWindowActive(&f));
            // Read while the dialog is still open; once Button2 closes it, neither the focus nor
            // the label's visibility would say anything.
            focusAfter = Focused();
            escShown = Label(f, "LabelEsc")->isVisible();
            Button(f, "Button2")->click();
        });
        // Exactly one message: a second entry would mean that the leftover release had pressed OK
        // again.
        QCOMPARE(boxes, QStringList{message});
        QCOMPARE(focusAfter, form.FEdit(field));
        QVERIFY(escShown);
    }

    // Pasted or composed text meets the key-release rule at once.
    void textWithoutTypingIsCheckedAtOnce_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("paste"); // else an input method commits it
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("beeps");
        // The start texts are "ab" and "12" with the caret at the end, so an accepted 5 gives
        // "125" and a refused "x" leaves "12".
        QTest::newRow("letter committed to the ratio") << 2 << false << "x"
                                                       << "12" << 1;
        QTest::newRow("digit committed to the ratio") << 2 << false << "5"
                                                      << "125" << 0;
        QTest::newRow("comma committed to the name") << 1 << false << ","
                                                     << "ab" << 1;
        // The line break that comes along with a copied cell is dropped without a beep, leaving
        // "3".
        QTest::newRow("number pasted with CR LF") << 3 << true << "3\r\n"
                                                  << "3" << 0;
        // The whole paste is judged as one text, hence a single beep for three letters and a
        // return to the empty field.
        QTest::newRow("word pasted into the maximum") << 4 << true << "abc"
                                                      << "" << 1;
    }

    void textWithoutTypingIsCheckedAtOnce() {
        QFETCH(int, field);
        QFETCH(bool, paste);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(int, beeps);

        BeepRecorder beep;
        TForm3 form(m_boxes);
        ShowAndActivate(form, {QStringLiteral("ab"), QStringLiteral("12")});
        EntryField* edit = form.FEdit(field);
        PutCaret(edit, static_cast<int>(edit->text().size()));
        if (paste) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            // A commit brings no key press or release with it, so a check made only on key release
            // would miss this text.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(edit, &commit);
        }
        QCOMPARE(edit->text(), result);
        QCOMPARE(beep.count(), beeps);
    }

    void refusalsLeaveCallerTexts_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Esc in a field") << 0;
        QTest::newRow("cancel button") << 1;
        QTest::newRow("close box") << 2;
    }

    void refusalsLeaveCallerTexts() {
        QFETCH(int, how);
        TForm3 form(m_boxes);
        // A first showing ends with OK, so the dialog's fields hold other texts than the next start.
        Texts first{QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("5"),
                    QStringLiteral("1")};
        QVERIFY(Query(form, first, [](TForm3& f) { Button(f, "Button1")->click(); }));
        const Texts start{QStringLiteral("公尺(m)"), QStringLiteral("1.0"), QStringLiteral("0"),
                          QStringLiteral("1E308"), QStringLiteral("-1E308")};
        Texts texts = start;
        // Changes both the name and the ratio before leaving, so a dialog that wrote its fields
        // back would show up in `texts`.
        QVERIFY(!Query(form, texts, [how](TForm3& f) {
            QTest::keyClicks(f.FEdit(1), QStringLiteral("x"));
            f.FEdit(2)->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(f.FEdit(2), QStringLiteral("5"));
            if (how == 0)
                QTest::keyClick(f.FEdit(2), Qt::Key_Escape);
            else if (how == 1)
                Button(f, "Button2")->click();
            else
                f.close();
        }));
        QCOMPARE(texts, start);
        // Closing by the window's close box leaves the hint empty. As the first showing ended with
        // OK, this also shows that a new showing clears the earlier hint.
        QCOMPARE(form.LabelMsgHint(), how == 2 ? QString() : QStringLiteral("No"));
    }

    void textsPassThroughUnchanged() {
        TForm3 form(m_boxes);
        // Chosen so that a trip through a number would alter them: "1.0" and "32.00" would lose
        // zeros and " 1E308" its leading blank.
        Texts texts{QStringLiteral("華氏(℉)"), QStringLiteral("1.0"), QStringLiteral("32.00"),
                    QStringLiteral(" 1E308"), QStringLiteral("-459.67")};
        const Texts start = texts;
        QVERIFY(Query(form, texts, [](TForm3& f) { Button(f, "Button1")->click(); }));
        QCOMPARE(texts, start);
        // Typed texts come back as typed.
        QVERIFY(Query(form, texts, [](TForm3& f) {
            // The Tab reason selects the old "1.0", so the typed text replaces it instead of being
            // added to it.
            f.FEdit(2)->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(f.FEdit(2), QStringLiteral("2.50"));
            Button(f, "Button1")->click();
        }));
        QCOMPARE(texts[1], QStringLiteral("2.50"));
    }

    // `message` is what the message box should say and `error` what the number error should say. A
    // row fills at most one of them, and with both empty OK has to succeed.
    void okChecks_data() {
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("focusField"); // 0: not looked at
        QTest::addColumn<QChar>("decimal");

        const QString empty = QStringLiteral("欄位不可為空白");
        const QString minMax = QStringLiteral("最小值不可大於最大值!!!");
        const QChar point = u'.', comma = u',';
        auto t = [](const char* a, const char* b, const char* c, const char* d, const char* e) {
            return Texts{QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(c),
                         QString::fromUtf8(d), QString::fromUtf8(e)};
        };
        QTest::newRow("all good") << t("m", "1", "0", "9", "0") << QString() << QString() << 0 << point;
        // The check is strictly greater, so limits of 0 and 0 pass.
        QTest::newRow("minimum equals maximum")
            << t("m", "1", "0", "0", "0") << QString() << QString() << 0 << point;
        QTest::newRow("empty name") << t("", "1", "0", "9", "0") << empty << QString() << 1 << point;
        // Offset and maximum are both empty; the focus on 3 shows that the first one in field
        // order is reported.
        QTest::newRow("empty offset first of two")
            << t("m", "1", "", "", "0") << empty << QString() << 3 << point;
        QTest::newRow("empty minimum") << t("m", "1", "0", "9", "") << empty << QString() << 5 << point;
        QTest::newRow("minimum above maximum")
            << t("m", "1", "0", "1", "5") << minMax << QString() << 0 << point;
        // Equal as doubles, but not in extended precision.
        QTest::newRow("compared in extended")
            << t("m", "1", "0", "1", "1.0000000000000000001") << minMax << QString() << 0 << point;
        QTest::newRow("pasted ratio not a number")
            << t("m", "abc", "0", "9", "0") << QString() << "'abc' is not a valid floating point value." << 2
            << point;
        QTest::newRow("pasted offset not a number")
            << t("m", "1", "1..", "9", "0") << QString() << "'1..' is not a valid floating point value." << 3
            << point;
        QTest::newRow("pasted maximum not a number")
            << t("m", "1", "0", "-", "0") << QString() << "'-' is not a valid floating point value." << 4
            << point;
        QTest::newRow("comma in name")
            << t("m,s", "1", "0", "9", "0")
            << QStringLiteral("單位名稱不可含有半形逗號「,」，\r\n可改用全形逗號「，」。") << QString() << 1
            << point;
        // The four bytes are the UTF-8 form of U+1F600. The message is expected to name that one
        // character, not the whole unit name.
        QTest::newRow("name Big5 cannot hold")
            << t("m\xF0\x9F\x98\x80", "1", "0", "9", "0")
            << QStringLiteral("單位名稱中的「%1」無法以 Big5 字碼儲存，\r\n請改用其他字元。")
                   .arg(QStringLiteral("\U0001F600"))
            << QString() << 1 << point;
        // Read before the maximum, so the minimum's text is the one named.
        QTest::newRow("neither limit a number") << t("m", "1", "0", "x", "y") << QString()
                                                << "'y' is not a valid floating point value." << 5 << point;
        // The fields hold table texts, read with "." under any locale: a comma there would split the line.
        QTest::newRow("decimal comma") << t("m", "1,5", "0", "9", "0") << QString()
                                       << "'1,5' is not a valid floating point value." << 2 << comma;
        // The same text as a plain "1.5" under a point: the decimal symbol in force plays no part
        // in reading the fields.
        QTest::newRow("point under a decimal comma")
            << t("m", "1.5", "0", "9", "0") << QString() << QString() << 0 << comma;
    }

    void okChecks() {
        QFETCH(Texts, texts);
        QFETCH(QString, message);
        QFETCH(QString, error);
        QFETCH(int, focusField);
        QFETCH(QChar, decimal);

        // Stands in for the port the other tests use and collects what the form reports, in
        // separate lists for messages and errors.
        DialogRecorder boxes;
        const tavrin::test::DecimalSymbolOverride symbol(decimal.toLatin1());
        TForm3 form(boxes);
        bool stayedOpen = false;
        QWidget* focusAfter = nullptr;
        const Texts start = texts;
        const bool ok = Query(form, texts, [&](TForm3& f) {
            // Puts the focus on the button first, so that finding it in a field afterwards is the
            // dialog's doing.
            Button(f, "Button1")->setFocus(Qt::TabFocusReason);
            Button(f, "Button1")->click();
            // Still visible right after the click means that the check refused. Only then is
            // Button2 needed to end the loop; after a pass the dialog is already closed.
            stayedOpen = f.isVisible();
            focusAfter = Focused();
            if (stayedOpen)
                Button(f, "Button2")->click();
        });
        const bool passes = message.isEmpty() && error.isEmpty();
        QCOMPARE(ok, passes);
        QCOMPARE(stayedOpen, !passes);
        QCOMPARE(boxes.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(boxes.errors, error.isEmpty() ? QStringList() : QStringList{error});
        // Holds for both outcomes: a pass hands back the untouched field texts, and a refusal ends
        // through Button2, which leaves the caller's texts alone.
        QCOMPARE(texts, start);
        // The cast gives both sides the same type, as QCOMPARE on pointers expects.
        if (focusField)
            QCOMPARE(focusAfter, static_cast<QWidget*>(form.FEdit(focusField)));
    }

    // Settings mode asks through the rules' port: nothing on a refusal, else the five texts as
    // confirmed, carried over as UTF-8 both ways.
    void theRulesGetTheConfirmedTexts() {
        TForm3 form(m_boxes);
        // Calls go through the port's base type, as the rules make them, which selects the call
        // that takes UTF-8 strings and returns an answer instead of changing its arguments.
        tavrin::rules::UnitQuery& query = form;
        const tavrin::rules::UnitTexts start{"公尺(m)", "1", "0", "9.99999E99", "0"};
        const auto ask = [&](const char* title, const std::function<void(TForm3&)>& act) {
            QTimer::singleShot(0, &form, [&form, act] {
                if (QTest::qWaitForWindowActive(&form))
                    act(form);
            });
            return query.UnitDataQuery(title, "請輸入各項設定", start);
        };
        QString shownName;
        // Button2 has to yield no answer at all. The name is noted on the way to check that the
        // UTF-8 start text was decoded properly.
        QVERIFY(!ask("no", [&](TForm3& f) {
            shownName = f.FEdit(1)->text();
            Button(f, "Button2")->click();
        }));
        QCOMPARE(shownName, QStringLiteral("公尺(m)"));
        const auto answer = ask("<<長度>> 增加一單位", [](TForm3& f) {
            // Selects the old ratio "1", so typing gives "1000" and not a longer number with the
            // old digit in it.
            f.FEdit(2)->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(f.FEdit(2), QStringLiteral("1000"));
            Button(f, "Button1")->click();
        });
        QCOMPARE(form.windowTitle(), QStringLiteral("<<長度>> 增加一單位"));
        QVERIFY(answer);
        // The extra parentheses keep the commas inside the braces from being taken as macro
        // arguments. Only the ratio differs from `start`.
        QCOMPARE(*answer, (tavrin::rules::UnitTexts{"公尺(m)", "1000", "0", "9.99999E99", "0"}));
        QVERIFY(!form.isVisible());
    }

private:
    // Shared by the forms of most tests. As a member it outlives the forms, which are locals of
    // the test functions.
    tavrin::ui::DialogPort m_boxes;
};

// The .moc include after this is needed because a class with Q_OBJECT is defined in a source file
// and not in a header.
TAVRIN_TEST_MAIN(TestUnitData)
#include "tst_unitdata.moc"
