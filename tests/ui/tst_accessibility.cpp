#include "TestSupport.h"
#include "ui/EntryField.h"
#include "ui/TranUnit.h"
#include "ui/UnitData.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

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

    TempFolder dir;
    DialogRecorder boxes;
    TForm1 form;
};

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
};

TAVRIN_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
