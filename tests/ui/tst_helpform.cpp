/*
 * Checks the dialog TForm4, which shows either the help text or the About panel depending on its
 * window caption. ShowAndLeave runs one modal showing: it sets the caption, queues a step that
 * waits for activation, samples the panel and clicks Button1, then blocks in exec until that click
 * ends the showing. The other tests show the form without exec and look at its text, focus and
 * colours. Text and picture are expected to arrive only with the first showing, so they are
 * checked before and after show().
 */
#include "TestSupport.h"
#include "ui/HelpForm.h"
#include "ui/Looks.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using tavrin::ui::TForm4;

namespace {

// One modal showing as the main window gives it, ended by Button1 once the window is active.
struct Showing {
    bool active = false;         // the window became active
    bool about = false;          // the About panel showed then
    bool closedByButton = false; // Button1 alone ended the showing
    // Starts at -1, which is neither Rejected (0) nor Accepted (1), so a result that was not set
    // cannot pass for a real one.
    int result = -1;
};

Showing ShowAndLeave(TForm4& form, const QString& caption) {
    // The caption has to be in place before exec, because it decides the role for this showing.
    form.setWindowTitle(caption);
    Showing showing;
    // Queued before exec, which blocks: the zero timer fires only inside the dialog's own event
    // loop. The captures by reference stay valid because exec returns before this function does.
    QTimer::singleShot(0, &form, [&] {
        showing.active = QTest::qWaitForWindowActive(&form);
        showing.about = form.Panel1->isVisible();
        form.Button1->click();
        // Read straight after the click, so that nothing but Button1 can be the reason the form is
        // gone.
        showing.closedByButton = !form.isVisible();
    });
    showing.result = form.exec();
    return showing;
}

} // namespace

