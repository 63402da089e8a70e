#pragma once

#include "rules/UnitEditor.h"
#include "win32/Field.h"
#include "win32/TopWindow.h"

#include <array>
#include <functional>
#include <memory>

// The unit editor dialog: the five values of a unit, checked as they are typed and at OK by the
// shared rules.
namespace tavrin::win32 {

class UnitData final : public TopWindow,
                       public rules::UnitEditorView,
                       public rules::UnitQuery,
                       private FieldEvents {
public:
    UnitData(const rules::TextCodec& codec, rules::Dialogs& dialogs, std::function<char()> decimal);
    void CreateWindows(HWND owner);

    // UnitQuery
    std::optional<rules::UnitTexts> UnitDataQuery(const std::string& title, const std::string& prompt,
                                                  const rules::UnitTexts& start) override;

    // UnitEditorView
    std::string Text(int n) const override;
    int Caret(int n) const override;
    void SetText(int n, const std::string& text) override;
    void FallBack(int n, const std::string& text, int caret) override;
    void Focus(int n) override;
    void ShowEscHint(bool visible) override;
    void ShowNameProblem(const std::string& text) override;
    void HideNameProblem() override;
    void Close(bool accepted) override;

    // A key going down in this dialog outside its fields.
    void KeyDownElsewhere();

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void FieldEntered(int n) override;
    void FieldLeft(int n) override;
    void FieldKeyDown(int n, WPARAM key) override;
    void FieldKeyUp(int n, WPARAM key) override;
    void FieldInserting(int n) override;
    void FieldTextArrived(int n) override;

    rules::UnitEditor m_editor;
    HWND LabelMsg = nullptr, LabelEsc = nullptr;
    std::array<HWND, rules::UnitEditor::kFields> m_fields{};
    HWND Button1 = nullptr, Button2 = nullptr;
    HWND m_balloon = nullptr;
    bool m_done = true;
};

} // namespace tavrin::win32
