#pragma once

#include <stdexcept>
#include <string>

namespace tavrin {

// An error of the table or its numbers. Its message is the whole text it was given: a table text in it
// may hold any byte, a NUL included, which what() would end at.
class TableError : public std::runtime_error {
public:
    explicit TableError(const std::string& message) : std::runtime_error(message), m_message(message) {}
    const std::string& Message() const { return m_message; }

private:
    std::string m_message;
};

// "'<text>' is not a valid floating point value"
struct NumberTextError : TableError {
    using TableError::TableError;
};

// "Floating point overflow", "Floating point division by zero", "Invalid floating point operation"
struct FloatError : TableError {
    using TableError::TableError;
};

// The file messages ("File not found", "I/O error 28", ...), without the final "."
struct IoError : TableError {
    using TableError::TableError;
};

} // namespace tavrin
