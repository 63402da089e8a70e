// The key-release step of an entry field on the 16-unit page "體積": the key event goes in, the
// table rows are split again, the typed text is checked and the 15 other fields are written.
#include "ui/ConversionPage.h"
#include "ui/Dialogs.h"
#include "ui/EntryField.h"
#include "ui/Looks.h"
#include "ui/PageControl.h"
#include "ui/TranUnit.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using tavrin::ui::TForm1;

class BenchKeyRelease final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        tavrin::ui::RegisterFontSubstitutions();
        QVERIFY(m_dir.isValid());
        // Unit.Txt is written there, from the built-in table.
        m_form = std::make_unique<TForm1>(
            m_dialogs, QFile::encodeName(m_dir.filePath(QStringLiteral("Unit.Txt"))).toStdString());
        m_dialogs.SetMainWindow(m_form.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        auto* pages = m_form->findChild<tavrin::ui::PageControl*>(QStringLiteral("PageControl1"));
        pages->selectPage(5);
        QCOMPARE(pages->currentPage()->caption(), QStringLiteral("體積"));
        m_edit = m_form->FEdit(1);
        QCOMPARE(QApplication::focusWidget(), m_edit);
    }

    void cleanupTestCase() { m_form.reset(); }

    // The step alone: a key released in a field that holds "12.5".
    void keyRelease() {
        m_edit->setText(QStringLiteral("12.5"));
        QBENCHMARK {
            QTest::keyRelease(m_edit, Qt::Key_5);
        }
        QCOMPARE(m_form->FEdit(16)->text().isEmpty(), false);
        QVERIFY(m_form->FEdit(16)->text() != QStringLiteral("1"));
    }

    // A whole typed key replacing the field's text: press (the field takes the character), release.
    void typedKey() {
        QBENCHMARK {
            m_edit->selectAll();
            QTest::keyClick(m_edit, Qt::Key_7, Qt::NoModifier);
        }
        QCOMPARE(m_edit->text(), QStringLiteral("7"));
    }

private:
    QTemporaryDir m_dir;
    tavrin::ui::DialogPort m_dialogs;
    std::unique_ptr<TForm1> m_form;
    tavrin::ui::EntryField* m_edit = nullptr;
};

QTEST_MAIN(BenchKeyRelease)
#include "ui_keyrelease.moc"
