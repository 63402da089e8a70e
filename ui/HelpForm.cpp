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

using namespace rules::forms::help;

QLabel* MakeAboutLabel(QWidget* panel, const rules::forms::Control& described) {
    auto* label = new QLabel(panel);
    Describe(label, described);
    return label;
}

} // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(FromUtf8(rules::kHelpCaption));
    setWindowIcon(PictureIcon(QStringLiteral("help")));
    setFixedSize(Scaled(kWidth), Scaled(kHeight));
    setFont(PixelFont(kSansFamily, 13));
    setAutoFillBackground(true);
    SetPaperColours(this, Qt::black);
    createMemo();
    createPanel();
    createButton();
}

QString TForm4::AboutCaption() {
    return FromUtf8(rules::kAboutCaption);
}

void TForm4::createMemo() {
    MemoHelp = new QTextEdit(this);
    Describe(MemoHelp, kText);
    MemoHelp->setReadOnly(true);
    MemoHelp->setFrameShape(QFrame::NoFrame);
    MemoHelp->setFocusPolicy(Qt::NoFocus);
    MemoHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoHelp->setLineWrapMode(QTextEdit::NoWrap);
    SetPaperColours(MemoHelp, ColourOf(kText.text));
}

void TForm4::fillHelpText() {
    QStringList lines;
    for (const std::string& line : rules::HelpLines())
        lines << QString::fromStdString(line);
    MemoHelp->setPlainText(lines.join(QLatin1Char('\n')));
    // The lines are broken by hand for this height: one character height per line, as the
    // layout was drawn, so all 23 fit without a scroll bar.
    static_assert(kLineStep == kText.font.height);
    MemoHelp->document()->setDocumentMargin(Scaled(2));
    QTextCursor cursor(MemoHelp->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(Scaled(kLineStep), QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}

void TForm4::createPanel() {
    Panel1 = new QFrame(this);
    Describe(Panel1, kAboutPanel);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    SetColours(Panel1, Qt::black, ColourOf(kAboutPanel.paper));

    // The picture inside the panel's one-pixel frame.
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Place(Image1, 1, 1, kAboutPanel.box.width - 2, kAboutPanel.box.height - 2);
    Image1->setScaledContents(true);

    Label1 = MakeAboutLabel(Panel1, kTitle);
    Label2 = MakeAboutLabel(Panel1, kVersion);
    Label3 = MakeAboutLabel(Panel1, kCredit);
    Label4 = MakeAboutLabel(Panel1, kContact);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetAboutTexts(kAppTitle, {}, {}, {});
}

void TForm4::createButton() {
    Button1 = new QPushButton(FromUtf8(kClose.caption), this);
    Describe(Button1, kClose);
    // Not the window's default button: Enter presses it only while it has the focus (keyPressEvent).
    Button1->setAutoDefault(false);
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
    const std::pair<QLabel*, rules::forms::Colour> colours[] = {
        {Label1, kTitle.text}, {Label2, kVersion.text}, {Label3, kCredit.text}, {Label4, kContact.text}};
    for (const auto& [label, wanted] : colours)
        SetColours(label, ReadableOnPicture(ColourOf(wanted), picture,
                                            label->geometry().translated(-Image1->pos())));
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
    const bool about = rules::ShowsAbout(windowTitle().toStdString());
    Panel1->setVisible(about);
    // The About panel covers the help text whole: hidden, it is not read out from under the panel.
    MemoHelp->setVisible(!about);
    // The help text is the window's description, read out as it opens; the text field itself
    // never takes the focus.
    setAccessibleDescription(about ? QString() : MemoHelp->toPlainText());
}

void TForm4::Button1Click() {
    hide();
    reject();
}

} // namespace tavrin::ui
