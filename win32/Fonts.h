#pragma once

#include "rules/Forms.h"

#include <windows.h>

#include <string>

// The layout's fonts: the families it names, at a character height given at 120 dpi.
namespace tavrin::win32 {

using Family = rules::forms::Family;
using FontStyle = rules::forms::Font;
// The font at `dpi`; fonts live as long as the program. Where a family is missing, the closest
// face the system has takes its place.
HFONT Font(const FontStyle& style, UINT dpi);
// The face used for a family on this system.
const std::wstring& FaceName(Family family);

} // namespace tavrin::win32
