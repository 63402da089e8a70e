/*
 * Supplies the controls, drawing and message loops of the program's windows. Panels, labels and
 * buttons are created with zero size; Layout::Apply then gives them place, size and font by
 * scaling design units through Px. Labels and buttons keep their state in a window property, by
 * which DrawOwnControl picks the routine that answers WM_DRAWITEM, and these call PaintPanelGround
 * where the parent shows through. Panels pass other control messages up to their top-level window.
 * Fonts and solid brushes are shared from caches, while a loaded picture belongs to the panel or
 * button that asked for it. RunModal runs a nested loop over HandleMessage until its flag is set.
 */
#include "Ui.h"

#include "Resources.h"
#include "rules/PackedPicture.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vsstyle.h>
#include <wincodec.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <tuple>

namespace tavrin::win32 {

namespace {

// Looks a function up at run time, so the program still starts on a Windows that lacks it.
// GetModuleHandleW finds modules already loaded and loads none. Null comes back when the module or
// the name is missing, so callers need a fallback.
template <typename Function> Function SystemFunction(const wchar_t* module, const char* name) {
    const HMODULE handle = GetModuleHandleW(module);
    if (!handle)
        return nullptr;
    // GetProcAddress gives a generic pointer; the caller names the real type.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

constexpr const wchar_t* kPanelClass = L"TavrinPanel";
// These properties mark a window as one made or set up here. For labels and buttons the value is
// also the pointer to their heap data, which is freed with the window.
constexpr const wchar_t* kLabelProp = L"TavrinLabel";
constexpr const wchar_t* kButtonProp = L"TavrinButton";
constexpr const wchar_t* kNavigationProp = L"TavrinNavigation";

// ---- Fonts ---------------------------------------------------------------------------------------

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) {
    reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(font->lfFaceName);
    // Nonzero keeps the enumeration going; zero would stop it after the first face.
    return 1;
}

// Goes through the candidates in order of preference, so the earliest installed one wins. With
// none installed the first name is returned all the same and GDI substitutes a face for it, so the
// list must not be empty.
std::wstring FirstInstalled(std::initializer_list<const wchar_t*> candidates) {
    std::vector<std::wstring> faces;
    const HDC screen = GetDC(nullptr);
    LOGFONTW any{};
    // DEFAULT_CHARSET with an empty face name asks for the faces of all character sets. A face can
    // be reported several times, which does no harm to the search below.
    any.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(screen, &any, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    ReleaseDC(nullptr, screen);
    for (const wchar_t* candidate : candidates) {
        for (const std::wstring& face : faces) {
            if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, face.c_str(), -1, candidate, -1) ==
                CSTR_EQUAL)
                return face;
        }
    }
    return *candidates.begin();
}

// ---- Panels --------------------------------------------------------------------------------------

struct PanelData {
    PanelStyle style;
    HBITMAP picture = nullptr; // the style's picture at the panel's size
    SIZE pictureSize{};
};

// Reads the user data without looking at the class. TopWindow keeps its own pointer in the same
// slot, so a window of unknown class has to pass IsPanel first. The result is null until
// CreatePanel has stored the data.
PanelData* Panel(HWND window) {
    return reinterpret_cast<PanelData*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace

// Decides by property rather than by id or class. An owner-drawn control made elsewhere gives
// false, so the calling window procedure can pass the message on.
bool DrawOwnControl(LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (GetPropW(item->hwndItem, kButtonProp)) {
        DrawButton(*item);
        return true;
    }
    if (GetPropW(item->hwndItem, kLabelProp)) {
        DrawLabel(*item);
        return true;
    }
    return false;
}

namespace {

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PanelData* data = Panel(window);
    switch (message) {
    case WM_NCDESTROY:
        if (data) {
            if (data->picture)
                DeleteObject(data->picture);
            // WM_NCDESTROY is the last message a window gets, so the data lives through all
            // painting. CreatePanel allocated it.
            delete data;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        }
        break;
    case WM_ERASEBKGND: {
        RECT area;
        GetClientRect(window, &area);
        PaintPanelGround(window, reinterpret_cast<HDC>(wParam), area);
        return 1;
    }
    case WM_SIZE:
        // The bevel and the stretched picture depend on the full size. Repainting just the
        // uncovered strip would leave the old edge standing inside the panel.
        InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_DRAWITEM:
        if (DrawOwnControl(lParam))
            return TRUE;
        [[fallthrough]];
    // WM_DRAWITEM for a control that has neither property joins here. The root's result goes back
    // unchanged, which the WM_CTLCOLOR messages need, as their result is the brush to paint with.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_MEASUREITEM:
        // The top-level window answers for every control on its panels.
        return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The buffer takes 31 characters and the terminator. A longer class name is cut, but still can't
// equal the shorter kPanelClass.
bool IsPanel(HWND window) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return lstrcmpW(name, kPanelClass) == 0;
}

// ---- Buttons -------------------------------------------------------------------------------------

struct ButtonData {
    ButtonKind kind = ButtonKind::Push;
    int pictureId = 0;
    HBITMAP picture = nullptr;
    // The side the picture was loaded for. It starts at 0 and DrawButton asks for at least 1, so
    // the first drawing loads the picture.
    int pictureSide = 0;
    // The mouse is over the button: set by the first move, cleared by WM_MOUSELEAVE.
    bool hot = false;
    // A press that began on this button is still being followed. Push buttons leave this false, as
    // the system follows their presses.
    bool capturing = false;
};

ButtonData* Button(HWND window) {
    return static_cast<ButtonData*>(GetPropW(window, kButtonProp));
}

bool Inside(HWND window, LPARAM lParam) {
    RECT area;
    GetClientRect(window, &area);
    // With the mouse captured, coordinates can be negative. The cast to short restores the sign: a
    // low word of 65531 means 5 pixels left of the button, not far to its right.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return PtInRect(&area, point) != FALSE;
}

// Works in two stages. The first switch serves all kinds with clean-up and the hot state. Push
// buttons then go on to the system's handling, while Flat and Graphic ones enter the second
// switch, which makes a click out of mouse capture, BM_SETSTATE and WM_COMMAND.
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    ButtonData* data = Button(window);
    if (!data)
        return DefSubclassProc(window, message, wParam, lParam);
    const bool keepsFocus = data->kind == ButtonKind::Flat || data->kind == ButtonKind::Graphic;
    switch (message) {
    case WM_NCDESTROY:
        if (data->picture)
            DeleteObject(data->picture);
        RemovePropW(window, kButtonProp);
        delete data;
        // The subclass goes last; the final DefSubclassProc call still carries the message on to
        // the button's own procedure.
        RemoveWindowSubclass(window, ButtonProc, 0);
        return DefSubclassProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        // TrackMouseEvent reports one leave and then stops. The flag asks for it once per visit
        // and, once cleared by WM_MOUSELEAVE, lets the next visit ask again.
        if (!data->hot) {
            data->hot = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            InvalidateRect(window, nullptr, FALSE);
        }
        if (keepsFocus) {
            // During a press, sliding off the button lifts it and sliding back on pushes it in
            // again.
            if (data->capturing)
                SendMessageW(window, BM_SETSTATE, Inside(window, lParam), 0);
            return 0;
        }
        break;
    case WM_MOUSELEAVE:
        data->hot = false;
        InvalidateRect(window, nullptr, FALSE);
        break;
    default:
        break;
    }
    if (!keepsFocus)
        return DefSubclassProc(window, message, wParam, lParam);
    // A button that never takes the focus: the press is followed here, so the button's own
    // handling (which would focus it) never sees the mouse.
    switch (message) {
    case WM_LBUTTONDOWN:
    // The second of two quick presses arrives as a double click. Taken as an ordinary press, it
    // gives a command of its own; otherwise fast clicking would lose every other click.
    case WM_LBUTTONDBLCLK:
        data->capturing = true;
        SetCapture(window);
        SendMessageW(window, BM_SETSTATE, TRUE, 0);
        return 0;
    case WM_LBUTTONUP:
        if (data->capturing) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that branch
            // then finds no press to cancel.
            data->capturing = false;
            ReleaseCapture();
            SendMessageW(window, BM_SETSTATE, FALSE, 0);
            // Releasing outside the button cancels the click. The command goes to the parent, and
            // a panel passes it on to its top-level window. The data isn't touched after this
            // send, since the command's handler may destroy the button.
            if (Inside(window, lParam) && IsWindowEnabled(window)) {
                SendMessageW(GetParent(window), WM_COMMAND,
                             MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), BN_CLICKED),
                             reinterpret_cast<LPARAM>(window));
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture in mid-press, for instance a box that popped up. The
        // button comes up again and no command is sent.
        if (data->capturing) {
            data->capturing = false;
            SendMessageW(window, BM_SETSTATE, FALSE, 0);
        }
        return 0;
    case WM_SETFOCUS:
        // Should anything give it the focus, it goes back where it came from.
        if (wParam)
            SetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    default:
        return DefSubclassProc(window, message, wParam, lParam);
    }
}

// ---- Tool tips -----------------------------------------------------------------------------------

HWND ToolTipOf(HWND root) {
    static std::map<HWND, HWND> tips;
    auto found = tips.find(root);
    if (found != tips.end() && IsWindow(found->second))
        return found->second;
    const HWND tip = CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, root, nullptr, GetModuleHandleW(nullptr), nullptr);
    // A width makes the tip break its lines at CR LF.
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 600);
    tips[root] = tip;
    return tip;
}

