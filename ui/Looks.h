#pragma once

#include "rules/Messages.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>

class QWidget;

namespace tavrin::ui {

// The family names the windows ask for; RegisterFontSubstitutions() maps them to fonts Debian has.
inline const QString kKaiFamily = QStringLiteral("標楷體");
inline const QString kTimesFamily = QStringLiteral("Times New Roman");
inline const QString kSansFamily = QStringLiteral("MS Sans Serif");

// The application title: main window caption and the title of every message box.
inline const QString kAppTitle = QString::fromUtf8(rules::messages::kAppTitle.data(),
                                                   static_cast<qsizetype>(rules::messages::kAppTitle.size()));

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

// Centres a window, frame and all, in its screen's available area; a window too large for it
// keeps its top-left corner (and title bar) on the screen.
void CentreOnScreen(QWidget* window);

// Puts a widget at a 120-dpi rectangle, scaled.
void Place(QWidget* widget, int left, int top, int width, int height);

} // namespace tavrin::ui
