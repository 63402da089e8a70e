#include "FileTestHelpers.h"
#include "core/FileReplace.h"
#include "core/SaveJournal.h"
#include "core/TextFile.h"
#include "core/tavrin_core.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace tavrin {
namespace {

// The file's access list as text, to compare before and after a save.
std::wstring AccessList(const fs::path& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return L"(unreadable)";
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
    std::wstring result = text != nullptr ? text : L"(none)";
    LocalFree(text);
    LocalFree(descriptor);
    return result;
}

FILETIME LastWrite(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool operator==(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Every test runs in a fresh folder of its own as the working directory.
class UnitFileTest : public testing::Test {
protected:
    void SetUp() override {
        m_previous = fs::current_path();
        // Wine hands out the same small process ids run after run: take the first free name.
        static unsigned serial = GetTickCount();
        do
            m_dir = fs::temp_directory_path() / ("tavrin-core-" + std::to_string(serial++));
        while (!fs::create_directory(m_dir));
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_previous);
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir, ignored))
            SetFileAttributesW(entry.path().c_str(),
                               FILE_ATTRIBUTE_NORMAL); // read-only files refuse deletion
        fs::remove_all(m_dir, ignored);
    }

    fs::path m_dir;
    fs::path m_previous;
};

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class UnitFileReading : public UnitFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(UnitFileReading, FollowsTheTextFileRulesAndLeavesTheFileAlone) {
    WriteBytes("Unit.Txt", GetParam().bytes);
    const FILETIME before = LastWrite("Unit.Txt");
    LineList table(DefaultTableText());
    FileToMemo(table);
    EXPECT_EQ(table.Lines(), GetParam().lines);
    EXPECT_EQ(ReadBytes("Unit.Txt"), GetParam().bytes);
    EXPECT_TRUE(LastWrite("Unit.Txt") == before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnitFileReading,
    testing::Values(ReadCase{"CrLfAndLoneCr", "A,a,1,0,9,0\r\nA,b\rB,c\n", {"A,a,1,0,9,0", "A,b", "B,c\n"}},
                    ReadCase{"CtrlZEndsTheFile", "A,a\r\nB,b\x1a,2\r\nC,c\r\n", {"A,a", "B,b"}},
                    ReadCase{"Empty", "", {}},
                    // longer than one read, and bytes that are not Big5 are kept
                    ReadCase{"LongLineOfAnyBytes",
                             std::string(70000, '\xfe') + "\x80\xff\r\n",
                             {std::string(70000, '\xfe') + "\x80\xff"}}),
    [](const testing::TestParamInfo<ReadCase>& row) { return row.param.name; });

TEST_F(UnitFileTest, MissingFileIsWrittenFromTheTable) {
    LineList table(DefaultTableText());
    FileToMemo(table);
    EXPECT_EQ(ReadBytes("Unit.Txt"), DefaultTableText());
    EXPECT_EQ(table.Text(), DefaultTableText());
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
    EXPECT_FALSE(GetFileAttributesW(L"Unit.Txt") & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(UnitFileTest, SaveReplacesTheContentWithEveryByteAndLeavesNothingElse) {
    const std::string bytes = "\x80\xff\xa4,\x7f\x01\xfe\xfe\r\n\r\nQ,\xa4\x40\xa4\x41,1\r\n";
    WriteBytes("Unit.Txt", "A,a\r\nB,b\x1a"
                           "C,c\r\n");
    LineList table;
    FileToMemo(table);
    EXPECT_EQ(table.Text(), "A,a\r\nB,b\r\n");
    table.SetText(bytes);
    MemoToFile(table);
    EXPECT_EQ(ReadBytes("Unit.Txt"), bytes);
    MemoToFile(LineList());
    EXPECT_EQ(ReadBytes("Unit.Txt"), "");
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

TEST_F(UnitFileTest, ReadOnlyFileIsReadButNeverReplaced) {
    const std::string old = "A,a,1,0,9,0\r\n";
    WriteBytes("Unit.Txt", old);
    ASSERT_TRUE(SetFileAttributesW(L"Unit.Txt", FILE_ATTRIBUTE_READONLY));
    const FILETIME before = LastWrite("Unit.Txt");
    LineList table;
    FileToMemo(table);
    EXPECT_EQ(table.Text(), old);
    table.Append("B,b,2,0,9,0");
    EXPECT_EQ(IoMessage([&] { MemoToFile(table); }), "File access denied");
    EXPECT_EQ(IoMessage([&] { RewriteInPlace("Unit.Txt", table.Text()); }), "File access denied");
    EXPECT_EQ(ReadBytes("Unit.Txt"), old);
    EXPECT_TRUE(LastWrite("Unit.Txt") == before);
    EXPECT_TRUE(GetFileAttributesW(L"Unit.Txt") & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

TEST_F(UnitFileTest, SaveKeepsTheAttributesAndTheAccessList) {
    WriteBytes("Unit.Txt", "A,a\r\n");
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)", SDDL_REVISION_1,
                                                                     &wanted, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    GetSecurityDescriptorDacl(wanted, &present, &acl, &defaulted);
    // Outside the assertion's macro, where the analyser would take the system headers' "0l" literals
    // for this file's.
    const bool listSet =
        SetNamedSecurityInfoW(const_cast<wchar_t*>(L"Unit.Txt"), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, acl, nullptr) == ERROR_SUCCESS;
    ASSERT_TRUE(listSet);
    LocalFree(wanted);
    ASSERT_TRUE(SetFileAttributesW(L"Unit.Txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const std::wstring accessList = AccessList("Unit.Txt");
    // A file made new in this folder gets a different list, so the comparison below can fail.
    WriteBytes("fresh", "x");
    ASSERT_NE(AccessList("fresh"), accessList);
    fs::remove("fresh");

    MemoToFile(LineList("B,b\r\n"));
    EXPECT_EQ(ReadBytes("Unit.Txt"), "B,b\r\n");
    EXPECT_EQ(GetFileAttributesW(L"Unit.Txt") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(AccessList("Unit.Txt"), accessList);
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

TEST_F(UnitFileTest, FileHeldOpenWithoutSharingIsLeftAlone) {
    const std::string old = "A,a\r\n";
    WriteBytes("Unit.Txt", old);
    HANDLE held =
        CreateFileW(L"Unit.Txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    LineList table(DefaultTableText());
    EXPECT_EQ(IoMessage([&] { FileToMemo(table); }), "I/O error 32");
    EXPECT_EQ(table.Text(), DefaultTableText());
    EXPECT_EQ(IoMessage([&] { MemoToFile(table); }), "I/O error 32");
    CloseHandle(held);
    EXPECT_EQ(ReadBytes("Unit.Txt"), old);
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

TEST_F(UnitFileTest, FileOpenElsewhereForWritingIsWrittenInPlace) {
    WriteBytes("Unit.Txt", "A,a\r\n");
    // Another program shares reading and writing but not renaming: the file cannot be replaced.
    HANDLE held = CreateFileW(L"Unit.Txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    MemoToFile(LineList(DefaultTableText()));
    CloseHandle(held);
    EXPECT_EQ(ReadBytes("Unit.Txt"), DefaultTableText());
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

// Another copy's hold on the table file's lock, as a save or a settling takes it.
class HeldLock final {
public:
    explicit HeldLock(const fs::path& path)
        : m_file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {
        OVERLAPPED at{};
        at.OffsetHigh = 1u << 30; // the byte the program locks, far past any content
        EXPECT_TRUE(LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at));
    }
    ~HeldLock() { Release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // Writes over the start of the file, as that copy's save does.
    void Write(std::string_view bytes) {
        OVERLAPPED at{};
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(m_file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at));
    }
    void Release() {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_file;
};

// The child process of the tests below: saves two tables in place, one after the other, until it is
// ended.
const bool kSaverChild = [] {
    const char* file = std::getenv("TAVRIN_TEST_SAVER");
    if (file == nullptr)
        return false;
    const std::string a = DefaultTableText();
    const std::string b = "A,a,1,0,9,0\r\n";
    for (;;) {
        RewriteInPlace(file, b);
        RewriteInPlace(file, a);
    }
}();

// This test program, started again as the saver above on the file in the working folder.
HANDLE StartSaver() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SetEnvironmentVariableW(L"TAVRIN_TEST_SAVER", (fs::current_path() / "Unit.Txt").c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + std::wstring(self) + L"\"";
    const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process);
    SetEnvironmentVariableW(L"TAVRIN_TEST_SAVER", nullptr);
    EXPECT_TRUE(started);
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Another process saves in place again and again, and is ended at random moments: every load, during
// the saves or after an end, gets one of the two tables whole, and after an end the file holds it.
TEST_F(UnitFileTest, InPlaceSavesOfAnotherProcessEndedAtRandomNeverTearTheFile) {
    const std::string a = DefaultTableText();
    const std::string b = "A,a,1,0,9,0\r\n";
    WriteBytes("Unit.Txt", a);
    std::mt19937 random(31);
    LoadsDuringSaves during;
    int torn = 0;
    constexpr int kKills = 40;
    for (int i = 0; i < kKills; ++i) {
        const HANDLE saver = StartSaver();
        const ULONGLONG end = GetTickCount64() + 50 + random() % 150;
        while (GetTickCount64() < end)
            during.Load<LineList>(a, b, [](LineList& loaded) { FileToMemo(loaded); });
        TerminateProcess(saver, 9);
        WaitForSingleObject(saver, INFINITE);
        CloseHandle(saver);
        LineList loaded;
        FileToMemo(loaded);
        const std::string bytes = ReadBytes("Unit.Txt");
        torn += (bytes != a && bytes != b) || loaded.Text() != bytes;
    }
    EXPECT_EQ(during.failures, 0) << "of " << during.loads << " loads";
    EXPECT_EQ(during.torn + torn, 0) << "of " << during.loads << " loads and " << kKills << " ends";
}

// A missing folder is "path not found" on Windows, so it reads "Invalid filename" (Linux: "File not found").
TEST_F(UnitFileTest, PathErrorsGiveTheirMessages) {
    WriteBytes("plain", "x");
    const std::vector<std::string> badPaths = {"plain\\Unit.Txt", "absent\\Unit.Txt", "a<b>.txt",
                                               "bad\xff.txt", std::string("nul\0.txt", 8)};
    for (const std::string& path : badPaths) {
        LineList table("A,a\r\n");
        EXPECT_EQ(IoMessage([&] { FileToMemo(table, path); }), "Invalid filename") << path;
        EXPECT_EQ(IoMessage([&] { MemoToFile(table, path); }), "Invalid filename") << path;
        EXPECT_EQ(table.Text(), "A,a\r\n");
    }
    EXPECT_EQ(ReadBytes("plain"), "x");
    EXPECT_EQ(Entries(), std::set<std::string>{"plain"});
}

TEST_F(UnitFileTest, PathsAreUtf8) {
    const std::string path = "\xe5\x96\xae\xe4\xbd\x8d.Txt"; // 單位.Txt
    LineList table(DefaultTableText());
    FileToMemo(table, path);
    EXPECT_EQ(ReadBytes(fs::path(L"\u55ae\u4f4d.Txt")), DefaultTableText());
    MemoToFile(LineList("A,a\r\n"), path);
    EXPECT_EQ(ReadBytes(fs::path(L"\u55ae\u4f4d.Txt")), "A,a\r\n");
}

// The code page 950 runs must really run there, or they check nothing the others do not.
TEST(WindowsLocale, IsTheOneTheRunAskedFor) {
    const char* locale = std::getenv("LC_ALL");
    if (locale == nullptr || std::string_view(locale) != "zh_TW.UTF-8")
        GTEST_SKIP() << "not a code page 950 run";
    EXPECT_EQ(GetACP(), 950u);
}

TEST(IoErrorMessage, NamesTheWindowsCauses) {
    const std::vector<std::pair<int, std::string>> cases = {
        {ERROR_FILE_NOT_FOUND, "File not found"},    {ERROR_PATH_NOT_FOUND, "Invalid filename"},
        {ERROR_INVALID_NAME, "Invalid filename"},    {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
        {ERROR_ACCESS_DENIED, "File access denied"}, {ERROR_WRITE_PROTECT, "File access denied"},
        {ERROR_SHARING_VIOLATION, "I/O error 32"},   {ERROR_DISK_FULL, "I/O error 112"},
    };
    for (const auto& [error, message] : cases)
        EXPECT_EQ(IoErrorMessage(error), message) << error;
}

#include "unit_file_cases.h"

} // namespace
} // namespace tavrin
