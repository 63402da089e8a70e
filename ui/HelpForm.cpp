#include "ui/HelpForm.h"

#include "rules/HelpText.h"
#include "ui/Colours.h"
#include "ui/Dialogs.h"
#include "ui/Looks.h"
#include "ui/Pictures.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace tavrin::ui {

namespace {

void SetColours(QWidget* widget, const QColor& text, const QColor& background = {}) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Base, background);
    }
    widget->setPalette(palette);
}

// The layout's white window and page, with their text, on the desktop's terms.
void SetPaperColours(QWidget* widget, const QColor& text) {
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        SetPaperColour(widget, role);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        SetTextColour(widget, role, text);
}

QLabel* MakeAboutLabel(QWidget* panel, const char* name, int left, int top, int width, int height,
                       const QFont& font) {
    auto* label = new QLabel(panel);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    Place(label, left, top, width, height);
    return label;
}

// The colours of the window toolkit the layout was drawn with.
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kPurple(0x80, 0x00, 0x80);

} // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(
        QString::fromUtf8(rules::kHelpCaption.data(), static_cast<qsizetype>(rules::kHelpCaption.size())));
    setWindowIcon(PictureIcon(QStringLiteral("help")));
    setFixedSize(Scaled(594), Scaled(472));
    setFont(PixelFont(kSansFamily, 13));
    setAutoFillBackground(true);
    SetPaperColours(this, Qt::black);
    createMemo();
    createPanel();
    createButton();
}

QString TForm4::AboutCaption() {
    return QString::fromUtf8(rules::kAboutCaption.data(),
                             static_cast<qsizetype>(rules::kAboutCaption.size()));
}

void TForm4::createMemo() {
    MemoHelp = new QTextEdit(this);
    MemoHelp->setObjectName(QStringLiteral("MemoHelp"));
    MemoHelp->setAccessibleName(QStringLiteral("設定說明"));
    MemoHelp->setReadOnly(true);
    MemoHelp->setFrameShape(QFrame::NoFrame);
    MemoHelp->setFocusPolicy(Qt::NoFocus);
    MemoHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoHelp->setLineWrapMode(QTextEdit::NoWrap);
    MemoHelp->setFont(PixelFont(kKaiFamily, 20));
    SetPaperColours(MemoHelp, Qt::blue);
    Place(MemoHelp, 0, 0, 594, 472);
}

void TForm4::fillHelpText() {
    QStringList lines;
    for (const std::string& line : rules::HelpLines())
        lines << QString::fromStdString(line);
    MemoHelp->setPlainText(lines.join(QLatin1Char('\n')));
    // The lines are broken by hand for this height: one character height per line, as the
    // layout was drawn, so all 23 fit without a scroll bar.
    MemoHelp->document()->setDocumentMargin(Scaled(2));
    QTextCursor cursor(MemoHelp->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(Scaled(20), QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}

void TForm4::createPanel() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    SetColours(Panel1, Qt::black, kGreen);
    Place(Panel1, 0, 0, 594, 472);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Place(Image1, 1, 1, 592, 470);
    Image1->setScaledContents(true);

    Label1 = MakeAboutLabel(Panel1, "Label1", 88, 96, 406, 43, PixelFont(kKaiFamily, 43, true));
    Label2 = MakeAboutLabel(Panel1, "Label2", 112, 160, 374, 33, PixelFont(kKaiFamily, 33));
    Label3 = MakeAboutLabel(Panel1, "Label3", 264, 336, 300, 23, PixelFont(kKaiFamily, 23));
    Label4 = MakeAboutLabel(Panel1, "Label4", 264, 368, 257, 49, PixelFont(kTimesFamily, 20));
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetAboutTexts(kAppTitle, {}, {}, {});
}

void TForm4::createButton() {
    Button1 = new QPushButton(QStringLiteral("退  出"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(Button1->text());
    Button1->setFont(PixelFont(kKaiFamily, 20));
    // Not the window's default button: Enter presses it only while it has the focus (keyPressEvent).
    Button1->setAutoDefault(false);
    Place(Button1, 496, 8, 94, 33);
    Button1->raise();
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
}

void TForm4::SetAboutTexts(const QString& title, const QString& version, const QString& credit,
                           const QString& contact) {
    // The labels other than the contact line take the size of their text.
    const std::pair<QLabel*, const QString*> sized[] = {
        {Label1, &title}, {Label2, &version}, {Label3, &credit}};
    for (const auto& [label, text] : sized) {
        label->setText(*text);
        label->adjustSize();
    }
    Label4->setText(contact);
    colourAboutLabels();
}

void TForm4::drawPicture() {
    // Rendered at the size it is shown, so the drawing stays sharp at any scale.
    QImageReader reader(QStringLiteral(":/about.svg"));
    reader.setScaledSize(Image1->size());
    Image1->setPixmap(QPixmap::fromImage(reader.read()));
    colourAboutLabels();
}

void TForm4::colourAboutLabels() {
    // The labels stand on the fixed picture whatever the desktop: their colours only have to read on it.
    if (Image1->pixmap().isNull())
        return; // the picture is drawn at the first showing, and the colours with it
    const QImage picture = Image1->pixmap().toImage();
    const std::pair<QLabel*, QColor> colours[] = {
        {Label1, Qt::red}, {Label2, Qt::blue}, {Label3, Qt::yellow}, {Label4, kPurple}};
    for (const auto& [label, wanted] : colours)
        SetColours(label, ReadableOnPicture(wanted, picture, label->geometry().translated(-Image1->pos())));
}

bool TForm4::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Made at start-up, shown perhaps never: the text and the picture wait for the first showing.
    if (MemoHelp->document()->isEmpty()) {
        fillHelpText();
        drawPicture();
    }
    CentreOnScreen(this);
    // The role is settled before the first frame is drawn, so no frame shows the previous role.
    FormActivate();
}

void TForm4::keyPressEvent(QKeyEvent* event) {
    if (!KeyWithoutDefaultButton(this, event))
        QDialog::keyPressEvent(event);
}

void TForm4::FormActivate() {
    Panel1->setVisible(rules::ShowsAbout(windowTitle().toStdString()));
}

void TForm4::Button1Click() {
    hide();
    reject();
}

} // namespace tavrin::ui
