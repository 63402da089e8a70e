// Any file loads, its views build, and saving what was loaded then loading it again gives the
// same table. A file that ends like a save that stopped part-way loads as that save settles it.
#include "core/SaveJournal.h"
#include "core/TextFile.h"
#include "core/tavrin_core.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {
std::string ScratchPath() {
    static const std::string path = [] {
        // In memory where the system has it: each input is written and synced, which on a disk is
        // all the time an input takes.
        char memory[] = "/dev/shm/tavrin-fuzz-XXXXXX";
        char temp[] = "/tmp/tavrin-fuzz-XXXXXX";
        const char* dir = mkdtemp(memory);
        if (!dir)
            dir = mkdtemp(temp);
        if (!dir)
            std::abort();
        return std::string(dir) + "/Unit.Txt";
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchPath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    tavrin::LineList table;
    try {
        tavrin::FileToMemo(table, path);
    } catch (const tavrin::TableFileTooLarge&) {
        return 0; // a stopped save whose content is beyond any table's size
    }
    tavrin::LineList settled;
    tavrin::AppendTextFileLines(
        tavrin::journal::Settle(std::string_view(reinterpret_cast<const char*>(data), size)).content, settled,
        false);
    if (settled.Text() != table.Text())
        std::abort();
    for (const std::string& quantity : tavrin::MemoToList(table))
        (void)tavrin::MemoToGrid(table, quantity);

    tavrin::MemoToFile(table, path);
    tavrin::LineList again;
    tavrin::FileToMemo(again, path);
    if (again.Text() != table.Text())
        std::abort();
    return 0;
}
