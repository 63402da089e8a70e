#include "core/UnitFile.h"

#include "core/FileReplace.h"
#include "core/TextFile.h"
#include "core/win/WinFile.h"

#include <algorithm>

namespace tavrin {

namespace {

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

// A save that stopped part-way in the file is settled where this user may write the file; where not,
// `content` gets what the file holds for a load. Returns whether it did.
bool ReadStoppedSave(HANDLE file, const std::wstring& path, std::string& content) {
    const std::optional<journal::Layout> layout = win::StoppedSave(file);
    if (!layout)
        return false;
    if (const win::Handle writer = win::OpenExisting(path, GENERIC_READ | GENERIC_WRITE);
        writer && SameFile(file, writer.Get()) && win::SettleSave(writer.Get()) == ERROR_SUCCESS)
        return false;
    bool whole = false;
    if (const DWORD error = win::SettledContent(file, *layout, content, whole); error != ERROR_SUCCESS) {
        if (error == ERROR_FILE_TOO_LARGE)
            throw TableFileTooLarge(std::max(layout->newSize, layout->oldSize), kMaxTableFileSize);
        ThrowIoError(static_cast<int>(error));
    }
    return true;
}

} // namespace

void FileToMemo(LineList& table, const std::string& path) {
    const std::wstring wide = win::WidePath(path);
    win::Handle file = win::OpenExisting(wide, GENERIC_READ);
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

    std::string data;
    if (ReadStoppedSave(file.Get(), wide, data)) {
        table.Clear();
        AppendTextFileLines(data, table, false);
        return;
    }
    LARGE_INTEGER size{};
    // Positioned reads move a file's own position on Windows.
    if (!SetFilePointerEx(file.Get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN) ||
        !GetFileSizeEx(file.Get(), &size))
        ThrowIoError(static_cast<int>(GetLastError()));
    if (static_cast<std::uint64_t>(size.QuadPart) > kMaxTableFileSize)
        throw TableFileTooLarge(static_cast<std::uint64_t>(size.QuadPart), kMaxTableFileSize);

    table.Clear();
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
