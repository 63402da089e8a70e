#pragma once

#include <string>
#include <string_view>
#include <vector>

// The help and About window: one window in two roles, chosen by the caption its caller gives it.
namespace tavrin::rules {

inline constexpr std::string_view kAboutCaption = "關於...";
inline constexpr std::string_view kHelpCaption = "設定說明";

// The About panel covers the help text exactly when the caption is "關於...", byte for byte.
inline bool ShowsAbout(std::string_view caption) {
    return caption == kAboutCaption;
}

// The help text for settings mode, line by line (UTF-8), broken by hand to fit the window.
const std::vector<std::string>& HelpLines();

} // namespace tavrin::rules
