#pragma once

#include <optional>

class QWindow;

namespace tavrin::platform {

// The width of a window's frame on each side, in the window system's pixels.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The frame the window manager gives (or will give, when the window is not shown yet) a top-level
// window; nothing where the window system does not say (off X11, or no window manager answers).
std::optional<FrameExtents> WindowManagerFrame(QWindow& window);

} // namespace tavrin::platform
