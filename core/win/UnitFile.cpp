#include "core/UnitFile.h"

#include "core/FileReplace.h"
#include "core/TextFile.h"
#include "core/win/WinFile.h"

namespace tavrin {

void FileToMemo(LineList& table, const std::string& path) {
    win::Handle file = win::OpenExisting(win::WidePath(path), GENERIC_READ);
    if (!file) {
        // A folder in the file's place is refused here (access denied), as creating it would be.
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            ThrowIoError(static_cast<int>(GetLastError()));
        // Missing: written from the table, which keeps its lines.
        ReplaceFileContent(path, table.Text());
        return;
    }
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        ThrowIoError(ERROR_ACCESS_DENIED);

    table.Clear();
    std::string data;
    // Nothing after the end marker is read.
    if (const DWORD error = win::ReadAll(file.Get(), data, kCtrlZ); error != ERROR_SUCCESS) {
        AppendTextFileLines(data, table, true);
        ThrowIoError(static_cast<int>(error));
    }
    AppendTextFileLines(data, table, false);
    if (!file.Close())
        ThrowIoError(static_cast<int>(GetLastError()));
}

bool UnitFileExists(const std::string& path) {
    return GetFileAttributesW(win::WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MemoToFile(const LineList& table, const std::string& path) {
    ReplaceFileContent(path, table.Text());
}

} // namespace tavrin
