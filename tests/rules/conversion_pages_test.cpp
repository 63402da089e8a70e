#include "core/UnitFile.h"
#include "rules/ConversionPages.h"
#include "rules/Messages.h"
#include "rules/TableDocument.h"

#include "Fakes.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin::rules {
namespace {

constexpr int kPairs = ConversionPages::kPairs;
constexpr char kTab = '\t';
constexpr char kEnter = '\r';

// The main window as the conversion steps see it: pages by name, 20 fields with text, caret and a
// whole-text selection, and the keyboard focus. Giving a field the focus selects its text and reports
// the old field left and the new one entered, as a window does.
class FakeWindow final : public ConversionView {
public:
    struct Field {
        std::string text;
        int caret = 0;
        bool selected = false;
        std::optional<std::size_t> page; // nothing: parked
        std::string label;
        bool entered = false;
    };

    void ClearPages() override {
        if (focus != 0)
            LeaveFocus();
        for (Field& field : fields)
            field.page.reset();
        pages.clear();
        active.reset();
    }
    void AddPage(const std::string& quantity, std::size_t units) override {
        pages.push_back({quantity, units});
        if (!active)
            active = 0;
    }
    std::optional<std::size_t> ActivePage() const override { return active; }
    void SetActivePage(std::size_t index) override { active = index; }
    void PlacePair(int n, const std::string& unit, bool clear) override {
        Field& f = field(n);
        f.page = active;
        f.label = unit;
        if (clear)
            f.text.clear();
    }
    std::string Text(int n) const override { return field(n).text; }
    int Caret(int n) const override { return field(n).selected ? 0 : field(n).caret; }
    void SetText(int n, const std::string& text) override {
        field(n).text = text;
        field(n).caret = static_cast<int>(text.size());
        field(n).selected = false;
    }
    void ShowConverted(int n, const std::string& text) override {
        SetText(n, text);
        field(n).caret = 0;
    }
    void FallBack(int n, const std::string& text, int caret) override {
        SetText(n, text);
        field(n).caret = caret;
    }
    void Focus(int n) override {
        if (focus == n)
            return;
        if (focus != 0)
            LeaveFocus();
        focus = n;
        field(n).selected = true;
        rules->EditEnter(n);
    }
    void ShowEntered(int n, bool entered) override { field(n).entered = entered; }

    // A person's keys in the focused field: each goes down, acts, and comes up. '\b' is Backspace,
    // '<' moves the caret left, '>' to the end.
    void Type(const std::string& keys) {
        for (const char key : keys) {
            Press(key);
            Release(key);
        }
    }
    // A key goes down in the focused field and acts there; it stays down until released.
    void Press(char key) {
        rules->EditKeyDown(focus, key);
        Field& f = field(focus);
        if (key == '\b') {
            if (f.selected)
                f.text.clear(), f.caret = 0;
            else if (f.caret > 0)
                f.text.erase(static_cast<std::size_t>(--f.caret), 1);
        } else if (key == '<') {
            f.caret = f.selected ? 0 : std::max(0, f.caret - 1);
        } else if (key == '>') {
            f.caret = static_cast<int>(f.text.size());
        } else {
            if (f.selected)
                f.text.clear(), f.caret = 0;
            if (f.text.size() < kTypedLimit)
                f.text.insert(static_cast<std::size_t>(f.caret++), 1, key);
        }
        f.selected = false;
    }
    // The key comes up in whichever field has the focus now.
    void Release(char key) { rules->EditKeyUp(focus, key); }
    // Tab goes down in the window, which moves the focus at once; it comes up in the field reached.
    void TabTo(int n) {
        rules->KeyWentDown(kTab);
        Focus(n);
        Release(kTab);
    }
    // A click on another tab: the field that has the focus leaves first, on the page being left.
    void PickPage(std::size_t index) {
        if (focus != 0)
            LeaveFocus();
        active = index;
        rules->UserChangedPage();
    }
    std::vector<std::string> Texts(int from, int to) const {
        std::vector<std::string> texts;
        for (int n = from; n <= to; ++n)
            texts.push_back(Text(n));
        return texts;
    }
    Field& field(int n) { return fields.at(static_cast<std::size_t>(n - 1)); }
    const Field& field(int n) const { return fields.at(static_cast<std::size_t>(n - 1)); }

