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
    using rules::forms::Colour;
    switch (role) {
    case Colour::Default:
        return fallback;
    case Colour::Black:
        return colour::kBlack;
    case Colour::White:
        return colour::kWhite;
    case Colour::Blue:
        return colour::kBlue;
    case Colour::Red:
        return colour::kRed;
    case Colour::Green:
        return colour::kGreen;
    case Colour::Yellow:
        return colour::kYellow;
    case Colour::Purple:
        return colour::kPurple;
    case Colour::Teal:
        return colour::kTeal;
    case Colour::Aqua:
        return colour::kAqua;
    case Colour::Maroon:
        return colour::kMaroon;
    }
    return fallback;
}

UINT TextAlign(rules::forms::Align align) {
    switch (align) {
    case rules::forms::Align::Left:
        break;
    case rules::forms::Align::Centre:
        return DT_CENTER;
    case rules::forms::Align::Right:
        return DT_RIGHT;
    }
    return DT_LEFT;
}

HBRUSH SolidBrush(COLORREF colour) {
    static std::map<COLORREF, HBRUSH> brushes;
    if (const auto found = brushes.find(colour); found != brushes.end())
        return found->second;
    return brushes[colour] = CreateSolidBrush(colour);
}

} // namespace tavrin::win32
