#pragma once

// What every window of the face draws with: sizes given in pixels at 120 dpi and scaled by the
// monitor's dpi, the layout's fonts, pictures from the program's resources, panels, labels and buttons.
#include "Button.h"
#include "Colours.h"
#include "Fonts.h"
#include "Label.h"
#include "Layout.h"
#include "MessageLoop.h"
#include "Panel.h"
#include "Picture.h"
#include "Scale.h"
#include "ToolTip.h"
#include "WindowClass.h"
