#pragma once

#include "rules/HelpText.h"

#include <array>
#include <string_view>

// What each window shows and where, toolkit-free: both faces build their windows by walking these
// descriptions, so a caption, a box or a font is written once. Texts are UTF-8; boxes are pixels at
// 120 dpi, as the layout was drawn.
namespace tavrin::rules::forms {

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};

enum class Family { Kai, Times, Sans };

// The family names the layout asks for; each face finds the closest face its system has.
inline constexpr std::string_view kKaiFamily = "標楷體";
inline constexpr std::string_view kTimesFamily = "Times New Roman";
inline constexpr std::string_view kSansFamily = "MS Sans Serif";

struct Font {
    Family family = Family::Sans;
    int height = 13; // character height in pixels at 120 dpi
    bool bold = false;
};

// Colour roles by the names the layout was drawn with; Default leaves the face's own.
enum class Colour { Default, Black, White, Blue, Red, Green, Yellow, Purple, Teal, Aqua, Maroon };

struct Rgb {
    int red = 0, green = 0, blue = 0;
};
// The colour a role names (Default: black, for a face that has none of its own).
constexpr Rgb RgbOf(Colour role) {
    switch (role) {
    case Colour::Default:
    case Colour::Black:
        break;
    case Colour::White:
        return {255, 255, 255};
    case Colour::Blue:
        return {0, 0, 255};
    case Colour::Red:
        return {255, 0, 0};
    case Colour::Green:
        return {0, 128, 0};
    case Colour::Yellow:
        return {255, 255, 0};
    case Colour::Purple:
        return {128, 0, 128};
    case Colour::Teal:
        return {0, 128, 128};
    case Colour::Aqua:
        return {0, 255, 255};
    case Colour::Maroon:
        return {128, 0, 0};
    }
    return {0, 0, 0};
}

enum class Align { Left, Centre, Right };

struct Control {
    std::string_view name{};    // the control's name (object name, test handle)
    std::string_view caption{}; // the text it shows, if fixed
    Box box{};
    Font font{};
    Colour text = Colour::Default;
    Colour paper = Colour::Default;
    Align align = Align::Left;
    std::string_view hint{};    // tool tip
    std::string_view spoken{};  // name for screen readers where it is not the caption
    std::string_view picture{}; // the picture it shows, by its asset name

    constexpr std::string_view SpokenName() const { return spoken.empty() ? caption : spoken; }
};

inline constexpr Font kKai17{Family::Kai, 17};
inline constexpr Font kKai20{Family::Kai, 20};
inline constexpr Font kTimes17{Family::Times, 17};

// The calculator's window caption, also the caption of the buttons that start it.
inline constexpr std::string_view kCalculatorCaption = "小算盤";

namespace splash {
inline constexpr int kWidth = 592;
inline constexpr int kHeight = 401;
inline constexpr Control kLoading{.name = "Label1",
                                  .caption = "程式載入中，請稍候 .....",
                                  .box = {128, 216, 0, 0},
                                  .font = {Family::Kai, 27},
                                  .text = Colour::Blue};
// The rounded red field behind the title and the teal one behind the credit.
inline constexpr Box kTitleShape{104, 79, 385, 105};
inline constexpr Box kCreditShape{312, 312, 273, 81};
// Labels without a size take the size of their text.
inline constexpr Control kTitle{.name = "Label2",
                                .box = {120, 97, 0, 0},
                                .font = {Family::Kai, 37, true},
                                .text = Colour::White,
                                .paper = Colour::Red};
inline constexpr Control kCredit{.name = "Label3",
                                 .box = {320, 320, 0, 0},
                                 .font = {Family::Kai, 20},
                                 .text = Colour::White,
                                 .paper = Colour::Teal};
inline constexpr Control kContact{.name = "Label4",
                                  .box = {344, 344, 217, 41},
                                  .font = {Family::Times, 17},
                                  .text = Colour::Aqua,
                                  .paper = Colour::Teal};
inline constexpr Control kVersion{.name = "Label5",
                                  .box = {164, 152, 0, 0},
                                  .font = {Family::Kai, 23},
                                  .text = Colour::Aqua,
                                  .paper = Colour::Red};
} // namespace splash

