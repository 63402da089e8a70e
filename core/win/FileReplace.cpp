#include "core/FileReplace.h"

#include "core/Errors.h"
#include "core/SaveJournal.h"
#include "core/TextFile.h"
#include "core/win/WinFile.h"

#include <aclapi.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace tavrin {

namespace {

using win::Handle;

DWORD WriteAt(HANDLE file, std::string_view data, std::uint64_t offset) {
    while (!data.empty()) {
        OVERLAPPED at = win::At(offset);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, data.data(), chunk, &written, &at))
            return GetLastError();
        if (written == 0)
            return ERROR_WRITE_FAULT;
        data.remove_prefix(written);
        offset += written;
    }
    return ERROR_SUCCESS;
}

DWORD Flush(HANDLE file) {
    return FlushFileBuffers(file) ? ERROR_SUCCESS : GetLastError();
}

DWORD Truncate(HANDLE file, std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) ? ERROR_SUCCESS
                                                                                 : GetLastError();
}

// Takes the exclusive lock of the file opened from `path` with `open`, on the file the path names
// once the lock is held: a save that replaced the file while this one waited leaves its new file to
// lock. Throws IoError.
template <typename Open> Handle LockedFile(const std::wstring& path, Open open) {
    for (int attempt = 0;; ++attempt) {
        Handle file = open();
        if (!file)
            ThrowIoError(static_cast<int>(GetLastError()));
        if (GetFileType(file.Get()) != FILE_TYPE_DISK)
            ThrowIoError(ERROR_ACCESS_DENIED); // a device is not a table file
        if (const DWORD error = win::LockFile(file.Get(), true); error != ERROR_SUCCESS) {
            if (error == ERROR_LOCK_VIOLATION)
                throw FileInUse();
            ThrowIoError(static_cast<int>(error));
        }
        if (const Handle named = win::OpenExisting(path, FILE_READ_ATTRIBUTES);
            named && win::SameFile(named.Get(), file.Get()))
            return file;
        if (attempt == 10)
            throw FileInUse(); // replaced again and again by others
    }
}

} // namespace

DWORD win::SettleLocked(HANDLE file) {
    const std::optional<journal::Layout> layout = win::StoppedSave(file);
    if (!layout)
        return ERROR_SUCCESS;
    std::string bytes;
    if (const DWORD error = win::ReadStoppedSave(file, *layout, bytes); error != ERROR_SUCCESS)
        return error;
    const journal::Settlement settled = journal::Settle(bytes);
    if (settled.step == journal::Step::Keep)
        return ERROR_SUCCESS;
    if (settled.step == journal::Step::Finish) {
        // The marker after the copy keeps the file reading as the new content until it is cut.
        std::string over(settled.content);
        over.push_back(kCtrlZ);
        if (const DWORD error = WriteAt(file, over, 0); error != ERROR_SUCCESS)
            return error;
        if (const DWORD error = Flush(file); error != ERROR_SUCCESS)
            return error;
    }
    if (const DWORD error = Truncate(file, settled.size); error != ERROR_SUCCESS)
        return error;
    return Flush(file);
}

namespace {

// Attributes a replacement carries over; read-only never applies (such a file is not replaced).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::atomic<unsigned> g_tempCounter{0};

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using SecurityDescriptor = std::unique_ptr<void, LocalFreeDeleter>;

// The part of a path up to and including its last separator ("" for a bare name).
std::wstring FolderPrefix(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::wstring BaseName(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// The path the system reached through any links, so that a link is kept and its target replaced.
std::wstring FinalPath(HANDLE file, const std::wstring& fallback) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return fallback;
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
    return fallback;
}

DWORD WriteAll(HANDLE file, std::string_view data) {
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, data.data(), chunk, &written, nullptr))
            return GetLastError();
        if (written == 0)
            return ERROR_WRITE_FAULT;
        data.remove_prefix(written);
    }
    return ERROR_SUCCESS;
}

