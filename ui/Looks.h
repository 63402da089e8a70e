#pragma once

#include "rules/Forms.h"
#include "rules/Messages.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>

#include <string_view>

class QWidget;

namespace tavrin::ui {

// The program's own UTF-8 texts.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The family names the windows ask for; RegisterFontSubstitutions() maps them to fonts Debian has.
inline const QString kKaiFamily = FromUtf8(rules::forms::kKaiFamily);
inline const QString kTimesFamily = FromUtf8(rules::forms::kTimesFamily);
inline const QString kSansFamily = FromUtf8(rules::forms::kSansFamily);

// The application title: main window caption and the title of every message box.
inline const QString kAppTitle = FromUtf8(rules::messages::kAppTitle);

// Once at start-up, before any window exists.
void RegisterFontSubstitutions();

// Once, before the application object is made. The layouts scale themselves from their 120-dpi
// figures; the toolkit's own scaling would lay them out at 96 dpi first and round a second time.
void PrepareScaling();

// Layouts are given in pixels at 120 dpi; this scales them by the primary screen's logical dpi.
double ScaleFactor();
int Scaled(int px120);
QRect ScaledRect(int left, int top, int width, int height);

// A font whose character height is `px120` pixels at 120 dpi (scaled unless `scale` is false).
QFont PixelFont(const QString& family, int px120, bool bold = false, bool scale = true);
QFont PixelFont(const rules::forms::Font& font, bool scale = true);

// Centres a window, frame and all, in its screen's available area; a window too large for it
// keeps its top-left corner (and title bar) on the screen.
void CentreOnScreen(QWidget* window);

// Puts a widget at a 120-dpi rectangle, scaled.
void Place(QWidget* widget, int left, int top, int width, int height);
void Place(QWidget* widget, const rules::forms::Box& box);

// A described control's object name, font, place and accessible name.
void Describe(QWidget* widget, const rules::forms::Control& control);

} // namespace tavrin::ui
