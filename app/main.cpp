#include "Looks.h"
#include "TranUnit.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tavrin::ui::RegisterFontSubstitutions();
    QApplication::setApplicationName(tavrin::ui::kAppTitle);
    TForm1 form;
    form.show();
    return QApplication::exec();
}
