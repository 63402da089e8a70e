#pragma once

#include "core/LineList.h"
#include "core/TableOps.h"

#include <string>
#include <string_view>
#include <utility>

// The unit table as the program holds it: the working table that the pages convert with and settings
// mode edits, the built-in default table, and the copy saved on entering settings mode. The main
// window's two faces (its pages and its settings panel) share this one owner.
namespace tavrin::rules {

class TableDocument final {
public:
    // `file` is the table file's path ("Unit.Txt" of the working directory in the program; UTF-8 on
    // Windows). Nothing is read until Load().
    explicit TableDocument(std::string file) : m_file(std::move(file)) {}

    // Start-up: the built-in table becomes the working and the default table, then the file is read
    // into the working table, or written from it when missing. Throws the file's errors; after one the
    // working table holds what was read so far, and LoadFailed() says so.
    void Load();
    // Start-up could not read the file: what it holds is unknown.
    bool LoadFailed() const { return m_loadFailed; }
    // What the page area says after a failed start-up: the folder would not take a missing file, or
    // the file could not be read.
    std::string_view LoadFailedNote() const;

    const LineList& Working() const { return m_working; }
    // For the settings operations, which edit the working table in place.
    LineList& Working() { return m_working; }
    const LineList& Defaults() const { return m_defaults; }
    const LineList& Saved() const { return m_saved; }

    // Entering settings mode: the working table is saved.
    void TakeSavedCopy() { m_saved = m_working; }
    // The working table's text differs from the saved copy's.
    bool Changed() const { return !(m_working == m_saved); }
    // Cancel: the working table is the saved copy again.
    void Cancel() { m_working = m_saved; }
    bool AtDefaults() const { return m_working == m_defaults; }
    // The working table becomes the default table.
    ListEdit LoadDefaults() { return tavrin::LoadDefaults(m_working, m_defaults); }
    enum class StoreResult {
        Unchanged,     // nothing to write
        Stored,        // the changed table is in the file
        UnreadFileKept // start-up could not read the file and something still stands at its name:
                       // writing over it could lose a table, so nothing is written
    };
    // OK: writes the working table to the file when it changed. Throws IoError with the previous
    // file left in place.
    StoreResult Store();

private:
    std::string m_file;
    LineList m_working, m_defaults, m_saved;
    bool m_loadFailed = false;
    bool m_createFailed = false;
};

} // namespace tavrin::rules
