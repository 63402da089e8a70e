#pragma once

#include "win32/Handles.h"

#include <windows.h>

// The program's pictures: decoded from its resources and resampled to the size they are drawn at.
namespace tavrin::win32 {

// A picture of the resources, scaled to width × height (premultiplied 32-bit); none when it cannot be read.
Bitmap LoadPicture(int id, int width, int height);
// Draws a premultiplied picture at `at`, its own size.
void DrawPicture(HDC dc, HBITMAP picture, POINT at);

} // namespace tavrin::win32
