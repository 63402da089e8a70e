#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What every window of the face draws with: sizes given in pixels at 120 dpi and scaled by the
// monitor's dpi, the layout's fonts, pictures from the program's resources, panels, labels and buttons.
namespace tavrin::win32 {

inline constexpr UINT kDesignDpi = 120;

// A length of the layout (pixels at 120 dpi) at `dpi`, rounded once.
int Px(int design, UINT dpi);
// The dpi of the monitor a window is on (the system's where the system cannot say).
UINT WindowDpi(HWND window);
// The window rectangle that gives a client area of `width` × `height` at `dpi`.
SIZE FrameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi);
// Centres a top-level window on the work area of its monitor, frame and all.
void CentreOnScreen(HWND window);

enum class Family { Kai, Times, Sans };
struct FontStyle {
    Family family = Family::Sans;
    int height = 13; // character height in pixels at 120 dpi
    bool bold = false;
};
// The font at `dpi`; fonts live as long as the program. Where a family is missing, the closest
// face the system has takes its place.
HFONT Font(const FontStyle& style, UINT dpi);
// The face used for a family on this system.
const std::wstring& FaceName(Family family);

namespace colour {
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 128, 0);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);
inline constexpr COLORREF kPurple = RGB(128, 0, 128);
inline constexpr COLORREF kTeal = RGB(0, 128, 128);
inline constexpr COLORREF kAqua = RGB(0, 255, 255);
} // namespace colour
// High contrast is on: the layout's fixed colours give way to the system's.
bool HighContrast();
HBRUSH SolidBrush(COLORREF colour);

// A picture of the resources, scaled to width × height (premultiplied 32-bit); null when it cannot be read.
HBITMAP LoadPicture(int id, int width, int height);
// Draws a premultiplied picture at `at`, its own size.
void DrawPicture(HDC dc, HBITMAP picture, POINT at);

// A place in the layout: left, top, width × height in pixels at 120 dpi.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};

// Where each child sits at 120 dpi, and with which font; Apply places them all for a dpi.
class Layout final {
public:
    void Add(HWND control, Box design);
    void Add(HWND control, Box design, FontStyle font);
    // A label that takes the size of its text, from its place's top left corner.
    void AddFitted(HWND control, Box design, FontStyle font);
    void Apply(UINT dpi) const;

private:
    struct Item {
        HWND control;
        Box design;
        bool hasFont;
        FontStyle font;
        bool fitText;
    };
    std::vector<Item> m_items;
};

// Look of a label drawn by the face: colours, alignment, wrapping, and a transparent ground that
// shows the parent's picture or colour.
struct LabelStyle {
    COLORREF text = colour::kBlack;
    bool transparent = true;
    COLORREF ground = colour::kWhite;
    UINT align = DT_LEFT; // DT_LEFT, DT_CENTER or DT_RIGHT
    bool wrap = false;
    int lineHeight = 0; // pixels at 120 dpi from one line to the next; 0: the font's own
};

// A container: toolbar, settings panel, page, the hidden holder of the pairs. Its ground is a
// colour or a picture stretched over it; it hands its children's commands, notifications and
// colour questions to its top-level window.
struct PanelStyle {
    int sysColour = COLOR_BTNFACE; // -1: `ground`
    COLORREF ground = colour::kWhite;
    int picture = 0; // a resource stretched inside the bevel
    bool raisedBevel = false;
};
HWND CreatePanel(HWND parent, const PanelStyle& style, bool visible);
// The panel's ground at `point` of its client area, for labels that stand on it.
void PaintPanelGround(HWND panel, HDC dc, const RECT& area);

// Text in `area`, one line or wrapped to its width (between any two characters where no blank is near),
// `lineStep` pixels from one line to the next (0: the font's line height).
void DrawTextLines(HDC dc, const std::wstring& text, RECT area, UINT align, bool wrap, int lineStep = 0);

HWND CreateLabel(HWND parent, const std::wstring& text, const LabelStyle& style);
void SetLabelColour(HWND label, COLORREF text);

// Buttons. A push button takes the focus when clicked; a flat or graphic button never does, so the
// focus stays where the user left it. Every button's window text is its accessible name.
enum class ButtonKind { Push, PushSkipTab, Flat, Graphic };
HWND CreateButton(HWND parent, int id, const std::wstring& text, ButtonKind kind, int picture = 0);
// A tool tip for a control; several lines are separated by CR LF.
void AddToolTip(HWND control, const std::wstring& tip);
// Draws a face-drawn button (called by the container that receives WM_DRAWITEM).
void DrawButton(const DRAWITEMSTRUCT& item);
// Draws a face-drawn label.
void DrawLabel(const DRAWITEMSTRUCT& item);

std::wstring WindowText(HWND window);

// Registers a window class of the program once; `background` is a system colour index or -1 for none,
// and `icon` gives it the program's icon.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int background = -1, bool icon = false);

// Shows `window` modally, with the focus on `focus`: the program's other windows take no input
// until `done` turns true.
void RunModal(HWND window, const bool& done, HWND focus = nullptr);
// A button or label of the face asks its container to draw it; true when it was one.
bool DrawOwnControl(LPARAM drawItem);

// One message of the program's loops: the main window's own keys first (set by SetKeyFilter), then
// the keyboard navigation of the program's windows (Tab between controls), then the usual dispatch.
void HandleMessage(MSG& message);
void SetKeyFilter(bool (*filter)(const MSG& message));
// A top-level window whose controls are walked with Tab.
void EnableNavigation(HWND window);
// Enter on a focused button presses it, as a dialog box does; true when there was one.
bool PressFocusedButton(HWND window);

} // namespace tavrin::win32
