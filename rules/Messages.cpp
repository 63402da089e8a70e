/*
 * Builds the message texts that carry a name, a character or a number. Each function lists its
 * pieces in order and hands them to Join. Quantity and unit names pass through Excerpt first,
 * while subjects, single characters and numbers go in unshortened.
 */
#include "rules/Messages.h"

#include "rules/TextCodec.h"

namespace tavrin::rules::messages {

namespace {

// The pieces may view temporaries, such as the std::to_string results in MoreUnits. Those live
// until the caller's full expression ends, and Join has copied them into its own string by then.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

} // namespace

std::string AddUnitTitle(std::string_view quantity) {
    return Join({"<<", Excerpt(quantity), ">> 增加一單位"});
}

std::string InsertUnitTitle(std::string_view quantity) {
    return Join({"<<", Excerpt(quantity), ">> 插入一單位"});
}

std::string ChangeUnitTitle(std::string_view quantity, std::string_view unit) {
    return Join({"<<", Excerpt(quantity), "：", Excerpt(unit), ">> 設定修正"});
}

std::string RemoveUnitQuestion(std::string_view quantity, std::string_view unit) {
    return Join({"確定要刪除<<", Excerpt(quantity), "：", Excerpt(unit), ">> ?"});
}

std::string NewQuantityUnitTitle(std::string_view name) {
    return Join({"新增量別<<", Excerpt(name), ">> 增加一單位"});
}

std::string RenameQuantityPrompt(std::string_view old) {
    return Join({"原量別名稱為: ", Excerpt(old), "，  修正為："});
}

std::string RemoveQuantityQuestion(std::string_view quantity) {
    return Join({"確定要刪除<<", Excerpt(quantity), ">> 整個量別？"});
}

std::string CommaRefused(std::string_view subject) {
    return Join({subject, "不可含有半形逗號「,」，\r\n可改用全形逗號「，」。"});
}

std::string ControlRefused(std::string_view subject) {
    return Join({subject, "不可含有換行等控制字元，\r\n請修正後再試。"});
}

std::string NotBig5(std::string_view subject, std::string_view character) {
    return Join({subject, "中的「", character, "」無法以 Big5 字碼儲存，\r\n請改用其他字元。"});
}

std::string NameInUse(std::string_view name) {
    return Join({"量別名稱「", Excerpt(name), "」已經存在，\r\n請輸入其他名稱。"});
}

namespace {

// 8388608 as "8,388,608".
std::string Grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left, this one included, are a multiple of three: the
        // seven digits of 8388608 get one at i = 1 (six left) and i = 4 (three left). The test for
        // i != 0 keeps "100" from becoming ",100".
        if (i != 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

std::string TableFileTooLarge(std::uint64_t size, std::uint64_t limit) {
    return Join({"Unit.Txt 有 ", Grouped(size), " 位元組，超過單位表檔案的上限 ", Grouped(limit),
                 " 位元組，\r\n程式沒有讀取這個檔案。\r\n請移走或修正 Unit.Txt 後重新啟動程式"});
}

std::string MoreUnits(std::size_t total, std::size_t shown) {
    return Join(
        {"此量別共有 ", std::to_string(total), " 個單位，頁面只顯示前 ", std::to_string(shown), " 個。"});
}

} // namespace tavrin::rules::messages
