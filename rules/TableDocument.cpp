#include "rules/TableDocument.h"

#include "core/DefaultTable.h"
#include "core/UnitFile.h"

namespace tavrin::rules {

void TableDocument::Load() {
    m_working.SetText(DefaultTableText());
    m_defaults = m_working;
    FileToMemo(m_working);
}

bool TableDocument::Store() {
    if (!Changed())
        return false;
    MemoToFile(m_working);
    return true;
}

} // namespace tavrin::rules
