// The floor the splash is weighed against: the least a Qt program does to put one line of Chinese
// text in the Kai face on the screen. Run by bench/splash_floor.py; it stays until it is ended.
#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel line(QStringLiteral("程式載入中，請稍候 ....."));
    QFont font(QStringLiteral("AR PL UKai TW"));
    font.setPixelSize(27);
    line.setFont(font);
    line.show();
    return QApplication::exec();
}
