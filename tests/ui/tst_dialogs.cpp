#include "TestSupport.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `look` on the next modal box once it is shown, then closes it with Esc.
void OnNextBox(const std::function<void(QWidget*)>& look) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        look(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll->start(10);
}

} // namespace

class TestDialogs final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The standard buttons read in Traditional Chinese whatever the locale the tests run in.
    void standardButtonsInTraditionalChinese() {
        QVERIFY(tavrin::ui::LoadStandardButtonTexts());
        QMessageBox box(QMessageBox::Question, QStringLiteral("Tavrin"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
        const QStringList texts{box.button(QMessageBox::Ok)->text(), box.button(QMessageBox::Cancel)->text(),
                                box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()};
        QCOMPARE(texts, (QStringList{QStringLiteral("確定"), QStringLiteral("取消"), QStringLiteral("是(&Y)"),
                                     QStringLiteral("否(&N)")}));
    }

    // An error while the main window is being made, before it is placed and shown: the box stands in
    // the middle of the screen, where the splash is and the window will be, not over the hidden window.
    void aBoxOverAHiddenWindowIsCentredOnTheScreen() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget hidden;
        hidden.setGeometry(0, 0, 526, 345);
        const auto centreOf = [](const std::function<void()>& open) {
            QPoint centre;
            OnNextBox([&](QWidget* box) { centre = box->geometry().center(); });
            open();
            return centre;
        };
        const QPoint error =
            centreOf([&] { tavrin::ui::ShowErrorBox(&hidden, QStringLiteral("Floating point overflow")); });
        const QPoint message = centreOf([&] { tavrin::ui::ShowMessage(&hidden, QStringLiteral("?")); });
        for (const QPoint& at : {error, message})
            QVERIFY2((at - screen.center()).manhattanLength() <= 4,
                     qPrintable(QStringLiteral("at %1, %2; the screen's centre is %3, %4")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(screen.center().x())
                                    .arg(screen.center().y())));
    }

    // A quantity name of 255 characters in the rename prompt: the box stays within the screen.
    void theTextQueryBoxStaysOnScreenForALongName() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QString name(255, QLatin1Char('m'));
        QRect box;
        QString typed;
        OnNextBox([&](QWidget* dialog) {
            box = dialog->frameGeometry();
            typed = dialog->findChild<QLineEdit*>()->text();
        });
        const auto answer = tavrin::ui::AskText(
            nullptr, QStringLiteral("量別名稱修正"),
            QStringLiteral("原量別名稱為: ") + name + QStringLiteral("，  修正為："), name);
        QVERIFY(!answer);
        QCOMPARE(typed, name);
        QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                                                      .arg(box.width())
                                                      .arg(box.height())
                                                      .arg(box.x())
                                                      .arg(box.y())));
    }
};

TAVRIN_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
