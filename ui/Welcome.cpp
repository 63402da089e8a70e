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

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kTeal(0, 128, 128);
const QColor kAqua(0, 255, 255);
const QColor kWhite(255, 255, 255);
// The light grey of the classic desktop the layout was drawn on.
const QColor kClassicWindow(240, 240, 240);

constexpr int kWidth = 592;
constexpr int kHeight = 401;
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
    Label1 = createLabel("Label1", 128, 216, QStringLiteral("程式載入中，請稍候 ....."),
                         PixelFont(kKaiFamily, px(27), false, false), kBlue,
                         ContrastRatio(kBlue, window) >= kReadableContrast ? window : kClassicWindow);

    Shape1 = new ShapeWidget(this, kRed, true);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(px(104), px(79), px(385), px(105));

    Label2 =
        createLabel("Label2", 120, 97, kAppTitle, PixelFont(kKaiFamily, px(37), true, false), kWhite, kRed);

    Shape2 = new ShapeWidget(this, kTeal, false);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(px(312), px(312), px(273), px(81));

    // Start-up puts the assembled credit text here.
    Label3 = createLabel("Label3", 320, 320, QStringLiteral("Label3"),
                         PixelFont(kKaiFamily, px(20), false, false), kWhite, kTeal);

    Label4 = createLabel("Label4", 344, 344, kSplashContactLine,
                         PixelFont(kTimesFamily, px(17), false, false), kAqua, kTeal);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label4->setFixedSize(px(217), px(41));

    Label5 = createLabel("Label5", 164, 152, kSplashVersionLine, PixelFont(kKaiFamily, px(23), false, false),
                         kAqua, kRed);
}

int TForm2::px(int screenPixels) const {
    return static_cast<int>(std::lround(screenPixels / m_deviceScale));
}

QLabel* TForm2::createLabel(const char* name, int left, int top, const QString& text, const QFont& font,
                            const QColor& textColour, const QColor& background) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, textColour);
    label->setPalette(colours);
    label->setTextFormat(Qt::PlainText);
    label->move(px(left), px(top));
    label->adjustSize();
    return label;
}

} // namespace tavrin::ui
