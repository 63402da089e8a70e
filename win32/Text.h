#pragma once

#include "rules/TextCodec.h"

#include <string>
#include <string_view>

// The face speaks UTF-16 to Windows, UTF-8 to the rules and Big5 (code page 950) to the table,
// whatever code page the system itself runs on.
namespace tavrin::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// Big5 through the system's code page 950 tables.
class Codec950 final : public rules::TextCodec {
public:
    std::string FromBig5(std::string_view big5) const override;
    std::optional<std::string> ToBig5(std::string_view utf8) const override;
};

// A table text (Big5) as a window shows it.
std::wstring WideFromBig5(std::string_view big5);

} // namespace tavrin::win32
