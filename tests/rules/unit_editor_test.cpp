#include "rules/Messages.h"
#include "rules/UnitEditor.h"

#include "Fakes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tavrin::rules {
namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kLetter = 'A';

// The dialog as its checks see it: five fields with text and caret, the focus, and how it closed.
class FakeDialog final : public UnitEditorView {
public:
    std::string Text(int n) const override { return texts.at(Index(n)); }
    int Caret(int n) const override { return carets.at(Index(n)); }
    void SetText(int n, const std::string& text) override {
        texts.at(Index(n)) = text;
        carets.at(Index(n)) = static_cast<int>(text.size());
    }
    void FallBack(int n, const std::string& text, int caret) override {
        texts.at(Index(n)) = text;
        carets.at(Index(n)) = caret;
    }
    void Focus(int n) override { focus = n; }
    void ShowEscHint(bool visible) override { escHint = visible; }
    void ShowNameProblem(const std::string& text) override {
        nameProblems.push_back(text);
        tipShown = true;
    }
    void HideNameProblem() override { tipShown = false; }
    void Close(bool accepted) override { closed = accepted ? "OK" : "No"; }

    static std::size_t Index(int n) { return static_cast<std::size_t>(n - 1); }

    std::array<std::string, 5> texts;
    std::array<int, 5> carets{};
    int focus = 0;
    bool escHint = false;
    std::vector<std::string> nameProblems;
    bool tipShown = false;
    std::string closed;
};

struct Fixture {
    explicit Fixture(const UnitTexts& texts = {"m", "1", "0", "9.99999E99", "0"}) {
        editor.Open(texts);
        Enter(1);
    }
    void Enter(int n) {
        if (dialog.focus >= 1 && dialog.focus <= 5)
            editor.EditExit(dialog.focus);
        dialog.focus = n;
        editor.EditEnter(n);
    }
    // Field n's text becomes `text` by a key that goes down and comes up in it.
    void Key(int n, const std::string& text, int caret, int key = kLetter) {
        editor.EditKeyDown(n, key);
        dialog.texts.at(FakeDialog::Index(n)) = text;
        dialog.carets.at(FakeDialog::Index(n)) = caret;
        editor.EditKeyUp(n,
                         key == kEnter    ? EditorKey::Enter
                         : key == kEscape ? EditorKey::Escape
                                          : EditorKey::Other,
                         key);
    }

    test::FakeCodec codec;
    test::RecordingDialogs dialogs;
    FakeDialog dialog;
    char decimal = '.';
    UnitEditor editor{codec, dialogs, dialog, [this] { return decimal; }};
};

TEST(UnitEditor, OpeningFillsTheFieldsAndClearsTheOutcome) {
    Fixture f({"a", "2", "3", "4", "5"});
    EXPECT_EQ(f.dialog.texts, (std::array<std::string, 5>{"a", "2", "3", "4", "5"}));
    EXPECT_EQ(f.editor.Result(), UnitEditor::Outcome::None);
    EXPECT_EQ(f.editor.Field(3).lastText, "3");
    EXPECT_TRUE(f.dialog.escHint);
    f.editor.EditExit(1);
    EXPECT_FALSE(f.dialog.escHint);
}

// A key that leaves `typed` in field `field`, the caret at `caret` before it (taken at the press):
// what the field then shows and remembers.
struct KeyCase {
    const char* name;
    int field;
    std::string before;
    std::string typed;
    std::string after;
    int beeps;
};

class KeyRelease : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRelease, AcceptsNumbersAndFallsBackOtherwise) {
    const KeyCase& c = GetParam();
    Fixture f;
    f.dialog.texts.at(FakeDialog::Index(c.field)) = c.before;
    f.dialog.carets.at(FakeDialog::Index(c.field)) = 1;
    f.Enter(c.field);
    f.Key(c.field, c.typed, 2);
    EXPECT_EQ(f.dialog.Text(c.field), c.after);
    EXPECT_EQ(f.editor.Field(c.field).lastText, c.after);
    EXPECT_EQ(f.dialogs.beeps, c.beeps);
    // A refusal puts the caret back where the key found it.
    EXPECT_EQ(f.dialog.Caret(c.field), c.beeps ? 1 : (c.after.empty() ? 0 : 2));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRelease,
    ::testing::Values(KeyCase{"Digit", 2, "1", "12", "12", 0}, KeyCase{"Letter", 2, "1", "1a", "1", 1},
                      KeyCase{"MinusAlone", 3, "", "-", "", 1}, KeyCase{"LoneDot", 4, "", ".", ".", 0},
                      KeyCase{"TwoPoints", 5, "1.", "1..", "1.", 1},
                      KeyCase{"BlanksEmptyANumberField", 2, "1", "  ", "", 0},
                      KeyCase{"BlanksEmptyTheNameField", 1, "m", " \t", "", 0},
                      KeyCase{"NameTakesLettersAndDigits", 1, "m", "m2x", "m2x", 0},
                      KeyCase{"NameRefusesAComma", 1, "m", "m,", "m", 1},
                      KeyCase{"NameRefusesWhatBig5Lacks", 1, "m", "m\xed\x95\x9c", "m", 1}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return row.param.name; });

