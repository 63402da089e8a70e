#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("Tavrin: the main window is being built."));
    placeholder.show();
    return app.exec();
}