// ---- Modal showing -------------------------------------------------------------------------------

bool (*g_keyFilter)(const MSG&) = nullptr;

BOOL CALLBACK CollectEnabled(HWND window, LPARAM list) {
    // Windows that are hidden or already disabled are left out, so RunModal won't enable a window
    // that someone else had disabled.
    if (IsWindowVisible(window) && IsWindowEnabled(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Breaks `text` into the lines that fit `width` in `dc`'s font: at a blank where one is near, else
// between any two characters (Chinese has no blanks between words).
std::vector<std::wstring> WrapLines(HDC dc, const std::wstring& text, int width) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        std::wstring paragraph =
            text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == L'\r')
            paragraph.pop_back();
        std::size_t at = 0;
        // The body runs at least once, so an empty paragraph still yields an empty line: "a", two
        // line feeds and "b" give three lines. A line feed at the very end adds none, because
        // start then equals the text's size.
        do {
            int fit = 0;
            SIZE size{};
            const std::wstring rest = paragraph.substr(at);
            GetTextExtentExPointW(dc, rest.c_str(), static_cast<int>(rest.size()), std::max(width, 1), &fit,
                                  nullptr, &size);
            // At least one character is taken even if none fits, or the loop would never advance.
            std::size_t take = std::max<std::size_t>(1, static_cast<std::size_t>(fit));
            if (take < rest.size()) {
                // The search starts at the first character that doesn't fit, so a blank just after
                // the last fitting word counts. With "ab cd" and room for 2 characters, the blank
                // is at 2, take becomes 3, and the lines are "ab " and "cd". A blank at index 0 is
                // passed over, as it would make a line of nothing but that blank.
                const std::size_t blank = rest.rfind(L' ', take);
                if (blank != std::wstring::npos && blank > 0)
                    take = blank + 1;
            }
            lines.push_back(rest.substr(0, take));
            at += take;
        } while (at < paragraph.size());
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

// ---- Scaling -------------------------------------------------------------------------------------

int Px(int design, UINT dpi) {
    return MulDiv(design, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

// Asks for the window's own dpi first. Where that function is missing, the window is null or the
// answer is 0, the screen's dpi serves instead, and 96 if even that isn't positive. The result is
// therefore never 0.
UINT WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpi = SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    if (getDpi && window) {
        if (const UINT dpi = getDpi(window))
            return dpi;
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// Gives the outer size for a wanted client size. The frame grows outward from 0, 0, so left and
// top usually turn negative: with borders of 8 and a top of 31, a client of 300 by 200 becomes -8,
// -31, 308, 208, hence 316 by 239. No menu bar is counted.
SIZE FrameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
    using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = SystemFunction<AdjustFn>(L"user32.dll", "AdjustWindowRectExForDpi");
    // The older call is the fallback when the dpi-aware one is missing or fails; it takes no dpi.
    RECT frame{0, 0, width, height};
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void CentreOnScreen(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame;
    GetWindowRect(window, &frame);
    // The work area leaves out the task bar. On one of 1920 by 1040 starting at 0, 0, a window of
    // 800 by 600 goes to 560, 220.
    const RECT& area = monitor.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    // A window larger than the work area would start off the screen: at a height of 1200 in 1040,
    // top would be -80. The limit keeps its upper left corner, and so its caption, in view.
    SetWindowPos(window, nullptr, std::max(left, static_cast<int>(area.left)),
                 std::max(top, static_cast<int>(area.top)), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Fonts ---------------------------------------------------------------------------------------

const std::wstring& FaceName(Family family) {
    // 標楷體 is a Kai (regular script) face: another Kai face takes its place where it is missing
    // (AR PL UKai through fontconfig under Wine). Times New Roman's stand-ins have its widths; Wine
    // draws Liberation Serif with sans-serif letters, so Nimbus Roman comes first.
    static const std::array<std::wstring, 3> faces{
        FirstInstalled({L"標楷體", L"DFKai-SB", L"AR PL UKai TW", L"AR PL UKai HK", L"AR PL UKai CN",
                        L"KaiTi", L"楷体"}),
        FirstInstalled({L"Times New Roman", L"Nimbus Roman", L"Liberation Serif", L"Tinos"}),
        FirstInstalled({L"MS Sans Serif", L"Microsoft Sans Serif", L"Liberation Sans", L"Arial"}),
    };
    // The enum value is the index, so the order of Family and of this array must agree. The
    // installed faces are searched once, at the first call; a font added later isn't noticed.
    return faces[static_cast<std::size_t>(family)];
}

// Fonts are cached by family, pixel height and weight, so design heights that round to the same
// pixel height share one. The cache keeps the handles and controls go on using them, so a caller
// must not delete one.
HFONT Font(const FontStyle& style, UINT dpi) {
    static std::map<std::tuple<int, int, bool>, HFONT> fonts;
    const int height = Px(style.height, dpi);
    const auto key = std::make_tuple(static_cast<int>(style.family), height, style.bold);
    if (const auto found = fonts.find(key); found != fonts.end())
        return found->second;
    // A negative height asks for the height of the characters themselves; a positive one would
    // include the internal leading and give smaller letters.
    const HFONT font = CreateFontW(-height, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, FaceName(style.family).c_str());
    fonts[key] = font;
    return font;
}

// ---- Colours -------------------------------------------------------------------------------------

bool HighContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

// One brush for each colour, kept by the cache. Callers paint with it and must not delete it.
HBRUSH SolidBrush(COLORREF colour) {
    static std::map<COLORREF, HBRUSH> brushes;
    if (const auto found = brushes.find(colour); found != brushes.end())
        return found->second;
    return brushes[colour] = CreateSolidBrush(colour);
}

// ---- Pictures ------------------------------------------------------------------------------------

HBITMAP LoadPicture(int id, int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found)
        return nullptr;
    const HGLOBAL loaded = LoadResource(module, found);
    // The bytes belong to the loaded module and need no release. The WIC stream reads them in
    // place.
    auto* bytes = static_cast<BYTE*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    if (!bytes || size == 0)
        return nullptr;

    std::vector<BYTE> decoded;
    UINT sourceWidth = 0, sourceHeight = 0;
    if (auto packed = rules::UnpackPicture({reinterpret_cast<const char*>(bytes), size})) {
        // Drawn as the program starts: no image decoder is loaded for it.
        decoded = std::move(packed->pixels);
        sourceWidth = packed->width;
        sourceHeight = packed->height;
    } else {
        IWICImagingFactory* factory = nullptr;
        // This path needs COM initialised on the calling thread; without it the call fails and no
        // picture results.
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
            return nullptr;
        IWICStream* stream = nullptr;
        IWICBitmapDecoder* decoder = nullptr;
        IWICBitmapFrameDecode* frame = nullptr;
        IWICFormatConverter* converter = nullptr;
        // The chain stops at the first failure and leaves the later pointers null, which the
        // release loop skips. PBGRA has the colours already multiplied by alpha, the form that
        // AlphaBlend expects in DrawPicture.
        if (SUCCEEDED(factory->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromMemory(bytes, size)) &&
            SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                       &decoder)) &&
            SUCCEEDED(decoder->GetFrame(0, &frame)) &&
            SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                            nullptr, 0.0, WICBitmapPaletteTypeCustom)) &&
            SUCCEEDED(converter->GetSize(&sourceWidth, &sourceHeight))) {
            // The rows follow each other without padding: 100 by 50 pixels take 20000 bytes at 400
            // per row. The averaging below counts on this.
            decoded.resize(std::size_t{sourceWidth} * sourceHeight * 4);
            if (FAILED(converter->CopyPixels(nullptr, sourceWidth * 4, static_cast<UINT>(decoded.size()),
                                             decoded.data())))
                decoded.clear();
        }
        for (IUnknown* object :
             std::initializer_list<IUnknown*>{converter, frame, decoder, stream, factory}) {
            if (object)
                object->Release();
        }
    }
    if (decoded.empty())
        return nullptr;
    const BYTE* source = decoded.data();

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, in the order of the source. A positive one would
    // turn the picture upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!picture || !bits)
        return picture;
    // Each target pixel is the average of the source area it covers, so pictures drawn large stay
    // smooth at every size (the system's own scaler may only pick the nearest pixel).
    auto* target = static_cast<BYTE*>(bits);
    // Source pixels per target pixel. Shrinking 300 to 100 gives 3, so target column 1 averages
    // the source columns 3, 4 and 5.
    const double sx = static_cast<double>(sourceWidth) / width;
    const double sy = static_cast<double>(sourceHeight) / height;
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(y * sy);
        const int y1 =
            std::max(y0 + 1, std::min(static_cast<int>((y + 1) * sy), static_cast<int>(sourceHeight)));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(x * sx);
            // At least one column is read, which matters when enlarging. From 2 to 4 pixels the
            // step is 0.5, so column 0 would run from 0 to 0 and count would be zero; the limit
            // makes it read source column 0.
            const int x1 =
                std::max(x0 + 1, std::min(static_cast<int>((x + 1) * sx), static_cast<int>(sourceWidth)));
            std::array<unsigned, 4> sum{};
            for (int v = y0; v < y1; ++v) {
                const BYTE* row =
                    source + (static_cast<std::size_t>(v) * sourceWidth + static_cast<std::size_t>(x0)) * 4;
                for (int u = x0; u < x1; ++u, row += 4) {
                    for (std::size_t c = 0; c < 4; ++c)
                        sum[c] += row[c];
                }
            }
            const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            BYTE* out = &target[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x)) *
                                4];
            // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
            // Because the colours are premultiplied, transparent pixels add no tint to the
            // average.
            for (std::size_t c = 0; c < 4; ++c)
                out[c] = static_cast<BYTE>((sum[c] + count / 2) / count);
        }
    }
    return picture;
}

