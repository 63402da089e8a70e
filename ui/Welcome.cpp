#include "ui/Welcome.h"

#include "ui/Colours.h"
#include "ui/Looks.h"
#include "ui/Pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tavrin::ui {

namespace {

// A filled rectangle with a thin black outline; rounded corners curve over a quarter of the
// shorter side, as the classic rounded-rectangle shape does.
class ShapeWidget final : public QWidget {
public:
    ShapeWidget(QWidget* parent, const QColor& fill, bool rounded)
        : QWidget(parent), m_fill(fill), m_rounded(rounded) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(m_fill);
        const QRect box = rect().adjusted(0, 0, -1, -1);
        if (m_rounded) {
            painter.setRenderHint(QPainter::Antialiasing);
            const double radius = std::min(width(), height()) / 8.0;
            painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, 0, 0), radius, radius);
        } else {
            painter.drawRect(box);
        }
    }

private:
    QColor m_fill;
    bool m_rounded;
};

// The light grey of the classic desktop the layout was drawn on.
const QColor kClassicWindow(240, 240, 240);

using namespace rules::forms::splash;
} // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    // Sizes here are screen pixels: undo any device scaling Qt applies to logical pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_deviceScale = screen ? std::max(0.1, screen->devicePixelRatio()) : 1.0;

    setObjectName(QStringLiteral("Form2"));
    setFont(PixelFont(kSansFamily, px(13), false, false));
    setFixedSize(px(kWidth), px(kHeight));
    if (screen) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, px(kWidth), px(kHeight));
    Image1->setScaledContents(true);
    // Made when building: nothing to load or decode before the splash can show.
    // Opaque: it fills the window.
    QPixmap picture = QPixmap::fromImage(RawPicture(QStringLiteral("splash"), QImage::Format_RGB32));
    if (picture.size() == QSize(kWidth, kHeight)) {
        picture.setDevicePixelRatio(m_deviceScale);
        Image1->setPixmap(picture);
    }

    // The system's window colour, unless a dark desktop gives one the fixed blue cannot be read on.
    const QColor window = palette().color(QPalette::Window);
    const QColor loading = ColourOf(kLoading.text);
    Label1 = createLabel(kLoading, FromUtf8(kLoading.caption),
                         ContrastRatio(loading, window) >= kReadableContrast ? window : kClassicWindow);

    Shape1 = new ShapeWidget(this, ColourOf(kTitle.paper), true);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(px(kTitleShape.left), px(kTitleShape.top), px(kTitleShape.width),
                        px(kTitleShape.height));

    Label2 = createLabel(kTitle, kAppTitle);

    Shape2 = new ShapeWidget(this, ColourOf(kCredit.paper), false);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(px(kCreditShape.left), px(kCreditShape.top), px(kCreditShape.width),
                        px(kCreditShape.height));

    // Start-up puts the assembled credit text here.
    Label3 = createLabel(kCredit, QStringLiteral("Label3"));

    Label4 = createLabel(kContact, kSplashContactLine);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label4->setFixedSize(px(kContact.box.width), px(kContact.box.height));

    Label5 = createLabel(kVersion, kSplashVersionLine);
}

int TForm2::px(int screenPixels) const {
    return static_cast<int>(std::lround(screenPixels / m_deviceScale));
}

QLabel* TForm2::createLabel(const rules::forms::Control& described, const QString& text,
                            const QColor& background) {
    rules::forms::Font font = described.font;
    font.height = px(font.height);
    auto* label = new QLabel(text, this);
    label->setObjectName(FromUtf8(described.name));
    label->setFont(PixelFont(font, false));
    const QColor textColour = ColourOf(described.text);
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, background.isValid() ? background : ColourOf(described.paper));
    colours.setColor(QPalette::WindowText, textColour);
    label->setPalette(colours);
    label->setTextFormat(Qt::PlainText);
    label->move(px(described.box.left), px(described.box.top));
    label->adjustSize();
    return label;
}

} // namespace tavrin::ui