bool SetDeleteOnClose(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// The new content beside the old file. Marked for deletion while it is written, so a failure or a
// killed process leaves nothing behind; only a complete, flushed file is kept and moved into place.
class TempFile final {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { Discard(); }

    // Returns the system's error when the folder takes no new file.
    DWORD Create(const std::wstring& target, DWORD attributes) {
        const std::wstring prefix = FolderPrefix(target) + L"." + BaseName(target) + L"." +
                                    std::to_wstring(GetCurrentProcessId()) + L"-";
        for (int attempt = 0;; ++attempt) {
            std::wstring path = prefix + std::to_wstring(g_tempCounter.fetch_add(1)) + L".tmp";
            m_file = Handle(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, attributes,
                                        nullptr));
            if (m_file) {
                m_path = std::move(path);
                m_deleteOnClose = SetDeleteOnClose(m_file.Get(), true);
                return ERROR_SUCCESS;
            }
            const DWORD error = GetLastError();
            if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 99)
                return error;
        }
    }

    HANDLE Get() const { return m_file.Get(); }
    const std::wstring& Path() const { return m_path; }

    // Lifts the protection and closes the file, which stays under its temporary name.
    DWORD Keep() {
        if (m_deleteOnClose && !SetDeleteOnClose(m_file.Get(), false))
            return GetLastError();
        m_deleteOnClose = false;
        return m_file.Close() ? ERROR_SUCCESS : GetLastError();
    }
    // Moved into place: nothing left to remove.
    void Moved() { m_path.clear(); }

    void Discard() {
        const bool leavesName = !m_deleteOnClose;
        m_file = Handle();
        if (leavesName && !m_path.empty())
            DeleteFileW(m_path.c_str());
        m_path.clear();
        m_deleteOnClose = false;
    }

private:
    Handle m_file;
    std::wstring m_path;
    bool m_deleteOnClose = false;
};

// What the old file has that a replacement must keep.
struct OldFile {
    DWORD attributes = 0;
    bool securityKnown = false;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    bool daclProtected = false;
    SecurityDescriptor descriptor;
};

// True when the replacement can take the old file's place without changing who owns it or who may
// use it: same owner, and the old access list copied on.
bool TakeOverSecurity(HANDLE temp, const OldFile& old) {
    if (!old.securityKnown || old.owner == nullptr)
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (GetSecurityInfo(temp, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &raw) != ERROR_SUCCESS)
        return false;
    const SecurityDescriptor descriptor(raw);
    if (owner == nullptr || !EqualSid(owner, old.owner))
        return false;
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (old.daclProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    return SetSecurityInfo(temp, SE_FILE_OBJECT, what, nullptr, nullptr, old.dacl, nullptr) == ERROR_SUCCESS;
}

// Reads what a replacement must keep from the open old file.
void ReadSecurity(HANDLE file, OldFile& old) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        &old.owner, nullptr, &old.dacl, nullptr, &raw) != ERROR_SUCCESS)
        return;
    old.descriptor.reset(raw);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    old.securityKnown = GetSecurityDescriptorControl(raw, &control, &revision) != 0;
    old.daclProtected = (control & SE_DACL_PROTECTED) != 0;
}

// The in-place rewrite where no replacement can be made. The replacement's hold on the lock is given
// up first: the rewrite takes it again, on a handle that may also read.
void RewriteInPlaceInstead(const std::string& path, std::string_view content, Handle held) {
    held = Handle();
    RewriteInPlace(path, content);
}

} // namespace

std::string IoErrorMessage(int error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "File not found";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return "Invalid filename";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "Too many open files";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(error);
    }
}