class TestHelpForm final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { tavrin::ui::RegisterFontSubstitutions(); }

    void roleFollowsTheCaption() {
        // One form serves all six showings, so a role left over from the showing before would be
        // caught.
        TForm4 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("設定說明"));
        // About after help and help after About: the role is chosen anew at each showing.
        const struct {
            // About needs the exact caption: "關於.." with two dots and "關於... " with a trailing
            // blank both give help.
            const char* caption;
            bool about;
        } showings[] = {{"設定說明", false}, {"關於...", true}, {"設定說明", false},
                        {"關於..", false},   {"關於...", true}, {"關於... ", false}};
        for (const auto& [caption, about] : showings) {
            const Showing showing = ShowAndLeave(form, QString::fromUtf8(caption));
            QVERIFY2(showing.active && showing.closedByButton, caption);
            QCOMPARE(showing.result, int(QDialog::Rejected));
            QCOMPARE(showing.about, about);
        }
    }

    // The blanks are counted apart from the text so that the indents can be read: {22, "[設定說明]"}
    // is expected as 22 spaces followed by the heading.
    void helpTextIsTheTwentyThreeLines() {
        // Leading blanks, then the text, as the help text is laid out by hand.
        const std::pair<int, const char*> lines[] = {
            {0, ""},
            {22, "[設定說明]"},
            {0, ""},
            {0, "1.選定一單位為轉換基準,令其比率項為1平移項為0, 例如<長度>"},
            {2, "量中選擇\"公尺\"為轉換基準,故設其比率項為1,平移項為0。"},
            {0, ""},
            {0, "2.最大、小值依實際狀況輸入,如<溫度>最小值不可低於-273.15℃"},
            {2, "(攝氏),或0K(絕對溫度)。"},
            {0, ""},
            {0, "3.其他單位依照其與為轉換基準單位間之線性關係輸入比率項及平"},
            {2, "移項, 例如:"},
            {2, "<長度>量中:  x 公尺 = ( 100 x + 0 )公分,"},
            {3, "則\"公分\"此單位之比率項=100,平移項=0"},
            {2, "<溫度>量中:  x ℃ = ( 1.8 x + 32)℉,"},
            {3, "則\"華氏(℉)\"此單位之比率項=1.8,平移項=32"},
            {2, "[注意]：如果同一量別各單位間之關係為非線性關係, 則無法應"},
            {10, "用本軟體。"},
            {0, ""},
            {0, "4.畫面中各單位之 起始值 = 比率項值 + 平移項值,故轉換基準單"},
            {2, "位之起始值都將為1。如果要使得轉換基準單位之起始值不為1,"},
            {2, "例如要將<溫度>量中轉換基準單位\"攝氏℃\"之起始值設為25, 則"},
            {2, "需將其平移項改為24, 其他單位之平移項也需同時增加24與比率"},
            {2, "項值之乘積,此例中,\"華氏(℉)\"之平移項=32+24*1.8=75.2。"},
        };
        QStringList expected;
        for (const auto& [blanks, text] : lines)
            expected << QString(blanks, QLatin1Char(' ')) + QString::fromUtf8(text);

        TForm4 form;
        // Made at start-up and perhaps never shown: it lays out no text and draws no picture until then.
        QVERIFY(form.MemoHelp->document()->isEmpty());
        QVERIFY(form.Image1->pixmap().isNull());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // toPlainText gives a newline for each paragraph, not for a line wrapped on the screen.
        // Wrapping would show up instead as extra height in the size check below.
        QCOMPARE(form.MemoHelp->toPlainText().split(QLatin1Char('\n')), expected);
        QVERIFY(form.MemoHelp->isReadOnly());
        QVERIFY(!form.Image1->pixmap().isNull());

        // No scroll bar: every line must fit the window as it stands.
        const QSizeF used = form.MemoHelp->document()->documentLayout()->documentSize();
        const QSize room = form.MemoHelp->viewport()->size();
        QVERIFY2(used.height() <= room.height() && used.width() <= room.width(),
                 qPrintable(QStringLiteral("text %1x%2 in %3x%4")
                                .arg(used.width())
                                .arg(used.height())
                                .arg(room.width())
                                .arg(room.height())));
    }

    void onlyButtonTakesKeysAndEscDoesNothing() {
        TForm4 form;
        form.setWindowTitle(TForm4::AboutCaption());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.Button1);
        QCOMPARE(form.MemoHelp->focusPolicy(), Qt::NoFocus);
        // Not being the default button does not matter for Return below: the button has the focus
        // and acts on the key itself.
        QVERIFY(!form.Button1->isDefault());
        QTest::keyClick(form.Button1, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        // Tab comes back to Button1 because nothing else in the window accepts the focus by Tab.
        QTest::keyClick(form.Button1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.Button1);
        QTest::keyClick(form.Button1, Qt::Key_Return);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.Button1->accessibleName(), QStringLiteral("退  出"));
    }

    void aboutTexts() {
        TForm4 form;
        form.SetAboutTexts(QStringLiteral("Tavrin"), QStringLiteral("版本 1.0"), QStringLiteral("製作: 某人"),
                           QStringLiteral("someone@example.org"));
        const char* names[] = {"Label1", "Label2", "Label3", "Label4"};
        const QStringList texts{QStringLiteral("Tavrin"), QStringLiteral("版本 1.0"),
                                QStringLiteral("製作: 某人"), QStringLiteral("someone@example.org")};
        for (int i = 0; i < 4; ++i) {
            const auto* label = form.findChild<QLabel*>(QLatin1String(names[i]));
            QVERIFY(label);
            QCOMPARE(label->text(), texts[i]);
            // The labels must sit on Panel1, since the panel's visibility is what tells About from
            // help.
            QCOMPARE(label->parentWidget(), static_cast<QWidget*>(form.Panel1));
        }
        // The picture, and the colours that read on it, come with the first showing: red for the title.
        QCOMPARE(form.Label1->palette().color(QPalette::WindowText), QColor(Qt::black));
        form.setWindowTitle(TForm4::AboutCaption());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.Image1->pixmap().isNull());
        const QColor title = form.Label1->palette().color(QPalette::WindowText);
        // Red lies on both sides of hue 0, hence the two ranges. A grey or black has hue -1, which
        // passes the first one; the saturation bound is what rejects it.
        QVERIFY2((title.hslHue() <= 10 || title.hslHue() >= 350) && title.hslSaturation() > 128,
                 qPrintable(title.name()));
    }
};

TAVRIN_TEST_MAIN(TestHelpForm)
#include "tst_helpform.moc"
