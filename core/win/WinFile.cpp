/*
 * Holds the Win32 file primitives: UTF-8 paths become UTF-16, files open with full sharing, and
 * the read and lock functions return Win32 error codes. Work at a 64-bit offset goes through At,
 * which ReadAt and the lock functions share. To recover an interrupted save, a caller takes the
 * layout found by StoppedSave and hands it to ReadStoppedSave; both read through ReadAt. LockFile
 * and UnlockFile must name the same byte, so both take it from LockPlace.
 */
#include "core/win/WinFile.h"

#include "core/FileReplace.h"
#include "core/UnitFile.h"

#include <algorithm>

namespace tavrin::win {

// False also when either query fails, so a false result does not prove the files differ.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

std::wstring WidePath(const std::string& path) {
    if (path.empty())
        return {};
    const int length = static_cast<int>(path.size());
    // The first call only measures. With an explicit length no terminator is counted, so the
    // result fits the string exactly.
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    // The conversion accepts a NUL inside an explicit length, so it is searched for separately;
    // CreateFileW would cut the path there.
    if (wideLength == 0 || path.find('\0') != std::string::npos)
        ThrowIoError(ERROR_INVALID_NAME);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(), wideLength);
    return wide;
}

Handle OpenExisting(const std::wstring& path, DWORD access) {
    return Handle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

DWORD ReadAll(HANDLE file, std::string& data, std::optional<char> stopAt) {
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr))
            return GetLastError();
        if (read == 0)
            return ERROR_SUCCESS;
        // Only the newly appended block is searched for the stop byte; earlier blocks were
        // searched when they arrived.
        const std::size_t before = data.size();
        data.append(buffer, read);
        if (stopAt && data.find(*stopAt, before) != std::string::npos)
            return ERROR_SUCCESS;
    }
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    // Offset 0x100000005 splits into Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

DWORD ReadAt(HANDLE file, std::string& data, std::uint64_t offset, std::uint64_t size) {
    data.assign(size, '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        OVERLAPPED at = At(offset + done);
        DWORD read = 0;
        // ReadFile counts in a DWORD, so a long read goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
        if (!ReadFile(file, data.data() + done, chunk, &read, &at))
            return GetLastError();
        if (read == 0)
            return ERROR_HANDLE_EOF; // shorter than its trailer says: changed meanwhile
        done += read;
    }
    return ERROR_SUCCESS;
}

std::optional<journal::Layout> StoppedSave(HANDLE file) {
    LARGE_INTEGER size{};
    // A file shorter than a trailer must leave here, or the subtraction below would wrap around.
    if (!GetFileSizeEx(file, &size) || static_cast<std::uint64_t>(size.QuadPart) < journal::kTrailerSize)
        return std::nullopt;
    const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
    std::string last;
    if (ReadAt(file, last, bytes - journal::kTrailerSize, journal::kTrailerSize) != ERROR_SUCCESS)
        return std::nullopt;
    return journal::ReadTrailer(last, bytes);
}

DWORD ReadStoppedSave(HANDLE file, const journal::Layout& layout, std::string& bytes) {
    // Both sizes come from the file's trailer and are bounded before ReadAt allocates memory for
    // them.
    if (layout.newSize > kMaxTableFileSize || layout.oldSize > kMaxTableFileSize)
        return ERROR_FILE_TOO_LARGE;
    return ReadAt(file, bytes, 0, layout.FileSize());
}

namespace {

OVERLAPPED LockPlace() {
    return At(std::uint64_t{1} << 62);
}

} // namespace

DWORD LockFile(HANDLE file, bool exclusive, bool wait) {
    // Without waiting the deadline is already reached after the first failed try, so exactly one
    // attempt is made.
    const ULONGLONG deadline = GetTickCount64() + (wait ? static_cast<ULONGLONG>(kFileLockWait.count()) : 0);
    for (;;) {
        OVERLAPPED at = LockPlace();
        // Failing at once keeps the waiting in this loop; a blocking LockFileEx could outlast the
        // deadline.
        if (LockFileEx(file, (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &at))
            return ERROR_SUCCESS;
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION)
            return error;
        if (GetTickCount64() >= deadline)
            return ERROR_LOCK_VIOLATION;
        Sleep(5);
    }
}

void UnlockFile(HANDLE file) {
    OVERLAPPED at = LockPlace();
    UnlockFileEx(file, 0, 1, 0, &at);
}

} // namespace tavrin::win
