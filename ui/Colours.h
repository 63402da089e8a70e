#pragma once

#include "rules/Forms.h"

#include <QColor>
#include <QPalette>

class QImage;
class QRect;
class QWidget;

namespace tavrin::ui {

// A described colour role; `fallback` where it leaves the colour to the face.
QColor ColourOf(rules::forms::Colour role, const QColor& fallback = Qt::black);

// WCAG 2 relative luminance, from 0 (black) to 1 (white), and the contrast ratio of two colours,
// from 1 to 21.
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast a text may have against what is behind it (WCAG 2, level AA).
inline constexpr double kReadableContrast = 4.5;

// `wanted` where it reads on `background`. Otherwise the same hue mixed with black on a light
// background, no further than it must go, or with white on a dark one, as far as dark and
// high-contrast themes set their own text apart.
QColor ReadableOn(const QColor& wanted, const QColor& background);

// The text colour that reads on most of `area` of a fixed picture.
QColor ReadableOnPicture(const QColor& wanted, const QImage& picture, const QRect& area);

// The desktop's own colour pairs made readable: a selection colour too close to its selected text
// is darkened (or lightened), any other text colour that does not read is moved as ReadableOn does.
QPalette ReadablePalette(const QPalette& desktop);

// Applies ReadablePalette to the application now and again whenever the desktop's theme changes.
void KeepApplicationPaletteReadable();

// The colours the layout gives a widget, kept readable on whatever backgrounds the desktop gives it,
// now and after every later palette change (a theme switched while the program runs):
// - a text role takes `wanted` where it reads; black, the text colour of a light desktop, becomes
//   the desktop's own text colour; any other colour becomes its ReadableOn variant;
// - a background role set to paper is the layout's white on a light desktop and the desktop's own
//   field colour on a dark one, where a white area would glare.
void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& wanted);
void SetPaperColour(QWidget* widget, QPalette::ColorRole role);

} // namespace tavrin::ui
