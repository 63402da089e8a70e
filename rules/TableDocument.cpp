#include "rules/TableDocument.h"

#include "core/DefaultTable.h"
#include "core/UnitFile.h"

namespace tavrin::rules {

void TableDocument::Load() {
    m_working.SetText(DefaultTableText());
    m_defaults = m_working;
    m_loadFailed = true;
    FileToMemo(m_working);
    m_loadFailed = false;
}

TableDocument::StoreResult TableDocument::Store() {
    if (!Changed())
        return StoreResult::Unchanged;
    if (m_loadFailed && UnitFileExists())
        return StoreResult::UnreadFileKept;
    MemoToFile(m_working);
    return StoreResult::Stored;
}

} // namespace tavrin::rules