// Draws at the bitmap's own size, so any scaling has to be done in LoadPicture. A null picture
// draws nothing, so callers can pass on a failed load.
void DrawPicture(HDC dc, HBITMAP picture, POINT at) {
    if (!picture)
        return;
    BITMAP info{};
    GetObjectW(picture, sizeof info, &info);
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, picture);
    // The constant alpha of 255 leaves transparency to the pixels' own alpha channel.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, at.x, at.y, info.bmWidth, info.bmHeight, memory, 0, 0, info.bmWidth, info.bmHeight, blend);
    // The bitmap must leave the memory context before that is deleted; a bitmap still selected
    // somewhere can't be deleted by its owner.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// ---- Layout --------------------------------------------------------------------------------------

void Layout::Add(HWND control, Box design) {
    m_items.push_back({control, design, false, {}, false});
}

void Layout::Add(HWND control, Box design, FontStyle font) {
    m_items.push_back({control, design, true, font, false});
}

// Only the left and top of the box count here, since Apply measures the text for the size.
void Layout::AddFitted(HWND control, Box design, FontStyle font) {
    m_items.push_back({control, design, true, font, true});
}

// Computes every place from the design units, never from the last placing, so going back and forth
// between monitors adds no rounding drift. The controls must still exist, as the items keep plain
// handles.
void Layout::Apply(UINT dpi) const {
    for (const Item& item : m_items) {
        int width = Px(item.design.width, dpi);
        int height = Px(item.design.height, dpi);
        if (item.hasFont) {
            const HFONT font = Font(item.font, dpi);
            // No redraw is asked for here; a visible control is invalidated once, after it has its
            // new place.
            SendMessageW(item.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            if (item.fitText) {
                const std::wstring text = WindowText(item.control);
                const HDC dc = GetDC(item.control);
                const HGDIOBJ old = SelectObject(dc, font);
                SIZE size{};
                GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
                TEXTMETRICW metrics{};
                GetTextMetricsW(dc, &metrics);
                SelectObject(dc, old);
                ReleaseDC(item.control, dc);
                // The height comes from the font, so an empty text still gets a full line. A text
                // set later keeps this width until the next Apply.
                width = size.cx + 1;
                height = metrics.tmHeight;
            }
        }
        SetWindowPos(item.control, nullptr, Px(item.design.left, dpi), Px(item.design.top, dpi), width,
                     height, SWP_NOZORDER | SWP_NOACTIVATE);
        // A control not on the screen is drawn whole when it shows; marking it costs a server round trip.
        if (IsWindowVisible(item.control))
            InvalidateRect(item.control, nullptr, TRUE);
    }
}

// ---- Panels --------------------------------------------------------------------------------------

HWND CreatePanel(HWND parent, const PanelStyle& style, bool visible) {
    RegisterWindowClass(kPanelClass, PanelProc);
    const HWND panel =
        CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"",
                        WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0), 0, 0, 0, 0,
                        parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Stored after creation, so PanelProc sees null data for the messages sent during
    // CreateWindowExW and has to cope with that. The panel owns the copy of the style.
    SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PanelData{style, nullptr, {}}));
    return panel;
}