TEST(UnitEditor, ARefusedNameSaysWhyWithoutABox) {
    Fixture f;
    f.Key(1, "a,b", 2);
    ASSERT_EQ(f.dialog.nameProblems.size(), 1u);
    EXPECT_EQ(f.dialog.nameProblems[0], messages::CommaRefused(messages::kUnitName));
    EXPECT_TRUE(f.dialogs.messages.empty());
    // The tip goes with the next key in the name field, and when the field is left.
    EXPECT_TRUE(f.dialog.tipShown);
    f.editor.EditKeyDown(1, kLetter);
    EXPECT_FALSE(f.dialog.tipShown);
    f.Key(1, "a,b", 2);
    EXPECT_TRUE(f.dialog.tipShown);
    f.Enter(2);
    EXPECT_FALSE(f.dialog.tipShown);
}

// A key still down when the focus moves (a click on another field) comes up there: what it put in the
// field it went down in is checked as the field is left.
TEST(UnitEditor, AFieldLeftWithAKeyStillDownKeepsNoRefusedText) {
    Fixture f;
    f.Enter(2);
    f.editor.EditKeyDown(2, kLetter);
    f.dialog.texts[1] = "1A";
    f.Enter(3);
    EXPECT_EQ(f.dialog.Text(2), "1");
    EXPECT_EQ(f.dialogs.beeps, 1);
    f.editor.EditKeyUp(3, EditorKey::Other, kLetter);
    EXPECT_EQ(f.dialog.Text(3), "0");
    EXPECT_EQ(f.dialogs.beeps, 1);
    // One the check takes is kept.
    f.editor.EditKeyDown(3, '5');
    f.dialog.texts[2] = "05";
    f.Enter(4);
    EXPECT_EQ(f.editor.Field(3).lastText, "05");
}

// The number fields hold what the table stores, so they read and show "." in every locale; under a
// decimal comma the comma typed (or pasted) is taken as the point, and never reaches the table.
TEST(UnitEditor, NumberFieldsKeepThePointTheDecimalSymbolTypedBecomesIt) {
    Fixture f({"m", "1", "0", "9.99999E99", "0"});
    f.decimal = ',';
    f.Enter(2);
    f.Key(2, "1,", 2);
    EXPECT_EQ(f.dialog.Text(2), "1.");
    EXPECT_EQ(f.dialog.Caret(2), 2);
    f.Key(2, "1.5", 3);
    f.Key(2, "1.5,", 4); // a second point is no number
    EXPECT_EQ(f.dialog.Text(2), "1.5");
    EXPECT_EQ(f.dialogs.beeps, 1);
    f.Enter(3);
    f.Key(3, ",25", 1); // the caret stays where the key left it
    EXPECT_EQ(f.dialog.Text(3), ".25");
    EXPECT_EQ(f.dialog.Caret(3), 1);
    f.editor.Button1Click();
    EXPECT_EQ(f.dialog.closed, "OK");
    EXPECT_EQ(f.dialog.texts, (std::array<std::string, 5>{"m", "1.5", ".25", "9.99999E99", "0"}));

    // The name is free text: its comma is refused, not turned into a point.
    Fixture name;
    name.decimal = ',';
    name.Key(1, "a,", 2);
    EXPECT_EQ(name.dialog.Text(1), "m");
    EXPECT_EQ(name.dialog.nameProblems.size(), 1u);
}

TEST(UnitEditor, UnderThePointACommaIsRefusedAsBefore) {
    Fixture f;
    f.Enter(2);
    f.Key(2, "1,", 2);
    EXPECT_EQ(f.dialog.Text(2), "1");
    EXPECT_EQ(f.dialogs.beeps, 1);
}

TEST(UnitEditor, EnterMovesOnFromAFieldWithText) {
    Fixture f;
    for (int n = 1; n <= 5; ++n) {
        f.Enter(n);
        f.Key(n, f.dialog.Text(n), 0, kEnter);
        EXPECT_EQ(f.dialog.focus, n + 1) << n;
    }
    EXPECT_EQ(f.dialog.focus, UnitEditor::kOkButton);
    // An empty field keeps the focus.
    f.dialog.texts[2].clear();
    f.Enter(3);
    f.Key(3, "", 0, kEnter);
    EXPECT_EQ(f.dialog.focus, 3);
    EXPECT_EQ(f.dialogs.beeps, 0);
}

