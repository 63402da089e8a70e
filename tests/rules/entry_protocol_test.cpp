#include "rules/DecimalSymbol.h"
#include "rules/EntryProtocol.h"
#include "rules/TextCodec.h"

#include "Fakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrin::rules {
namespace {

TEST(EntryProtocol, BlankTextIsBlanksAndControlCharactersOnly) {
    for (const char* blank : {"", " ", "   ", "\t\r\n", " \x1f "})
        EXPECT_TRUE(IsBlankText(blank)) << '"' << blank << '"';
    // A full-width space, a no-break space and a number are text.
    for (const char* text : {"0", " .", "\xe3\x80\x80", "\xc2\xa0", " 5 "})
        EXPECT_FALSE(IsBlankText(text)) << '"' << text << '"';
}

struct RoomCase {
    std::size_t limit, length, replaced, room;
};

class TypedRoomTest : public ::testing::TestWithParam<RoomCase> {};

TEST_P(TypedRoomTest, LeavesWhatTheLimitAllows) {
    const RoomCase& c = GetParam();
    EXPECT_EQ(TypedRoom(c.limit, c.length, c.replaced), c.room);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedRoomTest,
                         ::testing::Values(RoomCase{13, 0, 0, 13}, RoomCase{13, 12, 0, 1},
                                           RoomCase{13, 13, 0, 0},
                                           // a selection typed over gives its room back
                                           RoomCase{13, 13, 13, 13}, RoomCase{13, 13, 1, 1},
                                           // the program may have written more than typing could
                                           RoomCase{13, 19, 0, 0}, RoomCase{13, 19, 19, 13},
                                           RoomCase{13, 19, 7, 1}));

TEST(EntryProtocol, NoLimitMeansRoomForAnything) {
    EXPECT_GT(TypedRoom(0, 1000, 0), std::size_t{1} << 30);
}

struct PasteCase {
    const char* clipboard;
    std::size_t room;
    std::optional<std::string> pasted; // nothing: refused whole
};

class PastedTextTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PastedTextTest, TakesTheFirstLineWholeOrNothing) {
    const PasteCase& c = GetParam();
    EXPECT_EQ(PastedText(c.clipboard, c.room), c.pasted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PastedTextTest,
    ::testing::Values(PasteCase{"12.5", 13, "12.5"},
                      // a cell copied from a spreadsheet, a line from a text file
                      PasteCase{"12.5\t\r\n", 13, "12.5"}, PasteCase{"3\r\n4\r\n", 13, "3"},
                      PasteCase{"3\n4", 13, "3"}, PasteCase{"\n4", 13, ""},
                      // tabs inside the line stay (the key-release check refuses them)
                      PasteCase{"1\t2\t", 13, "1\t2"},
                      // exactly the room fits; one more refuses all of it, never another number
                      PasteCase{"1234567890123", 13, "1234567890123"},
                      PasteCase{"12345678901234567890", 13, std::nullopt},
                      PasteCase{"0.0000000000001234", 13, std::nullopt}, PasteCase{"123", 2, std::nullopt},
                      PasteCase{"1", 0, std::nullopt}, PasteCase{"", 0, ""},
                      // the line end and tabs after the value take no room
                      PasteCase{"1234567890123\t\r\n", 13, "1234567890123"},
                      // UTF-16 units: a character outside the BMP takes two
                      PasteCase{"1\xf0\x9f\x98\x80", 2, std::nullopt},
                      PasteCase{"1\xf0\x9f\x98\x80", 3, "1\xf0\x9f\x98\x80"},
                      PasteCase{"\xe5\x85\xac\xe5\xb0\xba", 2, "\xe5\x85\xac\xe5\xb0\xba"}));

TEST(EntryProtocol, AnInputMethodsCommitGoesInWholeOrNotAtAll) {
    EXPECT_EQ(WithinRoom("\xe5\x85\xac\xe5\xb0\xba", 2), "\xe5\x85\xac\xe5\xb0\xba");
    EXPECT_EQ(WithinRoom("\xe5\x85\xac\xe5\xb0\xba", 1), std::nullopt);
}

TEST(DecimalSymbol, ASettingIsUsedWhenNumberTextHasNoOtherUseForIt) {
    struct Case {
        std::u16string setting;
        char used;
    };
    for (const Case& c : {Case{u".", '.'}, Case{u",", ','}, Case{u"'", '\''}, Case{u"/", '/'},
                          // none, or more than one character
                          Case{u"", '.'}, Case{u",,", '.'},
                          // characters a number already has a use for
                          Case{u"5", '.'}, Case{u"0", '.'}, Case{u"-", '.'}, Case{u"+", '.'}, Case{u"e", '.'},
                          Case{u"E", '.'}, Case{u" ", '.'},
                          // beyond ASCII: the Arabic decimal separator, a full-width comma
                          Case{u"\u066b", '.'}, Case{u"\uff0c", '.'}})
        EXPECT_EQ(UsableDecimalSymbol(c.setting), c.used)
            << static_cast<int>(c.setting.empty() ? 0 : c.setting[0]);
}

TEST(EntryProtocol, Utf16LengthCountsAsTheFacesDo) {
    EXPECT_EQ(Utf16Length(""), 0u);
    EXPECT_EQ(Utf16Length("-0.0006213711922373"), 19u);
    EXPECT_EQ(Utf16Length("\xe5\x85\xac\xe5\xb0\xba"), 2u); // 公尺
    EXPECT_EQ(Utf16Length("a\xf0\x9f\x98\x80"
                          "b"),
              4u); // a😀b
}

TEST(EntryProtocol, FirstNonBig5IsOneWholeCharacter) {
    const test::FakeCodec codec;
    EXPECT_EQ(FirstNonBig5(codec, "\xe5\x85\xac\xe5\xb0\xba\xf0\x9f\x98\x80x"), "\xf0\x9f\x98\x80");
    EXPECT_EQ(FirstNonBig5(codec, "ab\xed\x95\x9c"), "\xed\x95\x9c"); // 한
    EXPECT_EQ(FirstNonBig5(codec, "\xe5\x85\xac\xe5\xb0\xba"), "");
}

} // namespace
} // namespace tavrin::rules
