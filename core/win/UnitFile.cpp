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
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) {
            const DWORD error = GetLastError();
            AppendTextFileLines(data, table, true);
            ThrowIoError(static_cast<int>(error));
        }
        if (n == 0)
            break;
        const std::size_t before = data.size();
        data.append(buffer, n);
        if (data.find(kCtrlZ, before) != std::string::npos)
            break; // nothing after the end marker is read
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
