#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::platform {

// Big5 (code page 950) bytes to text for display; a byte sequence that is not Big5
// shows as U+FFFD and never stops the decoding.
QString FromBig5(std::string_view bytes);

// Text to Big5 bytes; std::nullopt when a character has no Big5 form.
std::optional<std::string> ToBig5(const QString& text);

// The first character of `text` that Big5 cannot hold, or the empty text.
QString FirstNonBig5(const QString& text);

} // namespace tavrin::platform
