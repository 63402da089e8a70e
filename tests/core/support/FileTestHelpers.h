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

// Names in the folder, to see that no temporary file is left behind.
inline std::set<std::string> Entries(const std::filesystem::path& folder = ".") {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace tavrin
