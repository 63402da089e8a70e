/*
 * Turns a numbered resource into a bitmap of a wanted size and draws it with its transparency.
 * LoadPicture first has Decode produce premultiplied pixels, from the packed form or through the
 * imaging component, then has Resample average them into a new 32-bit bitmap. DrawPicture later
 * blends that bitmap at its own size. A failure at any decoding step yields an empty result, which
 * callers must test for.
 */
#include "win32/Picture.h"

#include "rules/PackedPicture.h"

#include <wincodec.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tavrin::win32 {

namespace {

// A picture's pixels as decoded: 32-bit premultiplied, row after row.
struct Pixels {
    // Four bytes a pixel with no padding between rows; empty means that decoding failed.
    std::vector<BYTE> data;
    UINT width = 0;
    UINT height = 0;
};

// Resource `id`: packed pixels made when building (the pictures drawn as the program starts, read with
// no decoder, no COM), else a PNG decoded by the system's imaging component; empty when it cannot be.
Pixels Decode(int id) {
    Pixels pixels;
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found)
        return pixels;
    const HGLOBAL loaded = LoadResource(module, found);
    // The bytes belong to the loaded module and stay valid as long as it does, so nothing is freed
    // here.
    auto* bytes = static_cast<BYTE*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    if (!bytes || size == 0)
        return pixels;
    if (auto packed = rules::UnpackPicture({reinterpret_cast<const char*>(bytes), size})) {
        pixels.data = std::move(packed->pixels);
        pixels.width = packed->width;
        pixels.height = packed->height;
        return pixels;
    }

    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    // The chain stops at the first failure, so each step can rely on the ones before it.
    // CoCreateInstance needs COM initialized on this thread; without it the result is empty. Only
    // frame 0 is read, and the converter brings whatever format the file has to premultiplied
    // 32-bit.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.PutVoid())) ||
        FAILED(factory->CreateStream(stream.Put())) || FAILED(stream->InitializeFromMemory(bytes, size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.Put())) ||
        FAILED(decoder->GetFrame(0, frame.Put())) ||
        FAILED(factory->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&pixels.width, &pixels.height)))
        return {};
    // The size is widened before multiplying. A picture of 100 × 50 has rows of 400 bytes and
    // takes 20000 in all.
    pixels.data.resize(std::size_t{pixels.width} * pixels.height * 4);
    // On failure a fresh Pixels is returned, not the one whose size and buffer are already set.
    if (FAILED(converter->CopyPixels(nullptr, pixels.width * 4, static_cast<UINT>(pixels.data.size()),
                                     pixels.data.data())))
        return {};
    return pixels;
}

// `pixels` at width × height: each target pixel is the average of the source area it covers, so
// pictures drawn large stay smooth at every size (the system's own scaler may only pick the nearest
// pixel).
Bitmap Resample(const Pixels& pixels, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so its first row in memory is the top one, as
    // in Pixels.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap picture(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!picture || !bits)
        return picture;
    const std::vector<BYTE>& source = pixels.data;
    const UINT sourceWidth = pixels.width;
    const UINT sourceHeight = pixels.height;
    auto* target = static_cast<BYTE*>(bits);
    // Source pixels per target pixel: above 1 when shrinking, below 1 when enlarging.
    const double sx = static_cast<double>(sourceWidth) / width;
    const double sy = static_cast<double>(sourceHeight) / height;
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(y * sy);
        const int y1 =
            std::max(y0 + 1, std::min(static_cast<int>((y + 1) * sy), static_cast<int>(sourceHeight)));
        for (int x = 0; x < width; ++x) {
            // The span is cut to whole source pixels and holds at least one. From 100 wide to 40,
            // sx is 2.5 and x = 1 averages columns 2 to 4. From 10 wide to 40, sx is 0.25 and x =
            // 5 would span 1 to 1, so the end is raised to 2 and column 1 is copied.
            const int x0 = static_cast<int>(x * sx);
            const int x1 =
                std::max(x0 + 1, std::min(static_cast<int>((x + 1) * sx), static_cast<int>(sourceWidth)));
            std::array<unsigned, 4> sum{};
            for (int v = y0; v < y1; ++v) {
                const BYTE* row =
                    &source[(static_cast<std::size_t>(v) * sourceWidth + static_cast<std::size_t>(x0)) * 4];
                for (int u = x0; u < x1; ++u, row += 4) {
                    // Alpha is summed like the colours. Because these are premultiplied,
                    // transparent pixels add no colour of their own to the edges.
                    for (std::size_t c = 0; c < 4; ++c)
                        sum[c] += row[c];
                }
            }
            const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            BYTE* out = &target[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x)) *
                                4];
            // Adding half the count rounds to the nearest value: a sum of 7 over 4 pixels gives 2,
            // not 1.
            for (std::size_t c = 0; c < 4; ++c)
                out[c] = static_cast<BYTE>((sum[c] + count / 2) / count);
        }
    }
    return picture;
}

} // namespace

Bitmap LoadPicture(int id, int width, int height) {
    // Also keeps Resample from dividing by zero, for instance when a panel has no size yet.
    if (width <= 0 || height <= 0)
        return {};
    const Pixels pixels = Decode(id);
    if (pixels.data.empty())
        return {};
    return Resample(pixels, width, height);
}

void DrawPicture(HDC dc, HBITMAP picture, POINT at) {
    if (!picture)
        return;
    BITMAP info{};
    GetObjectW(picture, sizeof info, &info);
    const MemoryDc memory(dc);
    // Declared after `memory`, so it is destroyed first, while the DC it refers to still exists.
    const Selection selected(memory.Get(), picture);
    // AC_SRC_ALPHA uses each pixel's own alpha and expects premultiplied colours; 255 adds no
    // further fading.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, at.x, at.y, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, info.bmWidth, info.bmHeight,
               blend);
}

} // namespace tavrin::win32
