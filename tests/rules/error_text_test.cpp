#include "core/Errors.h"
#include "core/NumberText.h"
#include "rules/Messages.h"
#include "rules/TextCodec.h"

#include "Fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tavrin::rules {
namespace {

constexpr std::string_view kNotANumber = "' is not a valid floating point value";

// The message of the error ReadNumber raises for `text`, as the error box shows it.
std::string ShownRefusal(const std::string& text) {
    try {
        (void)ReadNumber(text);
    } catch (const NumberTextError& error) {
        return ErrorText(error, test::FakeCodec());
    }
    return "(read)";
}

// Boxes always append the full stop, also to a message that has one; an error nothing caught may be
// unknown.
TEST(ErrorText, BoxTextsEndWithAFullStop) {
    EXPECT_EQ(ErrorBoxText("Disk full"), "Disk full.");
    EXPECT_EQ(ErrorBoxText("1.5."), "1.5..");
    const std::runtime_error error("Oops");
    EXPECT_EQ(ApplicationErrorText(&error, test::FakeCodec()), "Oops.");
    EXPECT_EQ(ApplicationErrorText(nullptr, test::FakeCodec()), "Unknown error.");
}

// A table field of any length is quoted by its start, so the box it appears in opens at once; a short
// one whole. A character is never cut in two.
TEST(ErrorText, QuotesAnExcerptOfALongTableText) {
    const std::string chinese = "長度";
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"1.2.3", "1.2.3"},
        {std::string(40, '9') + "x", std::string(40, '9') + "…"},
        {std::string(1000000, '9') + "x", std::string(40, '9') + "…"},
        {"1" + std::string(39, 'x'), "1" + std::string(39, 'x')},
        {"x" +
             [&] {
                 std::string s;
                 for (int i = 0; i < 100000; ++i)
                     s += chinese;
                 return s;
             }(),
         "x" +
             [&] {
                 std::string s;
                 for (int i = 0; i < 19; ++i)
                     s += chinese;
                 return s + "長…";
             }()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.quoted);
        EXPECT_EQ(ShownRefusal(row.text), "'" + row.quoted + std::string(kNotANumber));
    }
}

TEST(ErrorText, NamesAFileTooLargeForATableWithItsSize) {
    EXPECT_EQ(ErrorText(TableFileTooLarge(2147483648u, 8388608u), test::FakeCodec()),
              messages::TableFileTooLarge(2147483648u, 8388608u));
    EXPECT_NE(messages::TableFileTooLarge(2147483648u, 8388608u).find("2,147,483,648"), std::string::npos);
}

// Every box and title that quotes a quantity or a unit keeps to an excerpt of it.
TEST(ErrorText, BoxesQuoteExcerptsOfNames) {
    const std::string name(100000, 'q');
    for (const std::string& text :
         {messages::AddUnitTitle(name), messages::InsertUnitTitle(name),
          messages::ChangeUnitTitle(name, name), messages::RemoveUnitQuestion(name, name),
          messages::NewQuantityUnitTitle(name), messages::RenameQuantityPrompt(name),
          messages::RemoveQuantityQuestion(name), messages::NameInUse(name)}) {
        EXPECT_LT(text.size(), 200u) << text.substr(0, 60);
        EXPECT_NE(text.find(std::string(kExcerptUnits, 'q') + "…"), std::string::npos) << text.substr(0, 60);
    }
    EXPECT_EQ(messages::RemoveQuantityQuestion("長度"), "確定要刪除<<長度>> 整個量別？");
}

} // namespace
} // namespace tavrin::rules
