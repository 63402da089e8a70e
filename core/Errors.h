#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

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
class NumberTextError : public TableError {
public:
    explicit NumberTextError(std::string_view text) : TableError(MessageFor(text)), m_text(text) {}
    // The refused text, which may be a whole table field of any length.
    const std::string& Text() const { return m_text; }
    static std::string MessageFor(std::string_view text) {
        return "'" + std::string(text) + "' is not a valid floating point value";
    }

private:
    std::string m_text;
};

// "Floating point overflow", "Floating point division by zero", "Invalid floating point operation"
struct FloatError : TableError {
    using TableError::TableError;
};

// The file messages ("File not found", "I/O error 28", ...), without the final "."
struct IoError : TableError {
    using TableError::TableError;
};

// Another copy of the program held the table file's lock for longer than a load or a save waits
// (core/FileReplace.h): the file is left as it is, and the load or save can be tried again.
struct FileInUse : IoError {
    FileInUse() : IoError("File in use by another copy of Tavrin") {}
};

// A table file larger than any real table, refused before a byte of it is read.
class TableFileTooLarge : public IoError {
public:
    TableFileTooLarge(std::uint64_t size, std::uint64_t limit)
        : IoError("File too large (" + std::to_string(size) + " bytes)"), m_size(size), m_limit(limit) {}
    std::uint64_t Size() const { return m_size; }
    std::uint64_t Limit() const { return m_limit; }

private:
    std::uint64_t m_size;
    std::uint64_t m_limit;
};

} // namespace tavrin
