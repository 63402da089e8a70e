/*
 * Checks the unit editor's fields while they are typed in and again on OK. Each field has a memory
 * of its last accepted text and a caret; a key press refreshes the caret, and the key release runs
 * the check, which either renews the memory or puts the remembered text back. The last press is
 * kept as well, so that Enter and Esc act only when press and release belong to the same field and
 * key. OK repeats the checks over all fields before it closes the dialog, while cancel closes it
 * without any.
 */
#include "rules/UnitEditor.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "rules/Messages.h"
#include "rules/TextCodec.h"

#include <algorithm>

namespace tavrin::rules {

UnitEditor::UnitEditor(const TextCodec& codec, Dialogs& dialogs, UnitEditorView& view,
                       std::function<char()> decimal)
    : m_codec(codec), m_dialogs(dialogs), m_view(view), m_decimal(std::move(decimal)) {}

void UnitEditor::Open(const UnitTexts& texts) {
    for (int n = 1; n <= kFields; ++n) {
        const std::string& text = texts[static_cast<std::size_t>(n - 1)];
        m_view.SetText(n, text);
        m_fields[static_cast<std::size_t>(n - 1)] = {text, 0};
    }
    m_outcome = Outcome::None;
    m_down.reset();
}

void UnitEditor::EditEnter(int n) {
    m_view.ShowEscHint(true);
    m_fields.at(static_cast<std::size_t>(n - 1)) = {m_view.Text(n), m_view.Caret(n)};
    m_down.reset();
}

// Text equal to the remembered one has nothing new to check. The tip is hidden last because
// CheckText may just have shown it.
void UnitEditor::EditExit(int n) {
    m_view.ShowEscHint(false);
    m_down.reset();
    if (m_view.Text(n) != m_fields.at(static_cast<std::size_t>(n - 1)).lastText)
        CheckText(n);
    if (n == 1)
        m_view.HideNameProblem();
}

void UnitEditor::EditKeyDown(int n, int key) {
    if (n == 1)
        m_view.HideNameProblem();
    // Taken before the key changes the text, so a refused key puts the caret back where it stood.
    m_fields.at(static_cast<std::size_t>(n - 1)).caret = m_view.Caret(n);
    m_down = KeyDown{n, key};
}

// A press passed on by the field that recorded it keeps its record; with 0, or another field, the
// record is dropped and the later release does nothing.
void UnitEditor::DialogKeyDown(int focused) {
    if (m_down && m_down->field != focused)
        m_down.reset();
}

void UnitEditor::Inserting(int n) {
    m_fields.at(static_cast<std::size_t>(n - 1)).caret = m_view.Caret(n);
}

void UnitEditor::EditKeyUp(int n, EditorKey kind, int key) {
    if (kind == EditorKey::Other) {
        CheckText(n);
        return;
    }
    // A release whose press went elsewhere (Esc or Enter closing a message box) is not typing.
    if (!m_down || m_down->field != n || m_down->key != key)
        return;
    if (kind == EditorKey::Escape) {
        Button2Click();
        return;
    }
    // Enter stays in an empty field. From field 5 it moves to 6, which is kOkButton.
    if (!m_view.Text(n).empty())
        m_view.Focus(n + 1);
}

void UnitEditor::CheckText(int n) {
    FieldMemory& field = m_fields.at(static_cast<std::size_t>(n - 1));
    // Blank text is accepted as empty and clears the memory too, so a later refusal falls back to
    // an empty field, not to an older value.
    if (IsBlankText(m_view.Text(n))) {
        m_view.SetText(n, {});
        field = {};
        return;
    }
    bool good = true;
    if (n == 1) {
        const std::string problem = NameProblem();
        if (!problem.empty()) {
            good = false;
            m_view.ShowNameProblem(problem);
        }
    } else {
        TakeDecimalSymbolAsPoint(n);
        good = ReadField(n).has_value();
    }
    if (good) {
        // The text is read again because the decimal symbol may have been replaced since the check
        // began.
        field = {m_view.Text(n), m_view.Caret(n)};
    } else {
        m_dialogs.Beep();
        m_view.FallBack(n, field.lastText, field.caret);
    }
}

std::string UnitEditor::NameProblem() const {
    const std::string name = m_view.Text(1);
    // A table line splits its fields at commas.
    if (name.find(',') != std::string::npos)
        return messages::CommaRefused(messages::kUnitName);
    if (const std::string bad = FirstNonBig5(m_codec, name); !bad.empty())
        return messages::NotBig5(messages::kUnitName, bad);
    return {};
}

void UnitEditor::TakeDecimalSymbolAsPoint(int n) {
    // Asked at each check, so a symbol changed while the dialog is open is followed; without a
    // function "." is assumed. With ",", "1,5" becomes "1.5".
    const char decimal = m_decimal ? m_decimal() : '.';
    if (decimal == '.')
        return;
    std::string text = m_view.Text(n);
    if (text.find(decimal) == std::string::npos)
        return;
    std::replace(text.begin(), text.end(), decimal, '.');
    // One character for another: the caret stays where it is.
    m_view.FallBack(n, text, m_view.Caret(n));
}

std::optional<Extended> UnitEditor::ReadField(int n, std::string* error) const {
    const std::string text = m_view.Text(n);
    const std::optional<std::string> bytes = m_codec.ToBig5(text);
    // ReadNumber takes table bytes, so text without a Big5 form is refused here, with a message
    // that quotes it in UTF-8.
    if (!bytes) {
        if (error)
            *error = "'" + text + "' is not a valid floating point value";
        return std::nullopt;
    }
    try {
        return ReadNumber(*bytes);
    } catch (const NumberTextError& e) {
        if (error)
            *error = ErrorText(e, m_codec);
        return std::nullopt;
    }
}

// Each check stops at its first failure, says why and focuses the field concerned, leaving the
// outcome as it was.
void UnitEditor::Button1Click() {
    for (int n = 1; n <= kFields; ++n) {
        if (m_view.Text(n).empty()) {
            m_dialogs.Message(std::string(messages::kFieldEmpty));
            m_view.Focus(n);
            return;
        }
    }
    // Text can reach a field without a key release (a mouse paste, an input method).
    if (const std::string problem = NameProblem(); !problem.empty()) {
        m_dialogs.Message(problem);
        m_view.Focus(1);
        return;
    }
    // Read in the order ratio, offset, minimum, maximum: a ratio that is not a number would break every
    // later conversion. Read with ".", no number holds a comma that would split the line.
    std::array<Extended, kFields + 1> values{};
    for (const int n : {2, 3, 5, 4}) {
        std::string error;
        const std::optional<Extended> value = ReadField(n, &error);
        if (!value) {
            m_dialogs.ErrorBox(error);
            m_view.Focus(n);
            return;
        }
        values[static_cast<std::size_t>(n)] = *value;
    }
    // Field 5 is the minimum and field 4 the maximum: 20 against 10 is refused, while equal values
    // pass.
    if (values[5] > values[4]) {
        m_dialogs.Message(std::string(messages::kMinAboveMax));
        m_view.Focus(5);
        return;
    }
    // Set before Close, so code that runs during the closing already reads the final outcome.
    m_outcome = Outcome::Ok;
    m_view.Close(true);
}

void UnitEditor::Button2Click() {
    m_outcome = Outcome::No;
    m_view.Close(false);
}

} // namespace tavrin::rules
