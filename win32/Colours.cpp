/*
 * Turns colour roles into Windows colours, hands out brushes for them and asks the system whether
 * high contrast is on.
 */
#include "win32/Colours.h"

#include <map>

namespace tavrin::win32 {

bool HighContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

COLORREF ColourOf(rules::forms::Colour role, COLORREF fallback) {
    if (role == rules::forms::Colour::Default)
        return fallback;
    const rules::forms::Rgb rgb = rules::forms::RgbOf(role);
    return RGB(rgb.red, rgb.green, rgb.blue);
}

// Each colour's brush is created once and kept for later calls, so callers must not delete it.
HBRUSH SolidBrush(COLORREF colour) {
    static std::map<COLORREF, HBRUSH> brushes;
    if (const auto found = brushes.find(colour); found != brushes.end())
        return found->second;
    return brushes[colour] = CreateSolidBrush(colour);
}

} // namespace tavrin::win32
