#pragma once

// Reading, writing and listing files in the file tests of either system.
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace tavrin {

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The message of the IoError a step raises.
inline std::string IoMessage(const std::function<void()>& step) {
    try {
        step();
    } catch (const IoError& e) {
        return e.what();
    }
    return "(no IoError)";
}

// Loads of a file that another process saves as one of two tables meanwhile: how many there were,
// how many failed, and how many gave neither table whole.
struct LoadsDuringSaves {
    int loads = 0;
    int failures = 0;
    int torn = 0;
    template <typename Table, typename Step>
    void Load(const std::string& a, const std::string& b, Step load) {
        ++loads;
        Table loaded;
        try {
            load(loaded);
        } catch (const IoError&) {
            ++failures;
            return;
        }
        torn += loaded.Text() != a && loaded.Text() != b;
    }
};

// Names in the folder, to see that no temporary file is left behind.
inline std::set<std::string> Entries(const std::filesystem::path& folder = ".") {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace tavrin
