#pragma once

#include <QLineEdit>

class QKeyEvent;

namespace tavrin::ui {

// A single-line entry field with the program's entry protocol: it remembers its last accepted
// text and caret position, limits typing (not program-written text) to a number of characters,
// selects all when focused by keyboard or program, and reports key presses and releases.
class EntryField final : public QLineEdit {
    Q_OBJECT
public:
    explicit EntryField(QWidget* parent = nullptr);

    // 0 means no limit. Unlike setMaxLength this never cuts text the program sets.
    void setTypedLimit(int characters) { m_typedLimit = characters; }
    int typedLimit() const { return m_typedLimit; }

    // The field's last accepted text ("Hint") and caret position ("Tag").
    QString Hint;
    int Tag = 0;

    // Puts back the last accepted text with the caret at Tag and nothing selected.
    void FallBack();

    // The caret position a field remembers: the start of the selection, if any.
    int CaretStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

    // True when the text is empty once blanks and control characters are trimmed.
    static bool IsBlankText(const QString& text);

Q_SIGNALS:
    void entered();                  // received the focus (text already selected when not by mouse)
    void exited();                   // lost the focus to another control of its window
    void keyDown(QKeyEvent* event);  // before the key acts
    void keyUp(QKeyEvent* event);    // after the key acted

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool wouldExceedLimit(const QString& inserted) const;

    int m_typedLimit = 0;
};

} // namespace tavrin::ui