TEST(UnitEditor, EscCancelsButOnlyWhenItsPressWasInTheField) {
    Fixture f;
    // Esc and Enter released in a field after closing a message box: their presses went elsewhere.
    f.editor.EditKeyDown(1, kEscape);
    f.editor.DialogKeyDown(0); // the press went to the message box, not to the field
    f.editor.EditKeyUp(1, EditorKey::Escape, kEscape);
    f.editor.EditKeyUp(1, EditorKey::Enter, kEnter);
    EXPECT_TRUE(f.dialog.closed.empty());
    EXPECT_EQ(f.dialog.focus, 1);
    // Esc going down in the field reaches the dialog too, and still counts.
    f.editor.EditKeyDown(1, kEscape);
    f.editor.DialogKeyDown(1);
    f.editor.EditKeyUp(1, EditorKey::Escape, kEscape);
    EXPECT_EQ(f.dialog.closed, "No");
    f.dialog.closed.clear();
    // A press of another key does not make an Esc release count either.
    f.editor.EditKeyDown(1, kLetter);
    f.editor.EditKeyUp(1, EditorKey::Escape, kEscape);
    EXPECT_TRUE(f.dialog.closed.empty());
    f.Key(1, "m", 1, kEscape);
    EXPECT_EQ(f.dialog.closed, "No");
    EXPECT_EQ(f.editor.Result(), UnitEditor::Outcome::No);
}

// The texts at OK: the message (or error) it shows, the field that then has the focus, and whether
// the dialog closed with OK.
struct OkCase {
    const char* name;
    UnitTexts texts;
    std::string message;
    std::string error;
    int focus;
};

class OkAction : public ::testing::TestWithParam<OkCase> {};

TEST_P(OkAction, ChecksBeforeItCloses) {
    const OkCase& c = GetParam();
    Fixture f(c.texts);
    f.editor.Button1Click();
    EXPECT_EQ(f.dialogs.messages,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(f.dialogs.errors,
              c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    const bool closes = c.message.empty() && c.error.empty();
    EXPECT_EQ(f.dialog.closed, closes ? "OK" : "");
    EXPECT_EQ(f.editor.Result(), closes ? UnitEditor::Outcome::Ok : UnitEditor::Outcome::None);
    if (!closes) {
        EXPECT_EQ(f.dialog.focus, c.focus);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OkAction,
    ::testing::Values(
        OkCase{"Passes", {"m", "1.0", "0", "5", "5"}, "", "", 0},
        OkCase{"ZeroAndZero", {"m", "1", "0", "0", "0"}, "", "", 0},
        OkCase{"FirstEmptyFieldIsNamed", {"m", "1", "", "9", ""}, "欄位不可為空白", "", 3},
        OkCase{"EmptyName", {"", "1", "0", "9", "0"}, "欄位不可為空白", "", 1},
        // blanks are text at OK; they never passed a key release
        OkCase{"MinimumAboveMaximum", {"m", "1", "0", "1", "5"}, "最小值不可大於最大值!!!", "", 5},
        // extended precision: 1 + 1e-18 is above 1 only before rounding to double
        OkCase{"ComparedUnrounded",
               {"m", "1", "0", "1", "1.000000000000000001"},
               "最小值不可大於最大值!!!",
               "",
               5},
        // the minimum is read before the maximum, so its error is the one named
        OkCase{
            "MinimumReadFirst", {"m", "1", "0", "x", "y"}, "", "'y' is not a valid floating point value", 5},
        OkCase{"RatioReadFirstOfAll",
               {"m", "r", "0", "x", "y"},
               "",
               "'r' is not a valid floating point value",
               2},
        OkCase{"TextBig5Lacks",
               {"m", "1", "0", "9", "\xed\x95\x9c"},
               "",
               "'\xed\x95\x9c' is not a valid floating point value",
               5},
        OkCase{"NameWithAComma",
               {"a,b", "1", "0", "9", "0"},
               "單位名稱不可含有半形逗號「,」，\r\n可改用全形逗號「，」。",
               "",
               1}),
    [](const ::testing::TestParamInfo<OkCase>& row) { return row.param.name; });

TEST(UnitEditor, ATextThatCameWithoutACheckIsReadWithThePointAtOk) {
    Fixture f({"m", "1,5", "0", "9", "0"});
    f.decimal = ',';
    f.editor.Button1Click();
    EXPECT_EQ(f.dialogs.errors, std::vector<std::string>{"'1,5' is not a valid floating point value"});
    EXPECT_EQ(f.dialog.focus, 2);
    EXPECT_EQ(f.dialog.closed, "");
}

} // namespace
} // namespace tavrin::rules
