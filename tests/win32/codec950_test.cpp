// The Windows face's Big5 converter, which goes through the system's code page 950 tables: it must
// give back the table's bytes exactly and refuse what Big5 cannot hold, whatever the system's own
// code page; and the boxes that show what it gives.
#include "core/DefaultTable.h"
#include "core/Errors.h"
#include "core/LineList.h"
#include "win32/Boxes.h"
#include "win32/Text.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

using tavrin::win32::Codec950;

TEST(Codec950, EveryLineOfTheBuiltInTableComesBackByteForByte) {
    const Codec950 codec;
    tavrin::LineList table;
    table.SetText(tavrin::DefaultTableText());
    ASSERT_EQ(table.Count(), 117u);
    for (std::size_t i = 0; i < table.Count(); ++i) {
        const std::string& line = table.Line(i);
        EXPECT_EQ(codec.ToBig5(codec.FromBig5(line)), line) << "line " << i + 1;
    }
}

struct Encoding {
    const char* utf8;
    std::optional<std::string> big5;
};

class Codec950Encodes : public testing::TestWithParam<Encoding> {};

TEST_P(Codec950Encodes, AsBig5OrNotAtAll) {
    EXPECT_EQ(Codec950().ToBig5(GetParam().utf8), GetParam().big5);
}

INSTANTIATE_TEST_SUITE_P(Texts, Codec950Encodes,
                         testing::Values(Encoding{"", std::string()},
                                         Encoding{"1.5E-9", std::string("1.5E-9")},
                                         Encoding{"攝氏(℃)", std::string("\xC4\xE1\xA4\xF3(\xA2\x4A)")},
                                         // Hangul, a character outside the BMP, and a letter that a
                                         // best-fit table would turn into a plain "e".
                                         Encoding{"한", std::nullopt}, Encoding{"a😀", std::nullopt},
                                         Encoding{"café", std::nullopt}));

TEST(Codec950, BytesThatAreNotBig5ShowAsReplacementCharactersAndTheRestStillReads) {
    const Codec950 codec;
    // A lead byte with nothing after it, and one followed by a byte that cannot be its trail.
    EXPECT_EQ(codec.FromBig5("\xAA\xF8\xAB\xD7\xA4"), "長度\xEF\xBF\xBD");
    EXPECT_EQ(codec.FromBig5("a\xA4\x0A"
                             "b"),
              "a\xEF\xBF\xBD\nb");
}

TEST(Codec950, AnErrorBoxShowsAQuotedTableTextWholeNulIncluded) {
    static const char field[] = "10\0"
                                "00";
    const tavrin::NumberTextError error(std::string(field, sizeof field - 1));
    const std::wstring text =
        tavrin::win32::BoxText(tavrin::win32::Wide(tavrin::rules::ErrorText(error, Codec950())));
    // The box reads its text up to the first NUL.
    EXPECT_EQ(std::wcslen(text.c_str()), text.size());
    EXPECT_EQ(text, L"'10\u240000' is not a valid floating point value");
}

} // namespace
