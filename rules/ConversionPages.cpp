#include "rules/ConversionPages.h"

#include "core/Conversion.h"
#include "core/NumberText.h"
#include "core/UnitTable.h"
#include "rules/Messages.h"
#include "rules/Ports.h"
#include "rules/TableDocument.h"
#include "rules/TextCodec.h"

#include <algorithm>

namespace tavrin::rules {

namespace {

// PageChangeEnabled comes back on however a step ends.
class EnableOnExit final {
public:
    explicit EnableOnExit(bool& flag) : m_flag(flag) {}
    ~EnableOnExit() { m_flag = true; }
    EnableOnExit(const EnableOnExit&) = delete;
    EnableOnExit& operator=(const EnableOnExit&) = delete;

private:
    bool& m_flag;
};

} // namespace

ConversionPages::ConversionPages(const TableDocument& table, const TextCodec& codec, ConversionView& view,
                                 Dialogs& dialogs)
    : m_table(table), m_codec(codec), m_view(view), m_dialogs(dialogs) {}

std::optional<std::size_t> ConversionPages::Active() const {
    const std::optional<std::size_t> active = m_view.ActivePage();
    if (!active || *active >= m_pages.size())
        return std::nullopt;
    return active;
}

FieldMemory* ConversionPages::FieldAt(int n) {
    return n >= 1 && n <= kPairs ? &m_fields[static_cast<std::size_t>(n - 1)] : nullptr;
}

bool ConversionPages::OnActivePage(int n) const {
    return n >= 1 && n <= m_placedCount && m_placedPage && m_placedPage == m_view.ActivePage();
}

void ConversionPages::ListToPage() {
    m_pageChangeEnabled = false;
    const EnableOnExit enable(m_pageChangeEnabled);
    m_view.ClearPages();
    m_pages.clear();
    m_placedPage.reset();
    m_placedCount = 0;
    const LineList& table = m_table.Working();
    // One pass finds every quantity's run: building the pages costs the table's size once.
    for (ListedRun& entry : MemoToListWithRuns(table)) {
        m_pages.push_back({std::move(entry.quantity), entry.run.length, 1, {}});
        m_view.AddPage(m_pages.back().quantity, entry.run.length);
        const std::vector<UnitRow> first = RunToGrid(table, entry.run, 1);
        if (!first.empty())
            m_pages.back().entry = InitialEntry(first[0][1], first[0][2], m_decimal);
    }
}

void ConversionPages::PageControl1Change(Requester requester) {
    if (!m_pageChangeEnabled)
        return;
    m_pageChangeEnabled = false;
    const EnableOnExit enable(m_pageChangeEnabled);

    const std::optional<std::size_t> active = Active();
    if (!active)
        return;
    const std::vector<UnitRow> rows =
        MemoToGrid(m_table.Working(), m_pages[*active].quantity, static_cast<std::size_t>(kPairs));
    const int units = static_cast<int>(rows.size());
    // A remembered unit beyond the page's places cannot be shown; fall back to the first.
    const int unit = m_pages[*active].unit;
    const int remembered = unit >= 1 && unit <= units ? unit : 1;
    m_placedPage = active;
    m_placedCount = 0;
    for (int i = 1; i <= units; ++i) {
        // What another page left in a field is another quantity's value; should the remembered entry
        // be refused below, the fields stand empty rather than show it.
        m_view.PlacePair(i, rows[static_cast<std::size_t>(i - 1)][0], i != remembered);
        m_placedCount = i;
    }
    if (units == 0)
        return;

    m_view.SetText(remembered, m_pages[*active].entry);
    if (requester == Requester::Program)
        EditEnter(remembered);
    else
        m_view.Focus(remembered);
    KeyRelease(remembered);
}

void ConversionPages::StartUp(const std::function<void()>& load) {
    try {
        load();
        RebuildPages();
    } catch (const std::exception& error) {
        m_startUpFailed = m_pages.empty();
        ShowError(error);
    }
}

std::string_view ConversionPages::NoPageNote() const {
    return m_startUpFailed ? m_table.LoadFailedNote() : messages::kNoQuantity;
}

bool ConversionPages::FirstActivation(bool pagesShown) {
    if (m_activated)
        return false;
    m_activated = true;
    return pagesShown && OnActivePage(1);
}

void ConversionPages::RebuildPages() {
    m_startUpFailed = false;
    m_pageChangeEnabled = true;
    ListToPage();
    if (m_pages.empty())
        return;
    m_view.SetActivePage(0);
    PageControl1Change(Requester::Program);
}

void ConversionPages::UserChangedPage() {
    try {
        PageControl1Change(Requester::User);
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void ConversionPages::ShowError(const std::exception& error) {
    m_keysDown.clear();
    m_dialogs.ErrorBox(ErrorText(error, m_codec));
}

void ConversionPages::EditEnter(int n) {
    FieldMemory* field = FieldAt(n);
    if (!field)
        return;
    field->lastText = m_view.Text(n);
    field->caret = m_view.Caret(n);
    m_view.ShowEntered(n, true);
}

void ConversionPages::KeyWentDown(int key) {
    if (std::find(m_keysDown.begin(), m_keysDown.end(), key) == m_keysDown.end())
        m_keysDown.push_back(key);
}

void ConversionPages::EditKeyDown(int n, int key) {
    if (FieldMemory* field = FieldAt(n)) {
        field->caret = m_view.Caret(n);
        KeyWentDown(key);
    }
}

void ConversionPages::EditKeyUp(int n, int key) {
    // Otherwise Enter closing an error box would be released into the field, try again and bring the
    // box back at once, for ever.
    const auto down = std::find(m_keysDown.begin(), m_keysDown.end(), key);
    if (down == m_keysDown.end())
        return;
    m_keysDown.erase(down);
    ReleaseStep(n);
}

void ConversionPages::TextArriving(int n) {
    if (FieldMemory* field = FieldAt(n))
        field->caret = m_view.Caret(n);
}

void ConversionPages::TextArrived(int n) {
    ReleaseStep(n);
}

void ConversionPages::ReleaseStep(int n) {
    try {
        KeyRelease(n);
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void ConversionPages::EditEnd(int n) {
    const FieldMemory* field = FieldAt(n);
    if (!field)
        return;
    m_view.ShowEntered(n, false);
    // A key held while the focus or the page moves comes up elsewhere, or never; the step its release
    // would have run runs now. A table error it meets is shown when the page is visited again, as the
    // typed text is then still the page's entry: no box opens in the middle of a focus change.
    if (m_view.Text(n) != field->lastText) {
        try {
            KeyRelease(n);
        } catch (const std::exception&) {
        }
    }
    if (const std::optional<std::size_t> active = Active()) {
        m_pages[*active].unit = n;
        m_pages[*active].entry = m_view.Text(n);
    }
}

void ConversionPages::KeyRelease(int n) {
    FieldMemory* field = FieldAt(n);
    if (!field)
        return;
    if (IsBlankText(m_view.Text(n))) {
        for (int i = 1; i <= kPairs && OnActivePage(i); ++i)
            m_view.SetText(i, {});
        m_view.SetText(n, {});
        field->lastText.clear();
        field->caret = 0;
    }
    const std::optional<std::size_t> active = Active();
    if (!active)
        return;
    const std::vector<UnitRow> rows =
        MemoToGrid(m_table.Working(), m_pages[*active].quantity, static_cast<std::size_t>(kPairs));
    const std::string text = m_view.Text(n);
    const std::optional<std::string> typed = m_codec.ToBig5(text);
    const std::optional<double> base = typed ? ConvertEntry(rows, n, *typed, m_decimal) : std::nullopt;
    if (!base) {
        m_dialogs.Beep();
        m_view.FallBack(n, field->lastText, field->caret);
        return;
    }
    field->lastText = text;
    field->caret = m_view.Caret(n);
    const int units = static_cast<int>(rows.size());
    for (int i = 1; i <= units && OnActivePage(i); ++i) {
        if (i != n)
            m_view.ShowConverted(i, UnitValueText(rows[static_cast<std::size_t>(i - 1)], *base, m_decimal));
    }
}

} // namespace tavrin::rules