// Paints the part of a panel's ground that lies in area, given in the panel's client coordinates.
// Labels and buttons call it too, with a shifted origin, to show their parent behind them. For a
// window that isn't a panel, such as a TopWindow, the brush of its class is used.
void PaintPanelGround(HWND panel, HDC dc, const RECT& area) {
    PanelData* data = IsPanel(panel) ? Panel(panel) : nullptr;
    if (!data) {
        auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(panel, GCLP_HBRBACKGROUND));
        // A class background may be a colour index plus 1 instead of a real handle: COLOR_BTNFACE,
        // 15, is stored as 16. No brush at all gives index -1, for which GetSysColorBrush returns
        // null, and the line below falls back on the button face.
        if (reinterpret_cast<UINT_PTR>(brush) <= COLOR_MENUBAR + 1)
            brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<UINT_PTR>(brush)) - 1);
        FillRect(dc, &area, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    const PanelStyle& style = data->style;
    RECT client;
    GetClientRect(panel, &client);
    // A negative sysColour means that the style's own ground colour applies.
    const HBRUSH ground = style.sysColour >= 0 ? GetSysColorBrush(style.sysColour) : SolidBrush(style.ground);
    FillRect(dc, &area, ground);
    RECT inside = client;
    if (style.raisedBevel) {
        // The edge is drawn along the whole client area even when just a part is painted, so it
        // lines up whoever calls. The picture then starts one pixel further in.
        DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
        InflateRect(&inside, -1, -1);
    }
    if (style.picture && !HighContrast()) {
        const SIZE wanted{inside.right - inside.left, inside.bottom - inside.top};
        // Scaling is costly, so the result is kept until the inside of the panel changes size.
        if (!data->picture || data->pictureSize.cx != wanted.cx || data->pictureSize.cy != wanted.cy) {
            if (data->picture)
                DeleteObject(data->picture);
            data->picture = LoadPicture(style.picture, wanted.cx, wanted.cy);
            data->pictureSize = wanted;
        }
        if (data->picture) {
            // The picture is drawn whole, so the clip holds it to the area asked for. The former
            // clip is put back afterwards because the caller goes on using the context; with none
            // before, null removes this one.
            const HRGN old = CreateRectRgn(0, 0, 0, 0);
            const bool hadClip = GetClipRgn(dc, old) == 1;
            IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
            DrawPicture(dc, data->picture, {inside.left, inside.top});
            SelectClipRgn(dc, hadClip ? old : nullptr);
            DeleteObject(old);
        }
    }
}

