#pragma once

#include <windows.h>

#include <cstddef>

// An entry field of the face: a single-line edit control whose focus, keys and text that comes
// without a key (a paste, an input method's commit) are reported to its window's rules.
namespace tavrin::win32 {

class FieldEvents {
public:
    virtual ~FieldEvents() = default;
    virtual void FieldEntered(int n) = 0;
    virtual void FieldLeft(int n) = 0;
    virtual void FieldKeyDown(int n, WPARAM key) = 0;
    virtual void FieldKeyUp(int n, WPARAM key) = 0;
    // Text is about to go in without a key (at the caret).
    virtual void FieldInserting(int n) = 0;
    // Text went in without a key.
    virtual void FieldTextArrived(int n) = 0;
};

struct FieldOptions {
    int number = 0;             // the field's number among its window's fields
    std::size_t limit = 0;      // characters typing may put in; 0 is no limit
    bool wantsEnterEsc = false; // Enter and Esc go to the field, not to its window
    bool clientEdge = true;
};

HWND CreateField(HWND parent, FieldEvents& events, const FieldOptions& options);

// The caret: the start of the selection, in UTF-16 units.
int FieldCaret(HWND field);
void SetFieldCaret(HWND field, int caret);
// Selects the whole text, as a field entered by the keyboard or by the program shows it.
void SelectAll(HWND field);

} // namespace tavrin::win32
