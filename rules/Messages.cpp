#include "rules/Messages.h"

namespace tavrin::rules::messages {

namespace {

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

} // namespace

std::string AddUnitTitle(std::string_view quantity) {
    return Join({"<<", quantity, ">> 增加一單位"});
}

std::string InsertUnitTitle(std::string_view quantity) {
    return Join({"<<", quantity, ">> 插入一單位"});
}

std::string ChangeUnitTitle(std::string_view quantity, std::string_view unit) {
    return Join({"<<", quantity, "：", unit, ">> 設定修正"});
}

std::string RemoveUnitQuestion(std::string_view quantity, std::string_view unit) {
    return Join({"確定要刪除<<", quantity, "：", unit, ">> ?"});
}

std::string NewQuantityUnitTitle(std::string_view name) {
    return Join({"新增量別<<", name, ">> 增加一單位"});
}

std::string RenameQuantityPrompt(std::string_view old) {
    return Join({"原量別名稱為: ", old, "，  修正為："});
}

std::string RemoveQuantityQuestion(std::string_view quantity) {
    return Join({"確定要刪除<<", quantity, ">> 整個量別？"});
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
    return Join({"量別名稱「", name, "」已經存在，\r\n請輸入其他名稱。"});
}

std::string MoreUnits(std::size_t total, std::size_t shown) {
    return Join(
        {"此量別共有 ", std::to_string(total), " 個單位，頁面只顯示前 ", std::to_string(shown), " 個。"});
}

} // namespace tavrin::rules::messages
