/*
 * Converts between a unit's value and the base value, in both directions. ConvertEntry computes (x
 * - offset) / ratio and UnitValueText computes base x ratio + offset: with ratio 1.8 and offset
 * 32, a typed 212 gives base 100, and base 100 gives 212 again. Inputs and results are held as
 * doubles, while the steps between them stay in Extended.
 */
#include "core/Conversion.h"

#include "core/Errors.h"
#include "core/ExtendedPrecision.h"
#include "core/NumberText.h"

#include <stdexcept>

namespace tavrin {

namespace {

double ReadHeld(const std::string& tableText) {
    return HoldAsDouble(ReadNumber(tableText));
}

} // namespace

std::optional<double> ConvertEntry(const std::vector<UnitRow>& rows, int n, std::string_view typed,
                                   char decimal) {
    const ExtendedPrecision extended;
    Extended typedValue = 0;
    try {
        typedValue = ReadNumber(typed, decimal);
    } catch (const NumberTextError&) {
        return std::nullopt; // a refused key, not an error
    }
    const double x = HoldAsDouble(typedValue);

    if (n < 1 || static_cast<std::size_t>(n) > rows.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(n) + ")");
    const UnitRow& row = rows[static_cast<std::size_t>(n) - 1];
    // Outside the try above, so a bad table text reaches the caller as an error instead of passing
    // for a refused key.
    const double ratio = ReadHeld(row[1]);
    const double offset = ReadHeld(row[2]);
    const double maximum = ReadHeld(row[3]);
    const double minimum = ReadHeld(row[4]);
    // Both bounds are themselves accepted. The negated test also refuses a NaN, which compares
    // false with everything.
    if (x > maximum || !(x >= minimum))
        return std::nullopt;

    const Extended difference = Extended(x) - Extended(offset);
    // Tested before dividing, to tell the two faults apart: with ratio 0 and offset 5, a typed 5
    // is 0/0 and invalid, a typed 6 is a division by zero.
    if (ratio == 0)
        throw FloatError(difference == 0 ? "Invalid floating point operation"
                                         : "Floating point division by zero");
    return HoldAsDouble(difference / Extended(ratio));
}

std::string UnitValueText(const UnitRow& row, double base, char decimal) {
    const ExtendedPrecision extended;
    const double ratio = ReadHeld(row[1]);
    const double offset = ReadHeld(row[2]);
    // Product and sum both in extended: the product is not rounded to a double first.
    const Extended product = Extended(base) * Extended(ratio);
    const Extended value = product + Extended(offset);
    return ConvertedText(HoldAsDouble(value), decimal);
}

} // namespace tavrin
