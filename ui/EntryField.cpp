#include "ui/EntryField.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

#include <algorithm>
#include <limits>

namespace tavrin::ui {

EntryField::EntryField(QWidget* parent) : QLineEdit(parent) {
    // A context-menu paste would bypass the typing limit and the key-release check.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void EntryField::FallBack() {
    setText(Hint);
    setCursorPosition(std::clamp(Tag, 0, static_cast<int>(Hint.size())));
    deselect();
}

bool EntryField::IsBlankText(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

QString EntryField::PastedText(const QString& clipboard) {
    QString line = clipboard.section(QLatin1Char('\n'), 0, 0);
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\t')))
        line.chop(1);
    return line;
}

void EntryField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // QLineEdit selects all only for Tab focus; focus set by the program selects all too.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason &&
        event->reason() != Qt::ActiveWindowFocusReason)
        selectAll();
    if (event->reason() == Qt::ActiveWindowFocusReason)
        Q_EMIT reentered();
    else if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT entered();
}

void EntryField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Switching to another application or opening a popup is not leaving the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT exited();
}

qsizetype EntryField::room(qsizetype replaced) const {
    if (m_typedLimit <= 0)
        return std::numeric_limits<qsizetype>::max();
    return std::max<qsizetype>(0, m_typedLimit - (text().size() - replaced));
}

void EntryField::insertPasted(const QString& clipboard) {
    // A paste is typing: it gets what room the limit leaves, like a limited native edit.
    insert(PastedText(clipboard).left(room(selectedText().size())));
}

void EntryField::keyPressEvent(QKeyEvent* event) {
    Q_EMIT keyDown(event);
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            insertPasted(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
        event->text().size() > room(selectedText().size())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EntryField::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    Q_EMIT keyUp(event);
}

void EntryField::mouseReleaseEvent(QMouseEvent* event) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() != Qt::MiddleButton || isReadOnly() || !clipboard->supportsSelection()) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Only into the field being typed in: the press gave it the focus, unless its window was not
    // active, and then the field has not run its enter step.
    if (!hasFocus())
        return;
    Q_EMIT inserting();
    deselect();
    insertPasted(clipboard->text(QClipboard::Selection));
    Q_EMIT inserted();
}

void EntryField::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty() && event->replacementLength() == 0) {
        QLineEdit::inputMethodEvent(event); // still composing: nothing is in the text yet
        return;
    }
    Q_EMIT inserting();
    const qsizetype replaced = hasSelectedText() ? selectedText().size() : event->replacementLength();
    QInputMethodEvent limited(event->preeditString(), event->attributes());
    limited.setCommitString(event->commitString().left(room(replaced)), event->replacementStart(),
                            event->replacementLength());
    QLineEdit::inputMethodEvent(&limited);
    event->setAccepted(limited.isAccepted());
    Q_EMIT inserted();
}

void EntryField::dragEnterEvent(QDragEnterEvent* event) {
    event->ignore();
}

void EntryField::dragMoveEvent(QDragMoveEvent* event) {
    event->ignore();
}

void EntryField::dropEvent(QDropEvent* event) {
    event->ignore();
}

} // namespace tavrin::ui
