#include "ui/Pictures.h"

#include <QByteArray>
#include <QPixmap>
#include <QResource>
#include <QtEndian>

namespace tavrin::ui {

QImage RawPicture(const QString& name, QImage::Format format) {
    const QByteArray raw = QResource(QStringLiteral(":/%1.raw").arg(name)).uncompressedData();
    if (raw.size() < 8)
        return {};
    const quint32 width = qFromLittleEndian<quint32>(raw.constData());
    const quint32 height = qFromLittleEndian<quint32>(raw.constData() + 4);
    if (width == 0 || height == 0 || width > 0x4000 || height > 0x4000 ||
        raw.size() - 8 != qsizetype{width} * height * 4)
        return {};
    // Copied: a pixmap made from it may share its pixels, and these go with `raw`.
    return QImage(reinterpret_cast<const uchar*>(raw.constData() + 8), int(width), int(height), format)
        .copy();
}

QIcon PictureIcon(const QString& name) {
    return QIcon(QPixmap::fromImage(RawPicture(name)));
}

} // namespace tavrin::ui
