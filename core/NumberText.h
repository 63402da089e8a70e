#pragma once

#include "core/Extended.h"

#include <string>
#include <string_view>

namespace tavrin {

// Reads number text in extended precision; throws NumberTextError.
Extended ReadNumber(std::string_view text, char decimal = '.');

// General form with `precision` significant digits (clamped to 2..18).
std::string NumberText(Extended value, int precision, char decimal = '.');

// An entry field's form of a converted value: 9 or 13 significant digits.
std::string ConvertedText(double value, char decimal = '.');

// Unit 1's value for base value 1, written with 15 digits and `decimal`. The ratio and offset are
// table texts, which always use ".".
std::string InitialEntry(std::string_view ratio, std::string_view offset, char decimal = '.');

// Rounds an extended value to the double that holds it; throws FloatError("Floating point overflow").
double HoldAsDouble(Extended value);

} // namespace tavrin
