#include "EntryField.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>

namespace tavrin::ui {

EntryField::EntryField(QWidget* parent) : QLineEdit(parent) {
    // A context-menu paste would bypass the typing limit and the key-release check.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void EntryField::FallBack() {
    setText(Hint);
    setCursorPosition(std::clamp(Tag, 0, static_cast<int>(Hint.size())));
    deselect();
}

bool EntryField::IsBlankText(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

void EntryField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // QLineEdit selects all only for Tab focus; focus set by the program selects all too.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason &&
        event->reason() != Qt::ActiveWindowFocusReason)
        selectAll();
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT entered();
}

void EntryField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Switching to another application or opening a popup is not leaving the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT exited();
}

bool EntryField::wouldExceedLimit(const QString& inserted) const {
    if (m_typedLimit <= 0 || inserted.isEmpty())
        return false;
    const qsizetype kept = text().size() - selectedText().size();
    return kept + inserted.size() > m_typedLimit;
}

void EntryField::keyPressEvent(QKeyEvent* event) {
    Q_EMIT keyDown(event);
    if (m_typedLimit > 0 && event->matches(QKeySequence::Paste)) {
        // A paste is typing: it gets what room the limit leaves, like a limited native edit.
        const QClipboard* clipboard = QGuiApplication::clipboard();
        QString pasted = clipboard ? clipboard->text().section(QLatin1Char('\n'), 0, 0) : QString();
        const qsizetype room = m_typedLimit - (text().size() - selectedText().size());
        if (pasted.size() > room)
            pasted.truncate(std::max<qsizetype>(0, room));
        insert(pasted);
        event->accept();
        return;
    }
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && wouldExceedLimit(event->text())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EntryField::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    Q_EMIT keyUp(event);
}

} // namespace tavrin::ui
