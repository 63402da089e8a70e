#pragma once

#include <QLineEdit>

#include <cstddef>

class QKeyEvent;

namespace tavrin::ui {

// What tells one key from another between its press and its release: the keyboard's own code where
// the system gives one (the character changes when Shift comes up first), else Qt's key.
int KeyIdentity(const QKeyEvent* event);

// A single-line entry field as the entry protocol needs it (the protocol's memory and checks are the
// rules'): it limits typing (not program-written text) to a number of characters, selects all when
// focused by keyboard or program, and reports key presses and releases. Text that comes without a key
// of its own (a middle-click paste, an input method's commit) is reported as if it had been typed:
// `inserting` stands for the key press, `inserted` for the release. Such text comes whole: more than
// the limit leaves room for is refused whole, with a beep. Dropped text is refused: a drop
// lands in a field that need not be the one being typed in.
class EntryField final : public QLineEdit {
    Q_OBJECT
public:
    explicit EntryField(QWidget* parent = nullptr);

    // 0 means no limit. Unlike setMaxLength this never cuts text the program sets.
    void setTypedLimit(int characters) { m_typedLimit = characters; }
    int typedLimit() const { return m_typedLimit; }

    // Puts back a last accepted text with the caret at `caret` and nothing selected.
    void FallBack(const QString& text, int caret);

    // The caret position a field remembers: the start of the selection, if any.
    int CaretStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

Q_SIGNALS:
    void entered();                 // received the focus (text already selected when not by mouse)
    void reentered();               // got the focus back with its window (after a box, another program)
    void exited();                  // lost the focus to another control of its window
    void keyDown(QKeyEvent* event); // before the key acts
    void keyUp(QKeyEvent* event);   // after the key acted
    void inserting();               // text without a key is about to go in at the caret
    void inserted();                // ... and is in

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // How many more characters typing may add when `replaced` of the current ones go.
    std::size_t room(qsizetype replaced) const;
    // Puts pasted text in at the caret (over the selection) when the limit leaves room for all of it;
    // otherwise beeps and leaves the text as it was. True when it went in.
    bool insertPasted(const QString& clipboard);

    int m_typedLimit = 0;
};

} // namespace tavrin::ui
