#include "core/UnitFile.h"

#include "core/FileReplace.h"
#include "core/TextFile.h"
#include "core/win/WinFile.h"

#include <algorithm>

namespace tavrin {

namespace {

// What a file in which a save stopped part-way holds for a load, read under the shared lock the
// caller holds on `file`. The file is settled on disk too where this user may write it and no other
// copy is reading it meanwhile; else the load takes what settling would leave, from what it read.
std::string ReadStoppedSave(HANDLE file, const std::wstring& path, const journal::Layout& layout) {
    std::string bytes;
    if (const DWORD error = win::ReadStoppedSave(file, layout, bytes); error != ERROR_SUCCESS) {
        if (error == ERROR_FILE_TOO_LARGE)
            throw TableFileTooLarge(std::max(layout.newSize, layout.oldSize), kMaxTableFileSize);
        ThrowIoError(static_cast<int>(error));
    }
    const journal::Settlement settled = journal::Settle(bytes);
    if (settled.step == journal::Step::Keep)
        return bytes;
    // The writer takes the lock in the reader's place, without waiting: a copy that holds it is
    // reading or saving the file itself.
    if (const win::Handle writer = win::OpenExisting(path, GENERIC_READ | GENERIC_WRITE);
        writer && win::SameFile(file, writer.Get())) {
        win::UnlockFile(file);
        std::string now;
        if (win::LockFile(writer.Get(), true, false) == ERROR_SUCCESS &&
            win::SettleLocked(writer.Get()) == ERROR_SUCCESS &&
            SetFilePointerEx(writer.Get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN) &&
            win::ReadAll(writer.Get(), now, kCtrlZ) == ERROR_SUCCESS)
            return now;
    }
    return std::string(settled.content);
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

    // A save by another copy finishes before this reads.
    if (const DWORD error = win::LockFile(file.Get(), false); error != ERROR_SUCCESS) {
        if (error == ERROR_LOCK_VIOLATION)
            throw FileInUse();
        ThrowIoError(static_cast<int>(error));
    }
    std::string data;
    if (const std::optional<journal::Layout> layout = win::StoppedSave(file.Get())) {
        data = ReadStoppedSave(file.Get(), wide, *layout);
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
