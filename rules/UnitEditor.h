#pragma once

#include "core/Extended.h"
#include "rules/EntryProtocol.h"
#include "rules/Ports.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

// The unit editor dialog's checks: its five fields tested as they are typed in, Enter moving on, Esc
// cancelling, and the checks of OK. Fields are numbered 1 (unit name) to 5 (minimum).
namespace tavrin::rules {

class TextCodec;

class UnitEditorView {
public:
    virtual ~UnitEditorView() = default;
    // Field n's text, and its caret position: the start of its selection, if any.
    virtual std::string Text(int n) const = 0;
    virtual int Caret(int n) const = 0;
    virtual void SetText(int n, const std::string& text) = 0;
    // Puts back `text` with the caret at `caret` and nothing selected.
    virtual void FallBack(int n, const std::string& text, int caret) = 0;
    // Gives field n the focus; n == kOkButton is the OK button.
    virtual void Focus(int n) = 0;
    // The "press Esc to give up" label, visible exactly while an entry field has the focus.
    virtual void ShowEscHint(bool visible) = 0;
    // Says why a key was refused in the name field, without a modal box in the middle of typing; the tip
    // goes with the next key in that field, when the field is left, or at the latest with the showing.
    virtual void ShowNameProblem(const std::string& text) = 0;
    virtual void HideNameProblem() = 0;
    // The showing ends; `accepted` for OK.
    virtual void Close(bool accepted) = 0;
};

enum class EditorKey { Escape, Enter, Other };

class UnitEditor final {
public:
    static constexpr int kFields = 5;
    static constexpr int kOkButton = kFields + 1;
    // How a showing ended: still open or closed by the title bar's close box, OK, or cancel.
    enum class Outcome { None, Ok, No };

    // The number fields hold table texts, which are written with "." in every locale, as the grid and
    // the file show them. `decimal` gives the user's decimal symbol in force: typed into a number
    // field (the keypad's decimal key gives it), it is taken as the decimal point and written as ".".
    UnitEditor(const TextCodec& codec, Dialogs& dialogs, UnitEditorView& view, std::function<char()> decimal);

    // A new showing: the fields hold `texts`, each remembering it with the caret at 0; no outcome yet.
    void Open(const UnitTexts& texts);
    Outcome Result() const { return m_outcome; }

    void EditEnter(int n);
    // Text a key put in the field whose release the field did not get (the focus moved while the key
    // was down) meets the key-release check first, so the field never keeps what the check refuses.
    void EditExit(int n);
    // `key` tells the keys apart, so that a release is matched with its press.
    void EditKeyDown(int n, int key);
    void EditKeyUp(int n, EditorKey kind, int key);
    // A key press that reached the dialog itself while field `focused` (0: none) had the focus. A field
    // passes Esc and Enter on to its dialog; any other press went to no field, so its release in a
    // field (after the press closed a message box) is not typing.
    void DialogKeyDown(int focused);
    // The key-release check of a key other than Esc and Enter; also for text that came without a key.
    void CheckText(int n);
    // The text that came without a key is about to go in at the caret.
    void Inserting(int n);

    // OK: no empty field, a name that can be stored, numbers that read, the minimum not above the
    // maximum; then the dialog closes with the outcome OK. Otherwise it says why and stays open.
    void Button1Click();
    // Cancel (also Esc released in a field): the outcome No, and the dialog closes.
    void Button2Click();

    const FieldMemory& Field(int n) const { return m_fields.at(static_cast<std::size_t>(n - 1)); }

private:
    // Why the unit name cannot be stored, or the empty text when it can.
    std::string NameProblem() const;
    // The user's decimal symbol in number field n becomes ".", the form the table stores.
    void TakeDecimalSymbolAsPoint(int n);
    // A number field's value, or nothing with the number-text error's message in `error`.
    std::optional<Extended> ReadField(int n, std::string* error = nullptr) const;

    struct KeyDown {
        int field = 0;
        int key = 0;
    };

    const TextCodec& m_codec;
    Dialogs& m_dialogs;
    UnitEditorView& m_view;
    std::function<char()> m_decimal;
    std::array<FieldMemory, kFields> m_fields{};
    Outcome m_outcome = Outcome::None;
    // The field and key of the last key press, so a stray Esc or Enter release is not acted on.
    std::optional<KeyDown> m_down;
};

} // namespace tavrin::rules
