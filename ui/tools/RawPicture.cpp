// Build step: writes a picture's pixels as the windows draw them (32-bit RGB, rows top to bottom, no
// header), so a window that must appear at once shows its picture without decoding anything.
// Usage: tavrin_raw_picture PICTURE OUTPUT WIDTH HEIGHT (the size the picture must have)
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fputs("usage: tavrin_raw_picture PICTURE OUTPUT WIDTH HEIGHT\n", stderr);
        return 2;
    }
    QImage picture(QString::fromLocal8Bit(argv[1]));
    const QSize wanted(std::atoi(argv[3]), std::atoi(argv[4]));
    if (picture.size() != wanted) {
        std::fprintf(stderr, "tavrin_raw_picture: %s is not a %dx%d picture\n", argv[1], wanted.width(),
                     wanted.height());
        return 1;
    }
    picture.convertTo(QImage::Format_RGB32);
    QFile out(QString::fromLocal8Bit(argv[2]));
    const auto size = static_cast<qint64>(picture.sizeInBytes());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(reinterpret_cast<const char*>(picture.constBits()), size) != size || !out.flush()) {
        std::fprintf(stderr, "tavrin_raw_picture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