void ReplaceFileContent(const std::string& path, std::string_view content) {
    std::wstring target = win::WidePath(path);
    Handle probe;
    OldFile old;
    old.attributes = GetFileAttributesW(target.c_str());
    const bool exists = old.attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        ThrowIoError(static_cast<int>(GetLastError()));
    if (exists) {
        // A file that may not be written is never replaced. The read-only attribute is checked here
        // too, because an administrator's open (and Wine's, run as root) would not refuse it.
        if (old.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
            ThrowIoError(ERROR_ACCESS_DENIED);
        // Under the old file's lock, so that it is not replaced while another copy writes it in place.
        probe = LockedFile(target, [&target] {
            Handle file = win::OpenExisting(target, GENERIC_WRITE | READ_CONTROL);
            if (!file && GetLastError() == ERROR_ACCESS_DENIED)
                file = win::OpenExisting(target, GENERIC_WRITE); // writable, but its owner is not readable
            return file;
        });
        ReadSecurity(probe.Get(), old);
        target = FinalPath(probe.Get(), target);
    }

    TempFile temp;
    if (const DWORD error =
            temp.Create(target, exists ? old.attributes & kKeptAttributes : FILE_ATTRIBUTE_NORMAL);
        error != ERROR_SUCCESS) {
        // A folder that takes no new file may still let the file itself be written.
        if (exists && error == ERROR_ACCESS_DENIED)
            return RewriteInPlaceInstead(path, content, std::move(probe));
        ThrowIoError(static_cast<int>(error));
    }
    // A replacement that would change the owner or the access list is not made; writing in place
    // keeps both.
    if (exists && !TakeOverSecurity(temp.Get(), old)) {
        temp.Discard();
        return RewriteInPlaceInstead(path, content, std::move(probe));
    }

    DWORD error = WriteAll(temp.Get(), content);
    if (error == ERROR_SUCCESS && !FlushFileBuffers(temp.Get()))
        error = GetLastError();
    if (error == ERROR_SUCCESS)
        error = temp.Keep();
    if (error != ERROR_SUCCESS)
        ThrowIoError(static_cast<int>(error));
    if (!MoveFileExW(temp.Path().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        temp.Discard();
        // Renaming refused (no right to delete the old file, or it is open without sharing that),
        // while writing it may still be allowed.
        if (exists && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION))
            return RewriteInPlaceInstead(path, content, std::move(probe));
        ThrowIoError(static_cast<int>(error));
    }
    temp.Moved();
}

void RewriteInPlace(const std::string& path, std::string_view content) {
    const std::wstring wide = win::WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        ThrowIoError(ERROR_ACCESS_DENIED);
    Handle file = LockedFile(wide, [&wide] { return win::OpenExisting(wide, GENERIC_READ | GENERIC_WRITE); });
    auto fail = [&file](DWORD error) {
        file = Handle();
        ThrowIoError(static_cast<int>(error));
    };
    if (const DWORD error = win::SettleLocked(file.Get()); error != ERROR_SUCCESS)
        fail(error);

    std::string old;
    // Positioned reads and writes move a file's own position on Windows.
    if (!SetFilePointerEx(file.Get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN))
        fail(GetLastError());
    if (const DWORD error = win::ReadAll(file.Get(), old); error != ERROR_SUCCESS)
        fail(error);
    if (old == content)
        return;

    const journal::Layout layout = journal::Plan(old, content);
    // Reserve the space first so that a full disk shows before anything is written.
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(layout.FileSize());
    if (!SetFileInformationByHandle(file.Get(), FileAllocationInfo, &allocation, sizeof allocation)) {
        const DWORD error = GetLastError();
        if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
            error != ERROR_INVALID_FUNCTION && error != ERROR_CALL_NOT_IMPLEMENTED)
            fail(error); // not every file system (nor Wine) can reserve space
    }

    // The trailer first: from then on every state of the file is one the next load settles, or, should
    // anyone else change the file, one it leaves alone.
    DWORD error = WriteAt(file.Get(), journal::Trailer(layout), layout.trailerAt);
    if (error == ERROR_SUCCESS)
        error = WriteAt(file.Get(), std::string_view(&kCtrlZ, 1), old.size());
    if (error == ERROR_SUCCESS)
        error = WriteAt(file.Get(), content, layout.copyAt);
    if (error == ERROR_SUCCESS)
        error = WriteAt(file.Get(), old, layout.OldCopyAt());
    if (error == ERROR_SUCCESS)
        error = Flush(file.Get());
    if (error != ERROR_SUCCESS) {
        // Nothing of the old content was touched.
        if (Truncate(file.Get(), old.size()) == ERROR_SUCCESS)
            Flush(file.Get());
        fail(error);
    }

    std::string over(content);
    over.push_back(kCtrlZ);
    error = WriteAt(file.Get(), over, 0);
    if (error == ERROR_SUCCESS)
        error = Flush(file.Get());
    if (error != ERROR_SUCCESS) {
        // The old bytes fit in the space the file already had; until they are back, the copy stands.
        old.push_back(kCtrlZ);
        if (WriteAt(file.Get(), old, 0) == ERROR_SUCCESS && Flush(file.Get()) == ERROR_SUCCESS &&
            Truncate(file.Get(), old.size() - 1) == ERROR_SUCCESS)
            Flush(file.Get());
        fail(error);
    }
    if (const DWORD cutError = Truncate(file.Get(), content.size()); cutError != ERROR_SUCCESS)
        fail(cutError); // the new content stands; the next load cuts the rest
    if (const DWORD flushError = Flush(file.Get()); flushError != ERROR_SUCCESS)
        fail(flushError);
    if (!file.Close())
        ThrowIoError(static_cast<int>(GetLastError()));
}

} // namespace tavrin