    struct Page {
        std::string quantity;
        std::size_t units;
    };
    std::vector<Page> pages;
    std::optional<std::size_t> active;
    std::array<Field, kPairs> fields{};
    int focus = 0;
    ConversionPages* rules = nullptr;

private:
    void LeaveFocus() {
        const int left = focus;
        focus = 0;
        field(left).selected = false;
        rules->EditEnd(left);
    }
};

std::string Table(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

const std::string kTable =
    Table({"L,m,1,0,9.99999E99,0", "L,mm,1000,0,9.99999E99,0", "L,km,0.001,0,9.99999E99,0",
           "L,ft,3.28083989501312,0,9.99999E99,0", "T,C,1,24,9.99999E99,-273.15",
           "T,F,1.8,75.2,9.99999E99,-459.67", "T,K,1,297.15,9.99999E99,0"});

// A window started on `table` as start-up does, its first field then given the focus.
struct Fixture {
    explicit Fixture(const std::string& table = kTable, char decimal = '.') {
        document.Working().SetText(table);
        window.rules = &pages;
        pages.SetDecimal(decimal);
        try {
            pages.RebuildPages();
        } catch (const std::exception& error) {
            thrown = error.what();
        }
    }
    void Start() { window.Focus(1); }

    TableDocument document{kUnitFileName}; // its table is set here, never read or written
    test::FakeCodec codec;
    test::RecordingDialogs dialogs;
    FakeWindow window;
    ConversionPages pages{document, codec, window, dialogs};
    std::string thrown;
};

TEST(ConversionPages, StartShowsTheFirstPageConvertedFromItsFirstUnit) {
    Fixture f;
    ASSERT_EQ(f.window.pages.size(), 2u);
    EXPECT_EQ(f.window.pages[1].quantity, "T");
    EXPECT_EQ(f.window.active, 0u);
    EXPECT_EQ(f.window.Texts(1, 4), (std::vector<std::string>{"1", "1000", "0.001", "3.280839895013"}));
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(f.pages.OnActivePage(n)) << n;
    EXPECT_FALSE(f.pages.OnActivePage(5));
    EXPECT_EQ(f.window.field(2).label, "mm");
    // Entered without the focus: the window may still be hidden.
    EXPECT_TRUE(f.window.field(1).entered);
    EXPECT_EQ(f.window.focus, 0);
    EXPECT_EQ(f.pages.Field(1).lastText, "1");
    EXPECT_TRUE(f.pages.PageChangeEnabled());
    EXPECT_EQ(f.pages.Pages()[1].entry, "25");
    EXPECT_EQ(f.dialogs.beeps, 0);
}

// Keys typed into field 1 of a page after the focus selected its text: what the field then shows,
// where its caret stands, the beeps, and what field 2 shows.
struct TypingCase {
    const char* name;
    std::size_t page;
    std::string keys;
    std::string text;
    int caret;
    int beeps;
    std::string second;
};

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, ConvertsOrFallsBack) {
    const TypingCase& c = GetParam();
    Fixture f;
    f.window.PickPage(c.page);
    f.window.Type(c.keys);
    EXPECT_EQ(f.window.Text(1), c.text);
    EXPECT_EQ(f.window.Caret(1), c.caret);
    EXPECT_EQ(f.dialogs.beeps, c.beeps);
    EXPECT_EQ(f.window.Text(2), c.second);
    EXPECT_TRUE(f.dialogs.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    ::testing::Values(TypingCase{"Digit", 0, "5", "5", 1, 0, "5000"},
                      TypingCase{"LetterFallsBackWithTheCaret", 0, "5x", "5", 1, 1, "5000"},
                      TypingCase{"MinusAloneIsRefused", 0, "-", "1", 0, 1, "1000"},
                      TypingCase{"LoneDotReadsAsZero", 0, ".", ".", 1, 0, "0"},
                      TypingCase{"BelowTheMinimum", 0, "2<<-", "2", 0, 1, "2000"},
                      TypingCase{"MinusInFront", 1, "5<-", "-5", 1, 0, "23"},
                      TypingCase{"BelowAbsoluteZero", 1, "300<<<-", "300", 0, 1, "572"},
                      // clearing empties every field of the page and beeps; a letter next leaves it empty
                      TypingCase{"DeletingTheLastCharacter", 0, "5\b", "", 0, 1, ""},
                      TypingCase{"LetterAfterClearing", 0, "5\bx", "", 0, 2, ""},
                      TypingCase{"FourteenthKeyIsNotTaken", 0, "12345678901234", "1234567890123", 13, 0,
                                 "1.23456789E15"}),
    [](const ::testing::TestParamInfo<TypingCase>& row) { return row.param.name; });

TEST(ConversionPages, ClearingRemembersNothingAndEmptiesEveryFieldOfThePage) {
    Fixture f;
    f.Start();
    f.window.Type("5\b");
    EXPECT_EQ(f.window.Texts(1, 4), (std::vector<std::string>(4, "")));
    EXPECT_EQ(f.pages.Field(1).lastText, "");
    EXPECT_EQ(f.pages.Field(1).caret, 0);
}

TEST(ConversionPages, EachPageRemembersItsUnitAndEntry) {
    Fixture f;
    f.Start();
    f.window.Focus(3);
    f.window.Type("3");
    EXPECT_EQ(f.window.Text(1), "3000");
    f.window.PickPage(1);
    EXPECT_EQ(f.pages.Pages()[0].unit, 3);
    EXPECT_EQ(f.pages.Pages()[0].entry, "3");
    EXPECT_EQ(f.window.Texts(1, 3), (std::vector<std::string>{"25", "77", "298.15"}));
    EXPECT_EQ(f.window.focus, 1);
    EXPECT_FALSE(f.pages.OnActivePage(4)); // pair 4 stays on page "L"

    f.window.PickPage(0);
    EXPECT_EQ(f.window.focus, 3);
    EXPECT_TRUE(f.window.field(3).entered);
    EXPECT_EQ(f.window.Texts(1, 3), (std::vector<std::string>{"3000", "3000000", "3"}));
    EXPECT_EQ(f.dialogs.beeps, 0);
}

TEST(ConversionPages, LeavingAPageWithAnEmptyFieldShowsItEmptyAgain) {
    Fixture f;
    f.Start();
    f.window.Type("\b");
    f.window.PickPage(1);
    f.window.PickPage(0);
    EXPECT_EQ(f.window.Texts(1, 4), (std::vector<std::string>(4, "")));
    EXPECT_EQ(f.dialogs.beeps, 2);
}

TEST(ConversionPages, ARefusedRememberedEntryLeavesThePageEmpty) {
    Fixture f;
    f.Start();
    f.pages.Page(1).entry = "xyz";
    f.window.field(2).text = "stale";
    f.window.PickPage(1);
    EXPECT_EQ(f.window.Texts(1, 3), (std::vector<std::string>{"xyz", "", ""}));
    EXPECT_EQ(f.dialogs.beeps, 1);
}

TEST(ConversionPages, ARememberedUnitBeyondThePageFallsBackToTheFirst) {
    Fixture f;
    f.pages.Page(1).unit = 4;
    f.pages.Page(1).entry = "30";
    f.window.PickPage(1);
    EXPECT_EQ(f.window.focus, 1);
    EXPECT_EQ(f.window.Text(1), "30");
    EXPECT_EQ(f.window.Text(2), "86");
}

TEST(ConversionPages, ATableErrorGoesToTheErrorBoxAndKeepsTheTypedText) {
    // The ratio of unit 3 is no number: typing in field 1 writes field 2 before the error.
    Fixture f(Table({"L,m,1,0,9.99999E99,0", "L,mm,1000,0,9.99999E99,0", "L,bad,abc,0,9.99999E99,0",
                     "Z,zero,0,5,9.99999E99,0"}));
    EXPECT_EQ(f.thrown, "'abc' is not a valid floating point value");
    EXPECT_TRUE(f.pages.PageChangeEnabled());
    EXPECT_EQ(f.window.Text(2), "1000");
    EXPECT_EQ(f.window.Text(3), "");

    f.Start();
    f.window.Type("7");
    EXPECT_EQ(f.dialogs.errors, std::vector<std::string>{"'abc' is not a valid floating point value"});
    EXPECT_EQ(f.window.Text(1), "7");
    EXPECT_EQ(f.window.Text(2), "7000");
    EXPECT_EQ(f.pages.Field(1).lastText, "7"); // accepted before the other fields were written
    EXPECT_EQ(f.dialogs.beeps, 0);

    // A zero ratio in the typed unit: 0/0 when the value equals the offset, else division by zero.
    f.window.PickPage(1);
    f.window.field(1).selected = true;
    f.window.Type("6");
    f.window.field(1).selected = true;
    f.window.Type("5");
    EXPECT_EQ(f.dialogs.errors,
              (std::vector<std::string>{"'abc' is not a valid floating point value",
                                        "Invalid floating point operation", "Floating point division by zero",
                                        "Invalid floating point operation"}));
    EXPECT_EQ(f.window.Text(1), "5");
}

TEST(ConversionPages, ARebuildThatFailsKeepsThePagesMadeBeforeTheError) {
    Fixture f(Table({"A,a,1,0,9,0", "B,b,x,0,9,0", "C,c,1,0,9,0"}));
    EXPECT_EQ(f.thrown, "'x' is not a valid floating point value");
    ASSERT_EQ(f.window.pages.size(), 2u);
    EXPECT_EQ(f.pages.Pages().size(), 2u);
    EXPECT_EQ(f.pages.Pages()[1].entry, "");
    EXPECT_TRUE(f.pages.PageChangeEnabled());
    f.window.PickPage(0); // page changes still work
    EXPECT_EQ(f.window.Text(1), "1");
}

TEST(ConversionPages, AQuantityOfMoreThanTwentyUnitsShowsTheFirstTwenty) {
    std::string table;
    for (int i = 1; i <= 25; ++i)
        table += "M,u" + std::to_string(i) + "," + std::to_string(i) + ",0,9.99999E99,0\r\n";
    Fixture f(table);
    EXPECT_EQ(f.window.pages[0].units, 25u);
    EXPECT_TRUE(f.pages.OnActivePage(20));
    EXPECT_EQ(f.window.Text(20), "20");
    f.window.Focus(20);
    f.window.Type("40");
    EXPECT_EQ(f.window.Text(1), "2");
    EXPECT_EQ(f.window.Text(19), "38");
}

TEST(ConversionPages, ATableWithoutQuantitiesHasNoPage) {
    Fixture f(std::string{});
    EXPECT_TRUE(f.thrown.empty());
    EXPECT_TRUE(f.window.pages.empty());
    EXPECT_FALSE(f.pages.OnActivePage(1));
    f.pages.EditKeyUp(1, 'x'); // a stray key finds no page and does nothing
    EXPECT_EQ(f.dialogs.beeps, 0);
}

// A start-up whose load fails still opens the window: the error in the box, and the page area says
// why it is empty until the pages are built again. Pages built before the failure need no note.
TEST(ConversionPages, AFailedStartUpSaysWhyThereIsNoPage) {
    const auto unreadable = [] { throw std::runtime_error("Unit.Txt unreadable"); };
    Fixture f(std::string{});
    EXPECT_EQ(f.pages.NoPageNote(), messages::kNoQuantity);
    f.pages.StartUp(unreadable);
    EXPECT_EQ(f.dialogs.errors, std::vector<std::string>{"Unit.Txt unreadable"});
    EXPECT_EQ(f.pages.NoPageNote(), messages::kLoadFailed);
    f.pages.RebuildPages();
    EXPECT_EQ(f.pages.NoPageNote(), messages::kNoQuantity);

    Fixture built;
    built.pages.StartUp(unreadable);
    EXPECT_EQ(built.pages.NoPageNote(), messages::kNoQuantity);

    Fixture loaded(std::string{});
    loaded.pages.StartUp([] {});
    EXPECT_TRUE(loaded.dialogs.errors.empty());
    EXPECT_EQ(loaded.pages.NoPageNote(), messages::kNoQuantity);
}

// Only the window's first activation gives the first field the focus, and only where it shows.
TEST(ConversionPages, OnlyTheFirstActivationFocusesAShownFirstField) {
    Fixture shown;
    EXPECT_TRUE(shown.pages.FirstActivation(true));
    EXPECT_FALSE(shown.pages.FirstActivation(true));
    Fixture hidden;
    EXPECT_FALSE(hidden.pages.FirstActivation(false));
    EXPECT_FALSE(hidden.pages.FirstActivation(true));
    Fixture empty(std::string{});
    EXPECT_FALSE(empty.pages.FirstActivation(true));
}

TEST(ConversionPages, ARebuildStartsEveryPageAgainFromItsFirstUnit) {
    Fixture f;
    f.Start();
    f.window.PickPage(1);
    f.window.Type("30");
    f.document.Working().Replace(0, "L,m,1,1,9.99999E99,0");
    f.pages.RebuildPages();
    EXPECT_EQ(f.window.active, 0u);
    EXPECT_EQ(f.window.Text(1), "2");
    EXPECT_TRUE(f.window.field(1).entered);
    EXPECT_EQ(f.pages.Pages()[1].unit, 1);
    EXPECT_EQ(f.pages.Pages()[1].entry, "25");
}

TEST(ConversionPages, TheDecimalSymbolIsTheUsersTheTableKeepsItsPoint) {
    Fixture f(
        Table({"L,m,1,0,9.99999E99,0", "L,ft,3.28083989501312,0,9.99999E99,0", "T,C,1,24,9.99999E99,-273.15",
               "T,F,1.8,75.2,9.99999E99,-459.67", "X,x,0.5,0.25,9.99999E99,0", "X,y,2,0,9.99999E99,0"}),
        ',');
    EXPECT_TRUE(f.thrown.empty()) << f.thrown;
    EXPECT_EQ(f.window.Texts(1, 2), (std::vector<std::string>{"1", "3,280839895013"}));
    EXPECT_EQ(f.pages.Pages()[2].entry, "0,75");
    f.Start();
    f.window.Type("2,5");
    EXPECT_EQ(f.window.Texts(1, 2), (std::vector<std::string>{"2,5", "8,202099737533"}));
    f.window.Type(".");
    EXPECT_EQ(f.window.Text(1), "2,5");
    EXPECT_EQ(f.dialogs.beeps, 1);

    f.window.PickPage(1);
    f.window.Type("273,15<<<<<<-");
    EXPECT_EQ(f.window.Texts(1, 2), (std::vector<std::string>{"-273,15", "-459,67"}));
    f.window.PickPage(2);
    EXPECT_EQ(f.window.Texts(1, 2), (std::vector<std::string>{"0,75", "2"}));
    EXPECT_TRUE(f.dialogs.errors.empty());
}

TEST(ConversionPages, TheKeyThatClosesAnErrorBoxIsNotTypedInTheField) {
    Fixture f;
    f.Start();
    f.window.Type("1e400");
    EXPECT_EQ(f.dialogs.errors, std::vector<std::string>{"Floating point overflow"});
    // Enter went down in the box and closed it; its release comes to the field.
    f.pages.EditKeyUp(1, kEnter);
    EXPECT_EQ(f.dialogs.errors.size(), 1u);
    // A key typed in the field tries again, as any key does; the caret key leaves the text as it was.
    f.window.Type("<");
    EXPECT_EQ(f.dialogs.errors.size(), 2u);
    // Closed by Enter again, this time with a key pressed in the field before Enter came up.
    f.window.Press('>');
    f.pages.EditKeyUp(1, kEnter);
    EXPECT_EQ(f.dialogs.errors.size(), 2u);
    f.window.Type("\b");
    EXPECT_EQ(f.dialogs.errors.size(), 2u);
    EXPECT_EQ(f.window.Texts(1, 2), (std::vector<std::string>{"1e40", "1E43"}));

    // Nor is a key whose press went to another window.
    f.pages.KeyboardLeft();
    f.window.field(1).text = "7";
    f.pages.EditKeyUp(1, '7');
    EXPECT_EQ(f.window.Text(2), "1E43");
    f.window.Type("<");
    EXPECT_EQ(f.window.Text(2), "7000");
}

TEST(ConversionPages, AReleaseWhosePressWentToAnotherControlIsTyped) {
    // Unit 2's zero ratio makes every release in its field an error.
    const std::string table = Table({"L,m,1,0,1E99,0", "L,zero,0,0,1E99,0", "L,mm,1000,0,1E99,0"});
    // A Tab as the first key of all: it goes down in field 1 and comes up in field 2.
    Fixture f(table);
    f.Start();
    f.window.TabTo(2);
    EXPECT_EQ(f.dialogs.errors, std::vector<std::string>{"Invalid floating point operation"});
    // The first key after a box, and after the window had lost the keyboard.
    f.window.TabTo(3);
    f.pages.KeyboardLeft();
    f.window.TabTo(2);
    EXPECT_EQ(f.dialogs.errors.size(), 2u);
    // A key that went down in field 1 and comes up in field 2, clicked meanwhile.
    f.window.Focus(1);
    f.window.Press('>');
    f.window.Focus(2);
    f.window.Release('>');
    EXPECT_EQ(f.dialogs.errors.size(), 3u);
}

// Where the release of a key held while the page changes comes up, and what the page then shows.
struct HeldKeyCase {
    const char* name;
    std::size_t page;
    std::string typed;              // typed in field 1 of `page` before the key is held
    char held;                      // pressed at the end of the text, released on the other page
    std::vector<std::string> shown; // fields 1 and 2 when the page is visited again
};

class HeldKey : public ::testing::TestWithParam<HeldKeyCase> {};

TEST_P(HeldKey, NeverLeavesRefusedTextInThePageOrTheField) {
    const HeldKeyCase& c = GetParam();
    Fixture f;
    f.Start();
    if (c.page != 0)
        f.window.PickPage(c.page);
    f.window.Type(c.typed);
    f.window.Press('>');
    f.window.Release('>');
    f.window.Press(c.held);
    const std::size_t other = c.page == 0 ? 1 : 0;
    f.window.PickPage(other);
    f.window.Release(c.held);
    f.window.PickPage(c.page);
    EXPECT_EQ(f.window.Texts(1, 2), c.shown);
    EXPECT_EQ(f.pages.Field(1).lastText, c.shown[0]);
    EXPECT_TRUE(f.dialogs.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ConversionPages, HeldKey,
    ::testing::Values(HeldKeyCase{"ALetter", 0, "", 'a', {"1", "1000"}},
                      HeldKeyCase{"BelowTheMinimum", 1, "273.15<<<<<<-", '5', {"-273.15", "-459.67"}},
                      HeldKeyCase{"AnAcceptedDigit", 0, "", '5', {"15", "15000"}}),
    [](const ::testing::TestParamInfo<HeldKeyCase>& row) { return row.param.name; });

TEST(ConversionPages, AFieldLeftForAnotherWithAKeyStillDownFallsBack) {
    Fixture f;
    f.Start();
    f.window.Type(">");
    f.window.Press('a');
    f.window.Focus(2);
    EXPECT_EQ(f.window.Text(1), "1");
    EXPECT_EQ(f.pages.Pages()[0].entry, "1");
    EXPECT_EQ(f.dialogs.beeps, 1);
    // Its release comes up in the field clicked, whose text it converts again.
    f.window.Release('a');
    EXPECT_EQ(f.window.Texts(1, 2), (std::vector<std::string>{"1", "1000"}));
}

} // namespace
} // namespace tavrin::rules
