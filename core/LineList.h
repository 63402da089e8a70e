#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// An ordered list of Big5 text lines. Its text is every line followed by CR LF;
// lists are copied and compared through that text.
class LineList final {
public:
    LineList() = default;
    explicit LineList(std::string_view text) { SetText(text); }

    std::size_t Count() const { return m_lines.size(); }
    const std::string& Line(std::size_t i) const { return m_lines.at(i); }
    const std::vector<std::string>& Lines() const { return m_lines; }

    void Replace(std::size_t i, std::string line);
    void Insert(std::size_t i, std::string line); // i == Count() appends
    void Append(std::string line);
    void Delete(std::size_t i);
    void Clear() { m_lines.clear(); }

    std::string Text() const;
    // Splits at each CR LF; a final CR LF adds no empty line; lone CR or LF stay inside lines.
    void SetText(std::string_view text);

    // Through the text, so a line holding CR LF compares like the lines it would split into.
    friend bool operator==(const LineList& a, const LineList& b) { return a.Text() == b.Text(); }

private:
    std::vector<std::string> m_lines;
};

} // namespace tavrin
