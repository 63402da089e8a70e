/*
 * Keeps the lines in a vector and converts between it and one CR LF text; edits check their index
 * first, because the vector's insert and erase do not.
 */
#include "core/LineList.h"

#include <stdexcept>

namespace tavrin {

namespace {

void CheckIndex(std::size_t i, std::size_t count) {
    if (i >= count)
        throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
}

} // namespace

void LineList::Replace(std::size_t i, std::string line) {
    CheckIndex(i, m_lines.size());
    m_lines[i] = std::move(line);
}

void LineList::Insert(std::size_t i, std::string line) {
    // One more than the count, so that inserting at the end is allowed.
    CheckIndex(i, m_lines.size() + 1);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(i), std::move(line));
}

void LineList::Append(std::string line) {
    m_lines.push_back(std::move(line));
}

void LineList::Delete(std::size_t i) {
    CheckIndex(i, m_lines.size());
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string LineList::Text() const {
    std::size_t size = 0;
    // Two extra bytes for each line's CR LF, so the text is built in one allocation.
    for (const auto& line : m_lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void LineList::SetText(std::string_view text) {
    // The lines go before the text is read, so it must not view one of them.
    m_lines.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos) {
            m_lines.emplace_back(text.substr(pos));
            break;
        }
        m_lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
}

} // namespace tavrin
