#pragma once

#include "rules/TextCodec.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::platform {

// Big5 (code page 950) through the C library's "CP950" converter: the code page the table file is
// written in. A byte sequence that is not Big5 decodes as U+FFFD and never stops the decoding.
class Big5Codec final : public rules::TextCodec {
public:
    std::string FromBig5(std::string_view big5) const override;
    std::optional<std::string> ToBig5(std::string_view utf8) const override;
};

// The one codec the program uses.
const rules::TextCodec& Codec();

// The same for the toolkit's texts: table bytes to text for display, and typed text to Big5 bytes
// (nothing when a character has no Big5 form).
QString FromBig5(std::string_view bytes);
std::optional<std::string> ToBig5(const QString& text);

} // namespace tavrin::platform
