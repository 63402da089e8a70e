#include "ui/Accessibility.h"

#include "ui/EntryField.h"
#include "ui/PageControl.h"
#include "ui/TabButton.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace tavrin::ui {

namespace {

int Length(const QString& text) {
    return static_cast<int>(text.size());
}

// The pieces a boundary cuts a one-line text into, in order, together covering all of it.
std::vector<TextPiece> Pieces(const QString& text, QAccessible::TextBoundaryType boundary) {
    const int length = Length(text);
    std::vector<TextPiece> pieces;
    switch (boundary) {
    case QAccessible::CharBoundary:
        for (int i = 0; i < length;) {
            const int size =
                text.at(i).isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate() ? 2 : 1;
            pieces.push_back({i, i + size});
            i += size;
        }
        break;
    case QAccessible::WordBoundary:
        for (int i = 0; i < length;) {
            const bool blank = text.at(i).isSpace();
            int end = i + 1;
            while (end < length && text.at(end).isSpace() == blank)
                ++end;
            pieces.push_back({i, end});
            i = end;
        }
        break;
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary:
        if (length > 0)
            pieces.push_back({0, length});
        break;
    }
    return pieces;
}

bool Outside(const QString& text, int offset) {
    return offset < 0 || offset > Length(text);
}

} // namespace

TextPiece PieceAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary) {
    if (Outside(text, offset))
        return {};
    const int length = Length(text);
    const std::vector<TextPiece> pieces = Pieces(text, boundary);
    if (offset == length) {
        // The caret after the last character reads the word or line it closes, but no character.
        if (boundary == QAccessible::CharBoundary || pieces.empty())
            return {length, length};
        return pieces.back();
    }
    const auto piece = std::find_if(pieces.begin(), pieces.end(), [offset](const TextPiece& p) {
        return offset >= p.start && offset < p.end;
    });
    return *piece; // the pieces cover every offset before the end
}

TextPiece PieceBefore(const QString& text, int offset, QAccessible::TextBoundaryType boundary) {
    if (Outside(text, offset))
        return {};
    const TextPiece at = PieceAt(text, offset, boundary);
    if (at.start == 0)
        return {0, 0};
    return PieceAt(text, at.start - 1, boundary);
}

TextPiece PieceAfter(const QString& text, int offset, QAccessible::TextBoundaryType boundary) {
    if (Outside(text, offset))
        return {};
    const TextPiece at = PieceAt(text, offset, boundary);
    const int length = Length(text);
    if (at.end >= length)
        return {length, length};
    return PieceAt(text, at.end, boundary);
}

