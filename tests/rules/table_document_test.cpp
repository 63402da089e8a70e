/*
 * Exercises how a unit table is loaded from a file and stored back, with each test working in a
 * temporary folder of its own. A test first puts the file into some state (absent, readable, a
 * folder, too large, or in a folder that is gone), then calls Load and compares the tables with
 * the expected text. The tests that store take a saved copy after loading, edit the working table,
 * and check both the answer of Store and what is left on disk.
 */
#include "core/DefaultTable.h"
#include "core/Errors.h"
#include "core/UnitFile.h"
#include "rules/Messages.h"
#include "rules/TableDocument.h"

#include "Fakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tavrin::rules {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps CR LF as it is on disk, so the tests compare byte for byte.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TableDocument, AMissingFileIsWrittenFromTheBuiltInTable) {
    const test::TempFolder dir;
    TableDocument document(dir.unitFile());
    document.Load();
    EXPECT_EQ(ReadFile(dir.path() / "Unit.Txt"), DefaultTableText());
    EXPECT_EQ(document.Working().Text(), DefaultTableText());
    EXPECT_TRUE(document.AtDefaults());
}

TEST(TableDocument, TheFileBecomesTheWorkingTableAndTheBuiltInOneTheDefaults) {
    const test::TempFolder dir;
    // The stream is a temporary, closed at the end of this statement, so the row is on disk before
    // Load runs.
    std::ofstream(dir.path() / "Unit.Txt", std::ios::binary) << "A,a,1,0,9,0\r\n";
    TableDocument document(dir.unitFile());
    document.Load();
    EXPECT_EQ(document.Working().Text(), "A,a,1,0,9,0\r\n");
    EXPECT_EQ(document.Defaults().Text(), DefaultTableText());

    document.TakeSavedCopy();
    document.Working().Append("A,b,2,0,9,0");
    EXPECT_TRUE(document.Changed());
    document.Cancel();
    EXPECT_FALSE(document.Changed());
    EXPECT_EQ(document.Store(), TableDocument::StoreResult::Unchanged); // the file is not touched
    // Cancel took the first append back, so the row is added again; it stands only once in the
    // stored file.
    document.Working().Append("A,b,2,0,9,0");
    EXPECT_EQ(document.Store(), TableDocument::StoreResult::Stored);
    EXPECT_EQ(ReadFile(dir.path() / "Unit.Txt"), "A,a,1,0,9,0\r\nA,b,2,0,9,0\r\n");
}

TEST(TableDocument, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    // Root reads any file, so a folder in the file's place stands in for one that cannot be read.
    const test::TempFolder dir;
    std::filesystem::create_directory(dir.path() / "Unit.Txt");
    TableDocument document(dir.unitFile());
    EXPECT_THROW(document.Load(), IoError);
    EXPECT_TRUE(document.LoadFailed());
    EXPECT_EQ(document.Working().Text(), DefaultTableText());

    document.TakeSavedCopy();
    EXPECT_EQ(document.Store(), TableDocument::StoreResult::Unchanged);
    // Without an edit Store had nothing to write; only with this row deleted does it come to
    // refuse.
    document.Working().Delete(0);
    EXPECT_EQ(document.Store(), TableDocument::StoreResult::UnreadFileKept);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Unit.Txt"));
    // Once nothing stands at the name, the table is written.
    std::filesystem::remove(dir.path() / "Unit.Txt");
    // The deletion outlives the refusal, so Store needs no further edit.
    EXPECT_EQ(document.Store(), TableDocument::StoreResult::Stored);
    EXPECT_EQ(ReadFile(dir.path() / "Unit.Txt"), document.Working().Text());
}

TEST(TableDocument, AFileTooLargeForATableIsLeftUnreadAndNeverWrittenOver) {
    const test::TempFolder dir;
    const auto file = dir.path() / "Unit.Txt";
    std::ofstream(file, std::ios::binary) << "A,a,1,0,9,0\r\n";
    // Pads the 13-byte row to one byte over the limit.
    std::filesystem::resize_file(file, kMaxTableFileSize + 1);
    TableDocument document(dir.unitFile());
    EXPECT_THROW(document.Load(), TableFileTooLarge);
    EXPECT_EQ(document.LoadFailedNote(), messages::kLoadFailed);
    document.TakeSavedCopy();
    document.Working().Delete(0);
    EXPECT_EQ(document.Store(), TableDocument::StoreResult::UnreadFileKept);
    EXPECT_EQ(std::filesystem::file_size(file), kMaxTableFileSize + 1);
}

TEST(TableDocument, AMissingFileTheFolderWouldNotTakeIsTheFoldersFault) {
    // A folder that is gone takes no new file, for root too.
    const test::TempFolder dir;
    std::filesystem::create_directory(dir.path() / "gone");
    std::filesystem::remove(dir.path() / "gone");
    const std::u8string file = (dir.path() / "gone" / "Unit.Txt").u8string();
    // Copies the UTF-8 units one by one into plain chars.
    TableDocument document(std::string(file.begin(), file.end()));
    EXPECT_THROW(document.Load(), IoError);
    EXPECT_EQ(document.LoadFailedNote(), messages::kCreateFailed);
    EXPECT_EQ(document.Working().Text(), DefaultTableText());
}

} // namespace
} // namespace tavrin::rules
