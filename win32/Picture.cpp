#include "Picture.h"

#include <wincodec.h>

#include <algorithm>
#include <array>
#include <vector>

namespace tavrin::win32 {

HBITMAP LoadPicture(int id, int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found)
        return nullptr;
    const HGLOBAL loaded = LoadResource(module, found);
    auto* bytes = static_cast<BYTE*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    if (!bytes || size == 0)
        return nullptr;

    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
        return nullptr;
    std::vector<BYTE> source;
    UINT sourceWidth = 0, sourceHeight = 0;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    if (SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromMemory(bytes, size)) &&
        SUCCEEDED(
            factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                        nullptr, 0.0, WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&sourceWidth, &sourceHeight))) {
        source.resize(std::size_t{sourceWidth} * sourceHeight * 4);
        if (FAILED(converter->CopyPixels(nullptr, sourceWidth * 4, static_cast<UINT>(source.size()),
                                         source.data())))
            source.clear();
    }
    for (IUnknown* object : std::initializer_list<IUnknown*>{converter, frame, decoder, stream, factory}) {
        if (object)
            object->Release();
    }
    if (source.empty())
        return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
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
    const double sx = static_cast<double>(sourceWidth) / width;
    const double sy = static_cast<double>(sourceHeight) / height;
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(y * sy);
        const int y1 =
            std::max(y0 + 1, std::min(static_cast<int>((y + 1) * sy), static_cast<int>(sourceHeight)));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(x * sx);
            const int x1 =
                std::max(x0 + 1, std::min(static_cast<int>((x + 1) * sx), static_cast<int>(sourceWidth)));
            std::array<unsigned, 4> sum{};
            for (int v = y0; v < y1; ++v) {
                const BYTE* row =
                    &source[(static_cast<std::size_t>(v) * sourceWidth + static_cast<std::size_t>(x0)) * 4];
                for (int u = x0; u < x1; ++u, row += 4) {
                    for (std::size_t c = 0; c < 4; ++c)
                        sum[c] += row[c];
                }
            }
            const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            BYTE* out = &target[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x)) *
                                4];
            for (std::size_t c = 0; c < 4; ++c)
                out[c] = static_cast<BYTE>((sum[c] + count / 2) / count);
        }
    }
    return picture;
}

void DrawPicture(HDC dc, HBITMAP picture, POINT at) {
    if (!picture)
        return;
    BITMAP info{};
    GetObjectW(picture, sizeof info, &info);
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, picture);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, at.x, at.y, info.bmWidth, info.bmHeight, memory, 0, 0, info.bmWidth, info.bmHeight, blend);
    SelectObject(memory, old);
    DeleteDC(memory);
}

} // namespace tavrin::win32