namespace {

// A one-line field as a screen reader reads it. Every text question is answered here from the
// field's text: the toolkit's own answers for words and sentences can loop forever at the end.
// An entry field of the conversion rules takes no text from the screen reader (it would pass by
// the field's key checks); other line fields do.
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText),
          m_takesText(qobject_cast<EntryField*>(edit) == nullptr) {}

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface && m_takesText)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        QString answer;
        if (t == QAccessible::Value)
            answer = shown();
        if (answer.isEmpty())
            answer = QAccessibleWidget::text(t);
        if (answer.isEmpty() && t == QAccessible::Description)
            answer = edit()->placeholderText();
        return answer;
    }

    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        if (m_takesText && !edit()->isReadOnly())
            edit()->setText(text);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (edit()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }

    // ---- QAccessibleTextInterface ----
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        // The whole selection, counted in the text's own units, whatever the caret's side.
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0)
            return;
        const int length = characterCount();
        const int start = std::clamp(startOffset, 0, length);
        edit()->setSelection(start, std::clamp(endOffset, 0, length) - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        const QString all = shown();
        const int length = Length(all);
        // -1 for the end is how a screen reader asks for everything from a place on.
        if (endOffset < 0 || endOffset > length)
            endOffset = length;
        startOffset = std::clamp(startOffset, 0, length);
        if (startOffset >= endOffset)
            return {};
        return all.mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override {
        return answer(PieceBefore(shown(), offset, boundaryType), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override {
        return answer(PieceAfter(shown(), offset, boundaryType), startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override {
        return answer(PieceAt(shown(), offset, boundaryType), startOffset, endOffset);
    }
    int characterCount() const override { return Length(edit()->text()); }
    QRect characterRect(int offset) const override {
        const QString all = edit()->displayText();
        if (offset < 0 || offset >= Length(all))
            return {};
        // The caret's place tells where the text starts, however it is scrolled or aligned.
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics metrics(edit()->font());
        const int start = caret.center().x() - metrics.horizontalAdvance(all.left(edit()->cursorPosition()));
        const QRect local(start + metrics.horizontalAdvance(all.left(offset)), caret.top(),
                          metrics.horizontalAdvance(all.mid(offset, 1)), caret.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }
    // The field's whole text is one run without attributes. A run of no characters at each offset
    // (the toolkit's answer) makes a screen reader that joins the runs leave out the last character.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const int length = Length(shown());
        if (offset < 0 || offset > length) {
            *startOffset = *endOffset = -1;
        } else {
            *startOffset = 0;
            *endOffset = length;
        }
        return {};
    }

    // ---- QAccessibleEditableTextInterface (fields outside the conversion rules only) ----
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (edit()->isReadOnly())
            return;
        QString all = edit()->text();
        const int length = Length(all);
        const int start = std::clamp(startOffset, 0, length);
        const int end = std::clamp(endOffset, start, length);
        edit()->setText(all.replace(start, end - start, text));
    }

private:
    // What the field shows: its text, or nothing of a hidden one.
    QString shown() const { return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : QString(); }

    QString answer(TextPiece piece, int* startOffset, int* endOffset) const {
        *startOffset = piece.start;
        *endOffset = piece.end;
        return piece.start < 0 ? QString() : shown().mid(piece.start, piece.end - piece.start);
    }

    bool m_takesText;
};

// The strip that holds the page control's tabs: a page-tab list. While a page change is under way
// it holds the focus, and its chosen tab stands for it.
class TabStripAccessible final : public QAccessibleWidget {
public:
    explicit TabStripAccessible(QWidget* strip)
        : QAccessibleWidget(strip, QAccessible::PageTabList, QString::fromUtf8(kTabListName)) {}

    QAccessibleInterface* focusChild() const override {
        if (!widget()->hasFocus())
            return QAccessibleWidget::focusChild();
        for (auto* tab : widget()->findChildren<TabButton*>(Qt::FindDirectChildrenOnly))
            if (tab->isChecked() && tab->isVisible())
                return QAccessible::queryAccessibleInterface(tab);
        return nullptr;
    }
};

// A tab: a page tab, selected while its page is the active one; pressing it shows its page.
class PageTabAccessible final : public QAccessibleWidget {
public:
    explicit PageTabAccessible(TabButton* tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}

    TabButton* tab() const { return static_cast<TabButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        return t == QAccessible::Name && own.isEmpty() ? tab()->text() : own;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = tab()->isChecked();
        state.checkable = false;
        state.checked = false;
        state.focusable = true;
        // The page tab list keeps the focus for its chosen tab while a page change is under way.
        state.focused = tab()->isChecked() && tab()->parentWidget() && tab()->parentWidget()->hasFocus();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override {
        if (actionName == pressAction())
            tab()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The notification that Announce shows to screen readers only.
class AnnouncementAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(QWidget* herald) : QAccessibleWidget(herald, QAccessible::Notification) {}
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String(kAnnouncementName))
        return new AnnouncementAccessible(static_cast<QWidget*>(object));
    // A page is a named group: a screen reader names the page that the focus enters.
    if (className == QLatin1String("tavrin::ui::ConversionPage"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    if (className == QLatin1String("QLineEdit")) {
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            return new LineEditAccessible(edit);
    } else if (className == QLatin1String("tavrin::ui::TabButton")) {
        return new PageTabAccessible(static_cast<TabButton*>(object));
    } else if (className == QLatin1String("QWidget") &&
               object->objectName() == QLatin1String(kTabStripName) &&
               qobject_cast<PageControl*>(object->parent())) {
        return new TabStripAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

// Holds a control's own description while it tells a refusal, and gives it back at the control's next
// key or focus change.
class RefusalNote final : public QObject {
public:
    static void Tell(QWidget* control) {
        // Found by name: the class has no meta-object of its own to be told apart by.
        auto* note =
            static_cast<RefusalNote*>(control->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly));
        if (!note)
            note = new RefusalNote(control);
        note->tell();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (m_telling && (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut)) {
            m_telling = false;
            m_control->setAccessibleDescription(m_own);
        }
        return false;
    }

private:
    explicit RefusalNote(QWidget* control) : QObject(control), m_control(control) {
        setObjectName(Name());
        control->installEventFilter(this);
    }
    static QString Name() { return QStringLiteral("tavrin-refusal-note"); }

    void tell() {
        if (m_telling) {
            m_control->setAccessibleDescription(m_own); // so each refusal is a change of its own
        } else {
            m_own = m_control->accessibleDescription();
            m_telling = true;
        }
        m_control->setAccessibleDescription(QString::fromUtf8(kRefusalNote));
    }

    QWidget* m_control;
    QString m_own;
    bool m_telling = false;
};

} // namespace

void Announce(QWidget* anchor, const QString& text) {
    if (!anchor || !QAccessible::isActive())
        return;
    QWidget* window = anchor->window();
    auto* herald = window->findChild<QWidget*>(QLatin1String(kAnnouncementName), Qt::FindDirectChildrenOnly);
    if (!herald) {
        // Hidden for good, and in no layout: nothing on the screen changes.
        herald = new QWidget(window);
        herald->setObjectName(QLatin1String(kAnnouncementName));
        herald->hide();
    }
    herald->setAccessibleName(text);
    // A screen reader speaks a notification as it is told that it shows.
    QAccessibleEvent shown(herald, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void TellRefusal() {
    if (QWidget* focus = QApplication::focusWidget(); focus && QAccessible::isActive()) {
        RefusalNote::Tell(focus);
        Announce(focus, QString::fromUtf8(kRefusalNote));
    }
}

void MeetAnew(QObject* control) {
    if (!QAccessible::isActive())
        return;
    // The next question about the control makes its interface anew, under a new identity.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

bool TellsScreenReaders(QAccessibleEvent* event) {
    if (event->type() != QAccessible::TextCaretMoved && event->type() != QAccessible::TextSelectionChanged)
        return true;
    const auto* field = qobject_cast<const QLineEdit*>(event->object());
    return field == nullptr || field->hasFocus();
}

namespace {

QAccessible::UpdateHandler g_nextHandler = nullptr;

void FilterUpdate(QAccessibleEvent* event) {
    if (!TellsScreenReaders(event))
        return;
    if (g_nextHandler) {
        g_nextHandler(event);
        return;
    }
    // Without a handler of its own the toolkit hands the event to the platform's screen reader bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(FilterUpdate);
}

} // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        g_nextHandler = QAccessible::installUpdateHandler(FilterUpdate);
        return true;
    }();
    (void)installed;
}

} // namespace tavrin::ui
