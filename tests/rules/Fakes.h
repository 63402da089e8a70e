#pragma once

#include "rules/Ports.h"
#include "rules/TextCodec.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tavrin::rules::test {

// Big5 for the rules' tests: the bytes are the UTF-8 text itself, and a character outside the Basic
// Multilingual Plane or a Hangul syllable has no Big5 form. Bytes that are no UTF-8 show as U+FFFD,
// as bytes that are no Big5 do. The rules never look inside table bytes beyond what the core does
// (commas, control bytes, blanks), so this shows every path they take.
class FakeCodec final : public TextCodec {
public:
    std::string FromBig5(std::string_view big5) const override {
        std::string shown;
        for (std::size_t i = 0; i < big5.size();) {
            const auto lead = static_cast<unsigned char>(big5[i]);
            const std::size_t length = lead < 0x80    ? 1
                                       : lead >= 0xF0 ? 0
                                       : lead >= 0xE0 ? 3
                                       : lead >= 0xC2 ? 2
                                                      : 0;
            bool valid = length != 0 && i + length <= big5.size();
            for (std::size_t k = 1; valid && k < length; ++k)
                valid = (static_cast<unsigned char>(big5[i + k]) & 0xC0) == 0x80;
            shown += valid ? big5.substr(i, length) : std::string_view("\xef\xbf\xbd");
            i += valid ? length : 1;
        }
        return shown;
    }
    std::optional<std::string> ToBig5(std::string_view utf8) const override {
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if (byte >= 0xF0)
                return std::nullopt;
            // U+AC00 to U+D7A3 begin with EA..ED in UTF-8.
            if (byte >= 0xEA && byte <= 0xED)
                return std::nullopt;
        }
        return std::string(utf8);
    }
};

// The next answer of a script, or `otherwise` once it has run out.
template <typename T> T NextAnswer(std::deque<T>& answers, T otherwise) {
    if (answers.empty())
        return otherwise;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

// Records the boxes and beeps and answers them from a script. When the answers run out,
// confirmations say Yes and text queries are cancelled.
class RecordingDialogs final : public Dialogs {
public:
    void Beep() override { ++beeps; }
    void Message(const std::string& text) override { messages.push_back(text); }
    void ErrorBox(const std::string& message) override { errors.push_back(message); }
    bool Confirm(const std::string& text) override {
        confirmations.push_back(text);
        return NextAnswer(confirmAnswers, true);
    }
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       const std::string& initial) override {
        queries.push_back({title, prompt, initial});
        return NextAnswer(textAnswers, std::optional<std::string>());
    }

    struct Query {
        std::string title, prompt, initial;
    };
    int beeps = 0;
    std::vector<std::string> messages, errors, confirmations;
    std::vector<Query> queries;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<std::string>> textAnswers;
};

// A fresh folder of the test's own, so the table file of one test never meets another's.
class TempFolder final {
public:
    TempFolder() {
        // A random name: test programs of both systems may run at once.
        std::random_device random;
        do {
            m_path = std::filesystem::temp_directory_path() / ("tavrin-rules-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_path));
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path of "Unit.Txt" in the folder, as the table document takes it (UTF-8 on Windows).
    std::string unitFile() const {
        const std::u8string name = (m_path / "Unit.Txt").u8string();
        return {name.begin(), name.end()};
    }

private:
    std::filesystem::path m_path;
};

} // namespace tavrin::rules::test
