#pragma once

// What every window of the face draws with: sizes given in pixels at 120 dpi and scaled by the
// monitor's dpi, the layout's fonts, pictures from the program's resources, panels, labels and buttons.
#include "win32/Button.h"
#include "win32/Colours.h"
#include "win32/Fonts.h"
#include "win32/Label.h"
#include "win32/Layout.h"
#include "win32/MessageLoop.h"
#include "win32/Panel.h"
#include "win32/Picture.h"
#include "win32/Scale.h"
#include "win32/ToolTip.h"
#include "win32/WindowClass.h"
