#pragma once

#include "rules/EntryProtocol.h"

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The main window's conversion: one page per quantity of the working table, one set of 20
// label/entry pairs that moves to the active page, what each page remembers between visits, and the
// steps that run when a field is entered, typed in or left and when the page changes.
namespace tavrin::rules {

class Dialogs;
class TableDocument;
class TextCodec;

// What the conversion steps need of the main window's face. Pairs are numbered 1 to kPairs.
class ConversionView {
public:
    virtual ~ConversionView() = default;
    // Every pair is parked off the pages (a field that has the focus gives it up first, so it stores its
    // entry in a page that still exists), then every page is discarded, the last one first.
    virtual void ClearPages() = 0;
    // A page for `quantity` (Big5) at the end; `units` is how many the quantity has in the table.
    virtual void AddPage(const std::string& quantity, std::size_t units) = 0;
    // The active page's index; nothing when there is no page.
    virtual std::optional<std::size_t> ActivePage() const = 0;
    // Makes page `index` active without announcing it (the caller runs the page-change step).
    virtual void SetActivePage(std::size_t index) = 0;

    // Pair n stands on the active page, visible, its label showing `unit` (Big5) and its field after
    // pair n - 1 in tab order; with `clear` its field is emptied.
    virtual void PlacePair(int n, const std::string& unit, bool clear) = 0;
    // Field n's text, and its caret position: the start of its selection, if any.
    virtual std::string Text(int n) const = 0;
    virtual int Caret(int n) const = 0;
    // Sets field n's text as a control does (the caret goes to its end).
    virtual void SetText(int n, const std::string& text) = 0;
    // A converted value: written into field n and shown from its start.
    virtual void ShowConverted(int n, const std::string& text) = 0;
    // Puts back `text` with the caret at `caret` and nothing selected.
    virtual void FallBack(int n, const std::string& text, int caret) = 0;
    // Gives field n the keyboard focus; the face then reports it entered (EditEnter).
    virtual void Focus(int n) = 0;
    // Field n and its label in the focus colour (red) or the idle ones (blue, black).
    virtual void ShowEntered(int n, bool entered) = 0;
};

// What a page remembers between visits.
struct PageMemory {
    std::string quantity; // Big5, byte for byte as the table has it
    std::size_t units = 0;
    int unit = 1;      // the remembered unit, from 1 (the page's Tag)
    std::string entry; // the remembered entry (the page's Hint)
};

// Who asks for the page-change step: the user (the field takes the focus) or the program at start-up
// and after settings mode rebuilt the pages (the window may be hidden: no focus change).
enum class Requester { User, Program };

class ConversionPages final {
public:
    static constexpr int kPairs = 20;

    ConversionPages(const TableDocument& table, const TextCodec& codec, ConversionView& view,
                    Dialogs& dialogs);

    // The decimal symbol in force; the face reads it again when the system reports a change.
    void SetDecimal(char decimal) { m_decimal = decimal; }
    char Decimal() const { return m_decimal; }

    // Rebuilds the pages from the quantity list: each remembers unit 1 and its InitialEntry. The first
    // page is then active and no pair stands on any page. Throws the table's errors, which end it where
    // they occur; PageChangeEnabled is on again in every case.
    void ListToPage();
    // The page-change step for the active page. Throws the table's errors; PageChangeEnabled is on
    // again in every case.
    void PageControl1Change(Requester requester);
    // PageChangeEnabled on, ListToPage, the first page active and its page-change step: at start-up and
    // after settings mode changed the table. Throws as those do.
    void RebuildPages();
    // Start-up: `load` reads the table, then the pages are built. An error is shown in the error box
    // and the window still opens, its page area saying why it is empty (NoPageNote).
    void StartUp(const std::function<void()>& load);
    // What the page area says while it has no page: why start-up left it empty, until the pages are
    // built again; otherwise that the table has no quantity.
    std::string_view NoPageNote() const;
    // The window is activated; true once, at its first activation, when the first field is to take
    // the focus with its text selected: it stands on the active page and the pages show.
    bool FirstActivation(bool pagesShown);
    // The user picked another page: the step, with an error shown in the error box.
    void UserChangedPage();

    // The handlers of the 20 fields; `key` tells keys apart, so that a release is matched with its
    // press. EditKeyUp shows an error in the error box. A release whose press the window never saw (the
    // key that closed a box, a key held since before the window had the keyboard) is not a key typed
    // in the field, and is passed over; one whose press went to another control of the window (a Tab
    // that moved the focus here, a key pressed before a click) is.
    void EditEnter(int n);
    void EditKeyDown(int n, int key);
    void EditKeyUp(int n, int key);
    // Leaving a field stores its entry in the active page. Text a key put there whose release the field
    // did not get meets the key-release step first, so neither the page nor the field keeps what the
    // step refuses.
    void EditEnd(int n);
    // A key went down in another control of the window (a Tab goes down in the control it leaves).
    void KeyWentDown(int key);
    // Text that comes without a key (a paste, an input method's commit) is about to go in, and is in:
    // the caret is taken before, the text checked after, as for a key.
    void TextArriving(int n);
    void TextArrived(int n);
    // An error in the error box; the keys that close it are not typed in the fields.
    void ShowError(const std::exception& error);
    // The window lost the keyboard to another (a box, the About window, another program): keys down
    // there are not typed in the fields when they come up here.
    void KeyboardLeft() { m_keysDown.clear(); }
    // The key-release step of field n; throws the table's errors.
    void KeyRelease(int n);

    bool PageChangeEnabled() const { return m_pageChangeEnabled; }
    // Pair n stands on the active page.
    bool OnActivePage(int n) const;
    const std::vector<PageMemory>& Pages() const { return m_pages; }
    PageMemory& Page(std::size_t index) { return m_pages.at(index); }
    const FieldMemory& Field(int n) const { return m_fields.at(static_cast<std::size_t>(n - 1)); }

private:
    std::optional<std::size_t> Active() const;
    FieldMemory* FieldAt(int n);
    // The key-release step, an error shown in the error box.
    void ReleaseStep(int n);

    const TableDocument& m_table;
    const TextCodec& m_codec;
    ConversionView& m_view;
    Dialogs& m_dialogs;
    char m_decimal = '.';
    bool m_pageChangeEnabled = false;
    bool m_startUpFailed = false;
    bool m_activated = false;
    // The keys that went down in the window since it last had the keyboard, and are not up yet.
    std::vector<int> m_keysDown;
    std::vector<PageMemory> m_pages;
    std::array<FieldMemory, kPairs> m_fields{};
    // Pairs 1 to m_placedCount stand on page m_placedPage (after a rebuild, on none).
    std::optional<std::size_t> m_placedPage;
    int m_placedCount = 0;
};

} // namespace tavrin::rules
