#include "TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/Looks.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

namespace {

// Runs `look` on the next modal box once it is shown, then answers it with `key`.
void OnNextBox(const std::function<void(QWidget*)>& look, Qt::Key key = Qt::Key_Escape) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look, key] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        look(box);
        QTest::keyClick(box, key);
    });
    poll->start(10);
}

QImage IconImage(const QIcon& icon) {
    return icon.pixmap(32).toImage();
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

    // The program's one port opens each box over the modal dialog in front, else over the main
    // window once it is told; before that the box stands alone, with the program's icon all the same.
    void thePortOpensItsBoxesOverTheWindowInFront() {
        tavrin::ui::DialogPort port;
        const auto openedOver = [&port](QImage* icon = nullptr) {
            QWidget* parent = nullptr;
            OnNextBox([&](QWidget* box) {
                parent = box->parentWidget();
                if (icon)
                    *icon = IconImage(box->windowIcon());
            });
            port.Message("?");
            return parent;
        };
        QImage icon;
        QCOMPARE(openedOver(&icon), nullptr);
        const QImage programIcon = IconImage(tavrin::ui::PictureIcon(QStringLiteral("tavrin")));
        QVERIFY(!programIcon.isNull());
        QCOMPARE(icon, programIcon);

        QWidget mainWindow;
        port.SetMainWindow(&mainWindow);
        QCOMPARE(openedOver(), &mainWindow);

        QDialog editor(&mainWindow);
        QWidget* overEditor = nullptr;
        QTimer::singleShot(0, &editor, [&] {
            overEditor = openedOver();
            editor.reject();
        });
        editor.exec();
        QCOMPARE(overEditor, &editor);
        QCOMPARE(openedOver(), &mainWindow);
    }

    // The boxes as the rules read them: each titled with the program's title; the error box stops,
    // with "." after the message; Yes is the confirmation's default and No its Esc; the text query,
    // titled by the rules, gives what was typed, and nothing on Esc.
    void thePortAnswersAsItsBoxesDo() {
        tavrin::ui::DialogPort port;
        QStringList titles;
        const auto next = [&titles](Qt::Key key, const std::function<void(QWidget*)>& look = {}) {
            OnNextBox(
                [&titles, look](QWidget* box) {
                    titles << box->windowTitle();
                    if (look)
                        look(box);
                },
                key);
        };
        QString error;
        QMessageBox::Icon errorIcon = QMessageBox::NoIcon;
        next(Qt::Key_Return, [&](QWidget* box) {
            const auto* message = qobject_cast<QMessageBox*>(box);
            error = message->text();
            errorIcon = message->icon();
        });
        port.ErrorBox("Floating point overflow");
        QCOMPARE(error, QStringLiteral("Floating point overflow."));
        QCOMPARE(errorIcon, QMessageBox::Critical);

        next(Qt::Key_Return);
        QVERIFY(port.Confirm("?"));
        next(Qt::Key_Escape);
        QVERIFY(!port.Confirm("?"));

        const auto asked = [&port] {
            const std::optional<std::string> answer =
                port.AskText("量別名稱修正", "原量別名稱為: 長度", "長度");
            return answer ? QString::fromStdString(*answer) : QStringLiteral("(cancelled)");
        };
        next(Qt::Key_Return, [](QWidget* box) {
            auto* edit = box->findChild<QLineEdit*>();
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, QStringLiteral("x"));
        });
        QCOMPARE(asked(), QStringLiteral("長度x"));
        next(Qt::Key_Escape);
        QCOMPARE(asked(), QStringLiteral("(cancelled)"));

        const QString app = tavrin::ui::kAppTitle, query = QStringLiteral("量別名稱修正");
        QCOMPARE(titles, (QStringList{app, app, app, query, query}));
    }
};

TAVRIN_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
