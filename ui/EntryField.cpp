#include "ui/EntryField.h"

#include "ui/Accessibility.h"

#include "platform/Beep.h"
#include "rules/EntryProtocol.h"

#include <QAccessible>
#include <QClipboard>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

#include <algorithm>
#include <optional>
#include <string>

namespace tavrin::ui {

int KeyIdentity(const QKeyEvent* event) {
    if (const quint32 code = event->nativeScanCode())
        return static_cast<int>(code & 0x7FFFFFFF) | 0x40000000;
    return event->key() & 0x3FFFFFFF;
}

EntryField::EntryField(QWidget* parent) : QLineEdit(parent) {
    InstallAccessibility();
    // A context-menu paste would bypass the typing limit and the key-release check.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void EntryField::FallBack(const QString& text, int caret) {
    setText(text);
    setCursorPosition(std::clamp(caret, 0, static_cast<int>(text.size())));
    deselect();
}

void EntryField::focusInEvent(QFocusEvent* event) {
    // The toolkit tells a screen reader of the focus only after this handler has selected the text,
    // and a screen reader told of the selection first takes the field as already focused and never
    // says which field it is: the focus is told before the selection as well.
    if (QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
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

std::size_t EntryField::room(qsizetype replaced) const {
    return rules::TypedRoom(static_cast<std::size_t>(std::max(m_typedLimit, 0)),
                            static_cast<std::size_t>(text().size()), static_cast<std::size_t>(replaced));
}

bool EntryField::insertPasted(const QString& clipboard) {
    const std::optional<std::string> pasted =
        rules::PastedText(clipboard.toStdString(), room(selectedText().size()));
    if (!pasted) {
        platform::Beep();
        TellRefusal();
        return false;
    }
    insert(QString::fromStdString(*pasted));
    return true;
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
        static_cast<std::size_t>(event->text().size()) > room(selectedText().size())) {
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
    if (insertPasted(clipboard->text(QClipboard::Selection)))
        Q_EMIT inserted();
}

void EntryField::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty() && event->replacementLength() == 0) {
        QLineEdit::inputMethodEvent(event); // still composing: nothing is in the text yet
        return;
    }
    const qsizetype replaced = hasSelectedText() ? selectedText().size() : event->replacementLength();
    const std::optional<std::string> commit =
        rules::WithinRoom(event->commitString().toStdString(), room(replaced));
    if (!commit) {
        // Refused whole: the composition ends and the field keeps its text.
        platform::Beep();
        TellRefusal();
        QInputMethodEvent none(QString(), {});
        QLineEdit::inputMethodEvent(&none);
        event->accept();
        return;
    }
    Q_EMIT inserting();
    QInputMethodEvent limited(event->preeditString(), event->attributes());
    limited.setCommitString(QString::fromStdString(*commit), event->replacementStart(),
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
