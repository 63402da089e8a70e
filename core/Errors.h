#pragma once

#include <stdexcept>

namespace tavrin {

// "'<text>' is not a valid floating point value"
struct NumberTextError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "Floating point overflow", "Floating point division by zero", "Invalid floating point operation"
struct FloatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file messages ("File not found", "I/O error 28", ...), without the final "."
struct IoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace tavrin
