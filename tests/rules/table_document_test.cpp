#include "core/DefaultTable.h"
#include "core/Errors.h"
#include "rules/TableDocument.h"

#include "Fakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tavrin::rules {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TableDocument, AMissingFileIsWrittenFromTheBuiltInTable) {
    const test::TempWorkDir dir;
    TableDocument document;
    document.Load();
    EXPECT_EQ(ReadFile(dir.path() / "Unit.Txt"), DefaultTableText());
    EXPECT_EQ(document.Working().Text(), DefaultTableText());
    EXPECT_TRUE(document.AtDefaults());
}

TEST(TableDocument, TheFileBecomesTheWorkingTableAndTheBuiltInOneTheDefaults) {
    const test::TempWorkDir dir;
    std::ofstream(dir.path() / "Unit.Txt", std::ios::binary) << "A,a,1,0,9,0\r\n";
    TableDocument document;
    document.Load();
    EXPECT_EQ(document.Working().Text(), "A,a,1,0,9,0\r\n");
    EXPECT_EQ(document.Defaults().Text(), DefaultTableText());

    document.TakeSavedCopy();
    document.Working().Append("A,b,2,0,9,0");
    EXPECT_TRUE(document.Changed());
    document.Cancel();
    EXPECT_FALSE(document.Changed());
    EXPECT_FALSE(document.Store()); // unchanged: the file is not touched
    document.Working().Append("A,b,2,0,9,0");
    EXPECT_TRUE(document.Store());
    EXPECT_EQ(ReadFile(dir.path() / "Unit.Txt"), "A,a,1,0,9,0\r\nA,b,2,0,9,0\r\n");
}

TEST(TableDocument, AFileThatCannotBeReadLeavesTheBuiltInTable) {
    const test::TempWorkDir dir;
    std::filesystem::create_directory(dir.path() / "Unit.Txt");
    TableDocument document;
    EXPECT_THROW(document.Load(), IoError);
    EXPECT_EQ(document.Working().Text(), DefaultTableText());
}

} // namespace
} // namespace tavrin::rules