// ---- Labels --------------------------------------------------------------------------------------

void DrawTextLines(HDC dc, const std::wstring& text, RECT area, UINT align, bool wrap, int lineStep) {
    if (!wrap && text.find(L'\n') == std::wstring::npos) {
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                  align | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        return;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int step = lineStep > 0 ? lineStep : metrics.tmHeight;
    // Kept whole: a line too long for the width runs on rather than wrap, unless wrapping is asked.
    const int width = wrap ? area.right - area.left : 1 << 20;
    int top = area.top;
    for (const std::wstring& line : WrapLines(dc, text, width)) {
        // The row is as high as the font, while step sets the distance to the next: with a font
        // height of 16 and a step of 20, rows start at 0, 20 and 40. DT_NOCLIP lets lines run past
        // the area.
        RECT row{area.left, top, area.right, top + metrics.tmHeight};
        DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &row,
                  align | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        top += step;
    }
}

HWND CreateLabel(HWND parent, const std::wstring& text, const LabelStyle& style) {
    const HWND label = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0,
                                       0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The property owns this copy of the style, so the caller's may go. The subclass below frees
    // it when the label is destroyed.
    SetPropW(label, kLabelProp, new LabelStyle(style));
    SetWindowSubclass(
        label,
        [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
            if (message == WM_NCDESTROY) {
                delete static_cast<LabelStyle*>(RemovePropW(window, kLabelProp));
            } else if (message == WM_SETTEXT) {
                const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                // The new text is stored first and the label then marked for painting, as
                // DrawLabel reads the text from the window.
                InvalidateRect(window, nullptr, TRUE);
                return result;
            } else if (message == WM_ERASEBKGND) {
                // DrawLabel fills the whole ground itself. Erasing before it would flicker.
                return 1;
            }
            return DefSubclassProc(window, message, wParam, lParam);
        },
        0, 0);
    return label;
}

void SetLabelColour(HWND label, COLORREF text) {
    // A window without the property is left alone, and an unchanged colour causes no repaint, so
    // this can be called often.
    if (auto* style = static_cast<LabelStyle*>(GetPropW(label, kLabelProp)); style && style->text != text) {
        style->text = text;
        InvalidateRect(label, nullptr, TRUE);
    }
}

void DrawLabel(const DRAWITEMSTRUCT& item) {
    const auto* style = static_cast<const LabelStyle*>(GetPropW(item.hwndItem, kLabelProp));
    if (!style)
        return;
    const HWND parent = GetParent(item.hwndItem);
    RECT area = item.rcItem;
    const bool contrast = HighContrast();
    if (style->transparent && !contrast) {
        // The parent's ground under the label, drawn in the parent's coordinates.
        POINT origin{0, 0};
        // For a label at 10, 20 in its parent, origin becomes 10, 20. Moving the viewport by -10,
        // -20 then puts the parent's point 10, 20 on the label's 0, 0, and the parent's picture
        // continues unbroken beneath the text.
        MapWindowPoints(item.hwndItem, parent, &origin, 1);
        const int saved = SaveDC(item.hDC);
        SetViewportOrgEx(item.hDC, -origin.x, -origin.y, nullptr);
        RECT under = area;
        OffsetRect(&under, origin.x, origin.y);
        PaintPanelGround(parent, item.hDC, under);
        RestoreDC(item.hDC, saved);
    } else {
        // High contrast overrides the style's colours, here and for the text, so both come from
        // the system's window pair.
        FillRect(item.hDC, &area, contrast ? GetSysColorBrush(COLOR_WINDOW) : SolidBrush(style->ground));
    }
    const std::wstring text = WindowText(item.hwndItem);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    // Until Layout has sent WM_SETFONT the control has no font of its own and the stock one stands
    // in.
    const HGDIOBJ old = SelectObject(item.hDC, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, contrast ? GetSysColor(COLOR_WINDOWTEXT) : style->text);
    // A lineHeight in the style is in design units and scaled here; 0 leaves the step to the font.
    DrawTextLines(item.hDC, text, area, style->align, style->wrap,
                  style->lineHeight ? Px(style->lineHeight, WindowDpi(item.hwndItem)) : 0);
    SelectObject(item.hDC, old);
}

// ---- Buttons -------------------------------------------------------------------------------------

HWND CreateButton(HWND parent, int id, const std::wstring& text, ButtonKind kind, int picture) {
    // Flat and Graphic buttons refuse the focus in ButtonProc, so the Tab key must pass them by.
    const DWORD tab = kind == ButtonKind::Push ? WS_TABSTOP : 0;
    const HWND button = CreateWindowExW(
        0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | tab, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // Only the id of the picture is kept for now. DrawButton loads the bitmap once the button has
    // a size.
    SetPropW(button, kButtonProp, new ButtonData{kind, picture, nullptr, 0, false, false});
    SetWindowSubclass(button, ButtonProc, 0, 0);
    return button;
}

void AddToolTip(HWND control, const std::wstring& tip) {
    const HWND root = GetAncestor(control, GA_ROOT);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    std::wstring text = tip;
    tool.lpszText = text.data();
    SendMessageW(ToolTipOf(root), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Paints in layers: the parent's ground, the button's face, then picture, text and focus frame.
// The ground comes first for all kinds, because a themed button has see-through corners and a flat
// one at rest shows no face at all.
void DrawButton(const DRAWITEMSTRUCT& item) {
    ButtonData* data = Button(item.hwndItem);
    if (!data)
        return;
    const HDC dc = item.hDC;
    RECT area = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool flat = data->kind == ButtonKind::Flat || data->kind == ButtonKind::Graphic;
    const HWND parent = GetParent(item.hwndItem);

    // The ground: the parent's under a flat button, the system's push button otherwise.
    POINT origin{0, 0};
    MapWindowPoints(item.hwndItem, parent, &origin, 1);
    {
        const int saved = SaveDC(dc);
        SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
        RECT under = area;
        OffsetRect(&under, origin.x, origin.y);
        PaintPanelGround(parent, dc, under);
        RestoreDC(dc, saved);
    }
    if (flat) {
        if (pressed)
            DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT);
        else if (data->hot)
            DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
    } else if (const HTHEME theme = OpenThemeData(item.hwndItem, L"BUTTON")) {
        // Disabled outranks pressed, and pressed outranks hot. Without a theme, the classic frame
        // below shows just the pressed state.
        const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : data->hot ? PBS_HOT : PBS_NORMAL;
        DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &area, nullptr);
        CloseThemeData(theme);
    } else {
        DrawFrameControl(dc, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    }

    const UINT dpi = WindowDpi(item.hwndItem);
    RECT content = area;
    // An example at 96 dpi, with the design at 120: a button of 75 by 23 is inset by 3 and 2,
    // which leaves 69 by 19 for the content. The picture's side is then the smaller of 19 and 19,
    // and text beside it starts at 3 + 19 + 2 = 24.
    InflateRect(&content, -Px(4, dpi), -Px(3, dpi));
    if (pressed)
        OffsetRect(&content, 1, 1);
    // A Graphic button may have a window text, but it isn't drawn, so its picture is centred.
    const std::wstring text = data->kind == ButtonKind::Graphic ? std::wstring() : WindowText(item.hwndItem);
    if (data->pictureId) {
        const int side = std::max(1, std::min(static_cast<int>(content.bottom - content.top), Px(24, dpi)));
        if (side != data->pictureSide) {
            if (data->picture)
                DeleteObject(data->picture);
            data->picture = LoadPicture(data->pictureId, side, side);
            // Noted even when loading failed, so a bad picture isn't tried again at every
            // painting, but only when the side changes.
            data->pictureSide = side;
        }
        const int top = content.top + (content.bottom - content.top - side) / 2;
        const int left =
            text.empty() ? content.left + (content.right - content.left - side) / 2 : content.left;
        DrawPicture(dc, data->picture, {left, top});
        if (!text.empty())
            content.left += side + Px(2, dpi);
    }
    if (!text.empty()) {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
        const HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &content,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    // ODS_NOFOCUSRECT is set while Windows hides the focus cues, usually until the keyboard is
    // used.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = area;
        InflateRect(&focus, -Px(3, dpi), -Px(3, dpi));
        DrawFocusRect(dc, &focus);
    }
}

// Can be called before every window that is created. Once a name is registered, later calls change
// nothing, so the first caller's procedure, background and icon stay.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int background, bool icon) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    if (GetClassInfoExW(instance, name, &type))
        return;
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows expects the colour index plus 1, so that index 0 differs from no brush.
    // PaintPanelGround undoes this. A negative background leaves the class without a brush.
    if (background >= 0)
        type.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
    if (icon) {
        type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TAVRIN));
        type.hIconSm =
            static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TAVRIN), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    }
    type.lpszClassName = name;
    RegisterClassExW(&type);
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One more place for the terminator that GetWindowTextW writes.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    // The length asked for first may be larger than the text really is, so the count actually
    // copied decides.
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// ---- Message loops -------------------------------------------------------------------------------

