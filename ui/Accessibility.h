#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace tavrin::ui {

// Puts the program's own accessible interfaces in place of the toolkit's where a screen reader
// needs them: entry fields that answer every text question themselves (the toolkit's word and
// sentence answers can loop forever at the end of a text), page tabs as the page tabs of a page-tab
// list, pages as named groups. Safe to call any number of times; every widget that needs one calls it as it
// is made.
void InstallAccessibility();

// Makes `control` a new object to screen readers: for a control that now stands for something else,
// as a field moved to another page does. A screen reader that meets the same object again when the
// focus returns to it says nothing.
void MeetAnew(QObject* control);

// Whether `event` goes on to screen readers. The caret and selection of a field without the keyboard
// are not told: the program rewrites every field as a value is typed, and a screen reader that
// reads such news late, after the keyboard has moved into that field, takes the field as already
// announced and never names it.
bool TellsScreenReaders(QAccessibleEvent* event);

// Has a screen reader speak `text` at once, without moving the focus or changing the screen: for
// news the focus cannot carry (a changed description is not spoken by every screen reader). Told
// through a notification that no one sees, one for each window, in the window of `anchor`.
void Announce(QWidget* anchor, const QString& text);
inline constexpr char kAnnouncementName[] = "tavrin-announcement";

// Tells a screen reader that the control with the focus refused what came (a key, a paste): the
// beep's counterpart for one who may not hear it. The control's description says so until the next
// key or focus change, and it is announced; nothing on the screen changes.
void TellRefusal();
inline constexpr char kRefusalNote[] = "不接受此輸入";

// The page control's tab strip: found by this object name, spoken by that name.
inline constexpr char kTabStripName[] = "TabStrip";
inline constexpr char kTabListName[] = "頁籤";

// The piece of `text` (UTF-16 offsets) that a screen reader's question `boundary` at `offset`
// means: the character, word (a run of non-blank or of blank characters), or the whole line for
// a sentence, paragraph, line or no boundary. The end offset belongs to the last piece, except for
// a character, where it is the empty piece at the end. Offsets outside the text give -1, -1.
struct TextPiece {
    int start = -1;
    int end = -1;
};
TextPiece PieceAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary);
TextPiece PieceBefore(const QString& text, int offset, QAccessible::TextBoundaryType boundary);
TextPiece PieceAfter(const QString& text, int offset, QAccessible::TextBoundaryType boundary);

} // namespace tavrin::ui
