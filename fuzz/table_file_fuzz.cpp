// Any file loads, its views build, and saving what was loaded then loading it again gives the
// same table.
#include "core/tavrin_core.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string ScratchPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/tavrin-fuzz-XXXXXX";
        const char* dir = mkdtemp(pattern);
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
    tavrin::FileToMemo(table, path);
    for (const std::string& quantity : tavrin::MemoToList(table))
        (void)tavrin::MemoToGrid(table, quantity);

    tavrin::MemoToFile(table, path);
    tavrin::LineList again;
    tavrin::FileToMemo(again, path);
    if (again.Text() != table.Text())
        std::abort();
    return 0;
}