namespace main_window {
inline constexpr int kWidth = 657;
inline constexpr int kHeight = 431;
inline constexpr Box kToolbar{0, 0, kWidth, 33};
inline constexpr Control kSettings{
    .name = "ButtonSet", .caption = "設定", .box = {0, 0, 105, 33}, .font = kKai20, .picture = "tools"};
inline constexpr Control kCalculator{.name = "ButtonCa1",
                                     .caption = kCalculatorCaption,
                                     .box = {112, 1, 121, 32},
                                     .font = kKai20,
                                     .picture = "calculator"};
inline constexpr Control kAbout{.name = "SpeedButton2",
                                .box = {248, 0, 41, 33},
                                .hint = kAboutCaption,
                                .spoken = kAboutCaption,
                                .picture = "telephone"};
inline constexpr Control kExit{
    .name = "ButtonEnd", .caption = "離開", .box = {552, 0, 97, 33}, .font = kKai20, .picture = "exit"};
inline constexpr Control kPages{.name = "PageControl1", .box = {0, 33, kWidth, kHeight - 33}, .font = kKai17};

// Pair n (1 to 20) on a page: odd numbers on the left, even ones on the right.
constexpr Box PairLabelBox(int n) {
    const int row = (n - 1) / 2;
    return {n % 2 == 1 ? 9 : (n == 2 ? 352 : 353), 16 + 32 * row, 150, 34};
}
constexpr Box PairFieldBox(int n) {
    const int row = (n - 1) / 2;
    return {n % 2 == 1 ? 168 : 512, 16 + 32 * row, 129, 27};
}
inline constexpr Font kPairLabelFont = kKai17;
inline constexpr Font kPairFieldFont = kTimes17;
// The foot of the last row of entry fields on a page (their labels' text ends above it).
inline constexpr int kPairsBottom = PairFieldBox(20).top + PairFieldBox(20).height;
// The note of a page with more units than pairs, at the top of the page.
inline constexpr Control kMoreUnits{.name = "LabelMoreUnits",
                                    .box = {168, 0, 473, 16},
                                    .font = {Family::Kai, 13},
                                    .text = Colour::Maroon,
                                    .align = Align::Right};
// What the page area says when it shows no page, on the page area's white.
inline constexpr Control kPageNote{.name = "PageNote",
                                   .box = {40, 120, 577, 160},
                                   .font = kKai20,
                                   .text = Colour::Black,
                                   .paper = Colour::White,
                                   .align = Align::Centre};
} // namespace main_window

namespace settings {
inline constexpr Font kKai23{Family::Kai, 23};
inline constexpr Control kDefaults{
    .name = "SButtonDef", .caption = "載入預設值", .box = {176, 5, 129, 33}, .font = kKai20};
inline constexpr Control kHelp{.name = "SButtonHelp",
                               .caption = kHelpCaption,
                               .box = {360, 8, 129, 33},
                               .font = kKai20,
                               .picture = "settings_help"};
inline constexpr Control kCalculator{.name = "ButtonCa",
                                     .caption = kCalculatorCaption,
                                     .box = {360, 48, 129, 32},
                                     .font = kKai20,
                                     .picture = "calculator"};
inline constexpr Control kOk{
    .name = "SButtonSure", .caption = "確 定", .box = {528, 8, 109, 33}, .font = kKai23};
inline constexpr Control kCancel{
    .name = "SButtonAbrt", .caption = "取 消", .box = {528, 48, 109, 33}, .font = kKai23};
inline constexpr Control kQuantity{.name = "LabelQt",
                                   .box = {2, 88, 142, 29},
                                   .font = {Family::Kai, 27, true},
                                   .text = Colour::Blue,
                                   .paper = Colour::White,
                                   .align = Align::Centre};
inline constexpr Control kQuantities{
    .name = "ListBox1", .box = {0, 120, 145, 313}, .font = kKai17, .spoken = "量別"};
inline constexpr Control kUnits{
    .name = "StringGrid1", .box = {152, 85, 504, 348}, .font = kTimes17, .spoken = "單位"};
inline constexpr Font kGridTitleFont = kKai17;
inline constexpr int kGridRowHeight = 24;

// The picture buttons: the quantity list's (shown while the list has the focus) and the grid's.
// Their hints end with the key that does the same.
inline constexpr Box kQuantityPanel{29, 2, 89, 80};
inline constexpr Box kUnitPanel{160, 42, 172, 41};
inline constexpr std::array<Control, 4> kQuantityButtons{{
    {.name = "SButtonQA",
     .caption = "增加量別",
     .box = {5, 4, 38, 35},
     .hint = "增加量別\r\n=按\"Ctr+Return\"鍵",
     .picture = "settings_quantity_add"},
    {.name = "SButtonQI",
     .caption = "插入量別",
     .box = {45, 4, 38, 35},
     .hint = "插入量別\r\n=按\"Insert\"鍵",
     .picture = "settings_quantity_insert"},
    {.name = "SButtonQC",
     .caption = "修正量別名稱",
     .box = {5, 40, 38, 35},
     .hint = "修正量別名稱\r\n=按\"Return\"鍵,或\r\n=雙擊滑鼠",
     .picture = "settings_quantity_change"},
    {.name = "SButtonQD",
     .caption = "移除量別",
     .box = {45, 40, 38, 35},
     .hint = "移除量別\r\n=按\"Delete\"鍵",
     .picture = "settings_quantity_remove"},
}};
inline constexpr std::array<Control, 4> kUnitButtons{{
    {.name = "SButtonAd",
     .caption = "加入一個單位",
     .box = {8, 4, 36, 33},
     .hint = "加入一個單位\r\n=按\"Ctr+Return\"鍵",
     .picture = "settings_unit_add"},
    {.name = "SButtonDl",
     .caption = "移除一個單位",
     .box = {48, 4, 36, 33},
     .hint = "移除一個單位\r\n=按\"Delete\"鍵",
     .picture = "settings_unit_remove"},
    {.name = "SButtonIs",
     .caption = "插入一個單位",
     .box = {88, 4, 36, 33},
     .hint = "插入一個單位\r\n=按\"Insert\"鍵",
     .picture = "settings_unit_insert"},
    {.name = "SButtonCh",
     .caption = "修正單位設定",
     .box = {128, 4, 36, 33},
     .hint = "修正單位設定\r\n=按\"Return\"鍵,或\r\n=雙擊滑鼠",
     .picture = "settings_unit_change"},
}};

// The grid's five columns at their drawn widths (530) are wider than the grid (504): the unit names
// keep 130 and 極大值 its 100 for "9.99999E99", which nearly every unit holds; ratio, offset and
// minimum share what is left beside the vertical scroll bar, the last taking the odd pixels, so there
// is never a horizontal scroll bar. Widths in the face's pixels.
inline constexpr int kNameColumn = 130;
inline constexpr int kMaximumColumn = 100;
constexpr std::array<int, 5> FitGridColumns(int client, int scrollBar, int name, int maximum) {
    const int rest = client - scrollBar - name - maximum;
    const int beside = rest > 0 ? rest : 0;
    return {name, beside / 3, beside / 3, maximum, beside - 2 * (beside / 3)};
}
} // namespace settings

