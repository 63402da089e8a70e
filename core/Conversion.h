#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

using UnitRow = std::array<std::string, 5>; // unit name, ratio, offset, maximum, minimum

// `decimal` is the user's decimal symbol: it reads the typed text and writes the texts shown. A row's
// numbers are table texts, read with "." whatever the symbol: the table's fields are separated by
// commas, so a number there can never carry a decimal comma.

// Checks the text typed for unit n (1-based) against its bounds.
// Rejected -> std::nullopt; Accepted -> the base value.
// A bad table text throws NumberTextError; float faults throw FloatError.
std::optional<double> ConvertEntry(const std::vector<UnitRow>& rows, int n, std::string_view typed,
                                   char decimal = '.');

// The text shown for one unit at a base value: ConvertedText(base x ratio + offset).
std::string UnitValueText(const UnitRow& row, double base, char decimal = '.');

} // namespace tavrin