void SetKeyFilter(bool (*filter)(const MSG& message)) {
    // There is one filter for all windows, modal loops included; null takes it away.
    g_keyFilter = filter;
}

void EnableNavigation(HWND window) {
    // The value is a mere mark; HandleMessage tests that it isn't null.
    SetPropW(window, kNavigationProp, reinterpret_cast<HANDLE>(1));
}

// Offers a message to the key filter first, then to dialog navigation, and dispatches it last.
// Whoever takes it ends the matter: IsDialogMessageW dispatches by itself, so going on would
// deliver the message twice. Thread messages have no window and skip the navigation.
void HandleMessage(MSG& message) {
    if (g_keyFilter && g_keyFilter(message))
        return;
    if (message.hwnd) {
        const HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (root && GetPropW(root, kNavigationProp) && IsDialogMessageW(root, &message))
            return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// Presses the focused button if it came from CreateButton and lies in this window, which must be a
// top-level one for the comparison to hold. False tells the caller that nothing was pressed and
// the key is still free.
bool PressFocusedButton(HWND window) {
    const HWND focus = GetFocus();
    if (!focus || GetAncestor(focus, GA_ROOT) != window || !GetPropW(focus, kButtonProp))
        return false;
    SendMessageW(focus, BM_CLICK, 0, 0);
    return true;
}

// Shows a window and returns when done turns true. The flag is taken by reference because message
// handlers set it while the loop runs; a copy would never change. The window is hidden at the end,
// not destroyed, so the caller can still read its controls.
void RunModal(HWND window, const bool& done, HWND focus) {
    std::vector<HWND> disabled;
    // Nesting works because only enabled windows are listed. With A and B open, box C disables
    // both; a box D opened from C finds C alone enabled, and gives back C alone.
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&disabled));
    // The window itself may already be visible and must not be disabled with the others.
    disabled.erase(std::remove(disabled.begin(), disabled.end(), window), disabled.end());
    for (const HWND other : disabled)
        EnableWindow(other, FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    if (focus)
        SetFocus(focus);
    MSG message;
    bool quit = false;
    WPARAM code = 0;
    while (!done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            // GetMessageW has taken WM_QUIT out of the queue. The exit code is kept and posted
            // again below, so that the outer loop ends as well.
            code = message.wParam;
            break;
        }
        if (got < 0)
            break;
        HandleMessage(message);
    }
    // The owner is enabled again before the window goes, so the activation returns to it.
    for (const HWND other : disabled) {
        // A window from the list may have been destroyed while the loop ran.
        if (IsWindow(other))
            EnableWindow(other, TRUE);
    }
    ShowWindow(window, SW_HIDE);
    if (quit)
        PostQuitMessage(static_cast<int>(code));
}

} // namespace tavrin::win32
