/*
 * Reads the table file over the built-in table and writes changes back, guided by flags that a
 * failed load leaves set.
 */
#include "rules/TableDocument.h"

#include "core/DefaultTable.h"
#include "core/UnitFile.h"
#include "rules/Messages.h"

namespace tavrin::rules {

void TableDocument::Load() {
    m_working.SetText(DefaultTableText());
    m_defaults = m_working;
    // Set before the read, so a throw from FileToMemo leaves the flags standing; only a normal
    // return clears them.
    m_loadFailed = true;
    m_createFailed = !UnitFileExists(m_file);
    FileToMemo(m_working, m_file);
    m_loadFailed = m_createFailed = false;
}

std::string_view TableDocument::LoadFailedNote() const {
    return m_createFailed ? messages::kCreateFailed : messages::kLoadFailed;
}

TableDocument::StoreResult TableDocument::Store() {
    if (!Changed())
        return StoreResult::Unchanged;
    // After a failed load, a changed table is still written when no file stands at the name.
    if (m_loadFailed && UnitFileExists(m_file))
        return StoreResult::UnreadFileKept;
    MemoToFile(m_working, m_file);
    return StoreResult::Stored;
}

} // namespace tavrin::rules
