#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace tavrin::ui {

// The windows' pictures, stored as plain pixels when building (cmake/raw_picture.py) and served as
// ":/<name>.raw": their width and height as 32-bit little-endian numbers, then premultiplied 32-bit
// pixels row by row. Reading one loads no decoder and decodes nothing.

// A copy of the pixels of the picture called `name` ("splash"), in `format` (premultiplied ARGB32, or
// RGB32 for a picture without transparency); a null image when it is missing or damaged.
QImage RawPicture(const QString& name, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// The picture called `name` as an icon, which the toolkit scales down for each size it is drawn at.
QIcon PictureIcon(const QString& name);

} // namespace tavrin::ui
