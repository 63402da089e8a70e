// Prints what the core shows for random typed numbers on every page of the built-in table, and the
// number texts of random extended values: one line each, the same on every CPU. scripts/cross runs it
// built for other CPUs under qemu-user and compares its output with the host's byte for byte.
//   typed_numbers_driver [count, default 200000] [seed]
#include "core/tavrin_core.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace tavrin;

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t m_state;
};

std::string Digits(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + random.Below(10));
    return text;
}

// A text a person might type: any length of digits around the separator, exponents near the ends of
// the double and extended ranges, stray blanks, and now and then something that is not a number.
std::string TypedText(Random& random) {
    std::string text;
    if (random.Below(8) == 0)
        text += ' ';
    if (const int sign = random.Below(4); sign == 0)
        text += '-';
    else if (sign == 1)
        text += '+';
    text += Digits(random, random.Below(3) == 0 ? random.Below(25) : random.Below(8));
    if (random.Below(2) == 0)
        text += '.' + Digits(random, random.Below(3) == 0 ? random.Below(25) : random.Below(8));
    if (random.Below(3) == 0) {
        text += random.Below(2) == 0 ? 'E' : 'e';
        if (const int sign = random.Below(3); sign == 0)
            text += '-';
        else if (sign == 1)
            text += '+';
        static const int kEdges[] = {0,   8,   17,  292,  305,  308,  310,  320,
                                     323, 324, 330, 4900, 4931, 4932, 4950, 4960};
        const int edge = kEdges[random.Below(static_cast<int>(sizeof kEdges / sizeof kEdges[0]))];
        const int exponent = random.Below(2) == 0 ? random.Below(40) : edge + random.Below(7) - 3;
        text += std::to_string(exponent < 0 ? 0 : exponent);
    }
    if (random.Below(50) == 0) {
        // One draw per statement: the order a call's arguments are worked out in differs between compilers.
        const auto where = static_cast<std::size_t>(random.Below(static_cast<int>(text.size()) + 1));
        text.insert(where, 1, "x, .e"[random.Below(5)]);
    }
    return text;
}

// The value of unit `n` at which unit `other` shows zero, written with 15 or 18 digits: typing it
// leaves a difference of nearly equal numbers, where the last bits decide the text shown.
std::string NearZeroText(const std::vector<UnitRow>& rows, int n, int other, int precision) {
    try {
        const std::optional<double> base = ConvertEntry(rows, other, "0");
        if (!base)
            return "0";
        const UnitRow& row = rows[static_cast<std::size_t>(n) - 1];
        const double ratio = HoldAsDouble(ReadNumber(row[1]));
        const double offset = HoldAsDouble(ReadNumber(row[2]));
        return NumberText(Extended(*base) * Extended(ratio) + Extended(offset), precision);
    } catch (const std::exception&) {
        return "0";
    }
}

void Convert(const std::vector<UnitRow>& rows, int n, const std::string& typed) {
    std::string line = std::to_string(n) + " [" + typed + "]";
    try {
        const std::optional<double> base = ConvertEntry(rows, n, typed);
        if (!base) {
            line += " rejected";
        } else {
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (i + 1 != static_cast<std::size_t>(n))
                    line += " " + UnitValueText(rows[i], *base);
        }
    } catch (const std::exception& e) {
        line += std::string(" error: ") + e.what();
    }
    std::printf("%s\n", line.c_str());
}

void ReadAndWrite(const std::string& typed) {
    std::string line = "R [" + typed + "]";
    try {
        const Extended value = ReadNumber(typed);
        const ExtendedBits bits = BitsOf(value);
        char hex[40];
        std::snprintf(hex, sizeof hex, " %04x:%016" PRIx64, bits.signExponent, bits.significand);
        line += hex;
        for (const int p : {2, 9, 13, 15, 18})
            line += " " + NumberText(value, p);
    } catch (const std::exception& e) {
        line += std::string(" error: ") + e.what();
    }
    std::printf("%s\n", line.c_str());
}

// Any finite extended value, denormals included, in every precision.
void WriteBits(Random& random) {
    const std::uint64_t k = random.Next();
    int biased = static_cast<int>(k % 0x7fff);
    if ((k >> 20) % 4 == 0)
        biased = 0x3fff + static_cast<int>((k >> 24) % 201) - 100;
    std::uint64_t significand = random.Next();
    significand = biased == 0 ? significand >> 1 : significand | (1ULL << 63);
    const auto signExponent =
        static_cast<std::uint16_t>(static_cast<unsigned>(biased) | ((k >> 40) & 1U) << 15);
    const Extended value = ExtendedFromBits({signExponent, significand});
    std::printf("N %04x:%016" PRIx64, signExponent, significand);
    for (const int p : {2, 9, 13, 15, 18})
        std::printf(" %s", NumberText(value, p).c_str());
    try {
        std::printf(" %s\n", ConvertedText(HoldAsDouble(value)).c_str());
    } catch (const std::exception& e) {
        std::printf(" error: %s\n", e.what());
    }
}

} // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 200000;
    Random random(argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 0x54617672ULL);
    const LineList table(DefaultTableText());
    std::vector<std::vector<UnitRow>> pages;
    for (const std::string& quantity : MemoToList(table))
        pages.push_back(MemoToGrid(table, quantity));
    for (long i = 0; i < count; ++i) {
        const auto& rows = pages[static_cast<std::size_t>(random.Below(static_cast<int>(pages.size())))];
        const int units = static_cast<int>(rows.size());
        const int n = 1 + random.Below(units);
        std::string typed;
        if (units > 1 && random.Below(4) == 0) {
            int other = 1 + random.Below(units - 1);
            other += other >= n ? 1 : 0;
            typed = NearZeroText(rows, n, other, random.Below(2) == 0 ? 15 : 18);
        } else {
            typed = TypedText(random);
        }
        std::printf("P%zu ", static_cast<std::size_t>(&rows - pages.data()));
        Convert(rows, n, typed);
        if (i % 4 == 0)
            ReadAndWrite(typed);
        if (i % 4 == 1)
            WriteBits(random);
    }
    return 0;
}