namespace unit_editor {
inline constexpr int kWidth = 427;
inline constexpr int kHeight = 317;
inline constexpr Control kPrompt{.name = "LabelMsg",
                                 .box = {62, 8, 347, 49},
                                 .font = kKai20,
                                 .text = Colour::Blue,
                                 .align = Align::Centre};
inline constexpr Control kEscHint{.name = "LabelEsc",
                                  .caption = "按'Esc'鍵放棄輸入",
                                  .box = {320, 64, 97, 49},
                                  .font = kKai20,
                                  .text = Colour::Red,
                                  .align = Align::Centre};
// Each field with its caption, in the order of the editor's fields; screen readers name a field by
// its caption.
struct Row {
    Control caption;
    Control field;
};
inline constexpr std::array<Row, 5> kRows{{
    {{.name = "Label5",
      .caption = "單位名稱:",
      .box = {76, 64, 90, 20},
      .font = kKai20,
      .align = Align::Right},
     {.name = "Edit1", .box = {176, 64, 137, 25}, .font = kKai17}},
    {{.name = "Label1",
      .caption = "比率項:",
      .box = {96, 104, 70, 20},
      .font = kKai20,
      .align = Align::Right},
     {.name = "Edit2", .box = {176, 104, 137, 27}, .font = kTimes17}},
    {{.name = "Label2",
      .caption = "平移項:",
      .box = {96, 144, 70, 20},
      .font = kKai20,
      .align = Align::Right},
     {.name = "Edit3", .box = {176, 144, 137, 27}, .font = kTimes17}},
    {{.name = "Label3",
      .caption = "最大值:",
      .box = {96, 184, 70, 20},
      .font = kKai20,
      .align = Align::Right},
     {.name = "Edit4", .box = {176, 184, 137, 27}, .font = kTimes17}},
    {{.name = "Label4",
      .caption = "最小值:",
      .box = {96, 224, 70, 20},
      .font = kKai20,
      .align = Align::Right},
     {.name = "Edit5", .box = {176, 224, 137, 27}, .font = kTimes17}},
}};
inline constexpr Control kOk{
    .name = "Button1", .caption = "確  定", .box = {80, 272, 121, 33}, .font = kKai20};
inline constexpr Control kGiveUp{
    .name = "Button2", .caption = "放 棄", .box = {248, 272, 121, 33}, .font = kKai20};
} // namespace unit_editor

namespace help {
inline constexpr int kWidth = 594;
inline constexpr int kHeight = 472;
// The help text's lines stand as broken by hand, this many pixels apart, so all of them show.
inline constexpr int kLineStep = 20;
inline constexpr Control kText{.name = "MemoHelp",
                               .box = {0, 0, kWidth, kHeight},
                               .font = kKai20,
                               .text = Colour::Blue,
                               .paper = Colour::White,
                               .spoken = kHelpCaption};
inline constexpr Control kAboutPanel{
    .name = "Panel1", .box = {0, 0, kWidth, kHeight}, .paper = Colour::Green, .picture = "about"};
// The About panel's labels; all but the contact line take the size of their text.
inline constexpr Control kTitle{
    .name = "Label1", .box = {88, 96, 406, 43}, .font = {Family::Kai, 43, true}, .text = Colour::Red};
inline constexpr Control kVersion{
    .name = "Label2", .box = {112, 160, 374, 33}, .font = {Family::Kai, 33}, .text = Colour::Blue};
inline constexpr Control kCredit{
    .name = "Label3", .box = {264, 336, 300, 23}, .font = {Family::Kai, 23}, .text = Colour::Yellow};
inline constexpr Control kContact{
    .name = "Label4", .box = {264, 368, 257, 49}, .font = {Family::Times, 20}, .text = Colour::Purple};
inline constexpr Control kClose{
    .name = "Button1", .caption = "退  出", .box = {496, 8, 94, 33}, .font = kKai20};
} // namespace help

} // namespace tavrin::rules::forms
