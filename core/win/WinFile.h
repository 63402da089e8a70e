#pragma once

#include "core/SaveJournal.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tavrin::win {

// Owns a file handle and closes it once.
class Handle final {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (*this)
            CloseHandle(m_handle);
    }

    explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Get() const { return m_handle; }
    // Closes now, for callers that must see the close fail.
    bool Close() { return CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE m_handle;
};

// Whether two handles are of one file (the same volume and file index).
bool SameFile(HANDLE a, HANDLE b);

// Paths reach the core as UTF-8 on Windows. Throws IoError "Invalid filename" for text that is not
// UTF-8 or holds a NUL.
std::wstring WidePath(const std::string& path);

// Opens an existing file for `access`; others may go on reading, writing and renaming it meanwhile.
Handle OpenExisting(const std::wstring& path, DWORD access);

// Reads from the file's position to its end, appended to `data`; with `stopAt`, only up to the block
// that holds that byte (nothing after a text file's end marker is needed). ERROR_SUCCESS or the
// error, with what was read so far in `data`.
DWORD ReadAll(HANDLE file, std::string& data, std::optional<char> stopAt = std::nullopt);

// Places a read, a write or a lock at `offset` of the file.
OVERLAPPED At(std::uint64_t offset);

// Reads exactly `size` bytes at `offset` into `data`.
DWORD ReadAt(HANDLE file, std::string& data, std::uint64_t offset, std::uint64_t size);

// The layout of an in-place save that stopped part-way in the file, or nothing.
std::optional<journal::Layout> StoppedSave(HANDLE file);

// Reads such a file whole into `file`; ERROR_FILE_TOO_LARGE when either of its contents is beyond
// any table's size.
DWORD ReadStoppedSave(HANDLE file, const journal::Layout& layout, std::string& bytes);

// Takes the file's lock (a byte far past any content, so nobody's reads or writes are barred; shared
// to read, exclusive to write or settle), waiting up to kFileLockWait for a copy that holds it, or
// not at all. ERROR_SUCCESS, ERROR_LOCK_VIOLATION when the wait ran out, or the error. Released when
// the handle closes.
DWORD LockFile(HANDLE file, bool exclusive, bool wait = true);

// Gives the lock LockFile took back.
void UnlockFile(HANDLE file);

// Settles a save that stopped part-way in the file open for reading and writing, whose exclusive
// lock the caller holds: finishes the copy or cuts the file back, or leaves a file that no stopped
// save of it explains. On an error the file is left for the next settling.
DWORD SettleLocked(HANDLE file);

} // namespace tavrin::win
