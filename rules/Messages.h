#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The program's own texts that the rules show, UTF-8. The refusals the program adds to the messages
// of its description are worded alike: full-width punctuation, 「」 around a quoted text, a line
// break before the advice, and one sentence for one refusal wherever it is met.
namespace tavrin::rules::messages {

// The application title: the main window's caption and the title of every box.
inline constexpr std::string_view kAppTitle = "Tavrin";

// Settings mode.
inline constexpr std::string_view kAddFull =
    "每個量別之單位不可超過20個，\r\n請刪除較少使用之單位後再增加新單位！";
inline constexpr std::string_view kInsertFull =
    "每個量別之單位不可超過20個!!\r\n請刪除較少使用之單位後再增加新單位";
inline constexpr std::string_view kLastUnit = "只剩最後一個單位不可再刪除\r\n\r\n若要完全刪除請刪除量別!!";
inline constexpr std::string_view kLastQuantity = "只剩最後一個量別不可刪除";
inline constexpr std::string_view kLoadDefaults = "載入預設值將會改變您所輸入的設定\r\n確定要載入嗎?";
inline constexpr std::string_view kUnitPrompt = "請輸入各項設定";
inline constexpr std::string_view kChangePrompt = "請更正各項設定";
inline constexpr std::string_view kNamePrompt = "請輸入量別名稱";
inline constexpr std::string_view kAddQuantityTitle = "新增量別";
inline constexpr std::string_view kInsertQuantityTitle = "插入新量別";
inline constexpr std::string_view kRenameQuantityTitle = "量別名稱修正";

// Quantity Q (and unit U) as the titles and questions of settings mode name them, each name in an
// excerpt (Excerpt in rules/TextCodec.h).
std::string AddUnitTitle(std::string_view quantity);
std::string InsertUnitTitle(std::string_view quantity);
std::string ChangeUnitTitle(std::string_view quantity, std::string_view unit);
std::string RemoveUnitQuestion(std::string_view quantity, std::string_view unit);
std::string NewQuantityUnitTitle(std::string_view name);
std::string RenameQuantityPrompt(std::string_view old);
std::string RemoveQuantityQuestion(std::string_view quantity);

// OK after a start-up that could not read Unit.Txt: what the file holds is unknown, so it is kept.
// Shown in the error box, which adds the final ".".
inline constexpr std::string_view kUnreadTableKept =
    "程式啟動時無法讀取 Unit.Txt，\r\n為免蓋掉其中原有的單位表，不會寫入這個檔案。\r\n"
    "請修正或移走 Unit.Txt 後重新啟動程式";

// Start-up found a Unit.Txt larger than any table (core/UnitFile.h) and left it unread. Shown in the
// error box, which adds the final ".".
std::string TableFileTooLarge(std::uint64_t size, std::uint64_t limit);

// Unit editor.
inline constexpr std::string_view kFieldEmpty = "欄位不可為空白";
inline constexpr std::string_view kMinAboveMax = "最小值不可大於最大值!!!";

// What names the refused text: "單位名稱", "量別名稱", ...
inline constexpr std::string_view kUnitName = "單位名稱";
inline constexpr std::string_view kQuantityName = "量別名稱";
inline constexpr std::string_view kUnitValues = "單位設定";

std::string CommaRefused(std::string_view subject);
std::string ControlRefused(std::string_view subject);
std::string NotBig5(std::string_view subject, std::string_view character);
std::string NameInUse(std::string_view name);

inline constexpr std::string_view kNameEmpty = "量別名稱不可為空白，\r\n請輸入量別名稱。";
inline constexpr std::string_view kUnitBadText =
    "單位設定的各欄不可含有逗號「,」或換行等控制字元，\r\n請修正後再試。";
inline constexpr std::string_view kRowLineMissing =
    "在單位表中找不到這一列單位的原始資料\r\n（Unit.Txt 中此行不足六個欄位），\r\n"
    "無法在此修改。請刪除整個量別後重新建立，\r\n或直接修正 Unit.Txt。";

// The page area of the main window, where it has no page to show (a label: "\n" breaks its lines).
inline constexpr std::string_view kNoQuantity =
    "單位表中沒有任何量別可以換算。\n\n請按「設定」，再按「載入預設值」與「確 定」，"
    "載入內建的單位表；或在「設定」中自行增加量別與單位。";
inline constexpr std::string_view kLoadFailed =
    "單位表載入時發生錯誤，無法建立換算頁面。\n\n"
    "請修正或移走 Unit.Txt 後重新啟動程式，或按「設定」修改單位表。";
// Where Unit.Txt was missing and could not be made: the folder is the trouble, not a file.
inline constexpr std::string_view kCreateFailed = "無法在程式啟動時所在的資料夾中建立單位表檔案 Unit.Txt，\n"
                                                  "這個資料夾可能不允許您寫入，因此沒有換算頁面。\n\n"
                                                  "請在您可以寫入的資料夾中重新啟動程式。";

// Along the top of a page whose quantity has more units than the page has places for.
std::string MoreUnits(std::size_t total, std::size_t shown);

} // namespace tavrin::rules::messages
