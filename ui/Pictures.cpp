/*
 * Unpacks pictures stored in the Qt resources into images, and wraps them as icons.
 */
#include "ui/Pictures.h"

#include "rules/PackedPicture.h"

#include <QByteArray>
#include <QPixmap>
#include <QResource>

#include <cstring>
#include <string_view>

namespace tavrin::ui {

QImage RawPicture(const QString& name, QImage::Format format) {
    const QByteArray data = QResource(QStringLiteral(":/%1.raw").arg(name)).uncompressedData();
    const auto picture =
        rules::UnpackPicture(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    if (!picture)
        return {};
    QImage image(static_cast<int>(picture->width), static_cast<int>(picture->height), format);
    // The pixels are copied as one block, so the sizes must match exactly, row padding included: a
    // 24-bit row of 3 pixels takes 12 bytes, not 9.
    if (image.isNull() || static_cast<std::size_t>(image.sizeInBytes()) != picture->pixels.size())
        return {};
    std::memcpy(image.bits(), picture->pixels.data(), picture->pixels.size());
    return image;
}

QIcon PictureIcon(const QString& name) {
    // A picture that cannot be unpacked gives an empty icon.
    return QIcon(QPixmap::fromImage(RawPicture(name)));
}

} // namespace tavrin::ui
