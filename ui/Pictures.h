#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace tavrin::ui {

// The pictures drawn as the program starts, made into packed pixels when building (rules/PackedPicture.h)
// and served as ":/<name>.raw": reading one loads no image decoder.

// A copy of the pixels of the picture called `name` ("splash"), in `format` (premultiplied ARGB32, or
// RGB32 for a picture without transparency); a null image when it is missing or damaged.
QImage RawPicture(const QString& name, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// The picture called `name` as an icon, which the toolkit scales down for each size it is drawn at.
QIcon PictureIcon(const QString& name);

} // namespace tavrin::ui
