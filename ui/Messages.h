#pragma once

#include <QString>

// The refusals the program adds to the messages its description gives. They are worded alike:
// full-width punctuation, 「」 around a quoted text, a line break before the advice, and one
// sentence for one refusal wherever it is met (the unit editor, the quantity name box).
namespace tavrin::ui::messages {

// `subject` names the text refused: "單位名稱", "量別名稱", ...
inline QString CommaRefused(const QString& subject) {
    return subject + QStringLiteral("不可含有半形逗號「,」，\r\n可改用全形逗號「，」。");
}

inline QString ControlRefused(const QString& subject) {
    return subject + QStringLiteral("不可含有換行等控制字元，\r\n請修正後再試。");
}

inline QString NotBig5(const QString& subject, const QString& character) {
    return subject + QStringLiteral("中的「%1」無法以 Big5 字碼儲存，\r\n請改用其他字元。").arg(character);
}

inline const QString kUnitName = QStringLiteral("單位名稱");
inline const QString kQuantityName = QStringLiteral("量別名稱");

inline const QString kNameEmpty = QStringLiteral("量別名稱不可為空白，\r\n請輸入量別名稱。");

inline QString NameInUse(const QString& name) {
    return QStringLiteral("量別名稱「%1」已經存在，\r\n請輸入其他名稱。").arg(name);
}

inline const QString kNumberComma = QStringLiteral("數值不可含有逗號「,」，\r\n請修正後再試。");

inline const QString kUnitBadText =
    QStringLiteral("單位設定的各欄不可含有逗號「,」或換行等控制字元，\r\n請修正後再試。");

inline const QString kRowLineMissing =
    QStringLiteral("在單位表中找不到這一列單位的原始資料\r\n（Unit.Txt 中此行不足六個欄位），\r\n"
                   "無法在此修改。請刪除整個量別後重新建立，\r\n或直接修正 Unit.Txt。");

// OK after a start-up that could not read Unit.Txt: what the file holds is unknown, so it is kept.
// Shown in the error box, which adds the final ".".
inline const QString kUnreadTableKept =
    QStringLiteral("程式啟動時無法讀取 Unit.Txt，\r\n為免蓋掉其中原有的單位表，不會寫入這個檔案。\r\n"
                   "請修正或移走 Unit.Txt 後重新啟動程式");

} // namespace tavrin::ui::messages
