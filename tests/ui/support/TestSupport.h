#pragma once

#include "platform/Beep.h"

#include <QColor>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace tavrin::test {

// Big5 bytes of a text that Big5 can hold (test data only).
std::string Big5(const QString& text);
// A table file's text: the Big5 lines, each closed by CR LF.
std::string Table(const QStringList& lines);

// The focus colour on a light desktop: pure red, darkened only as far as it takes to read.
bool IsFocusRed(const QColor& colour);

// Runs the test in a fresh temporary working directory and returns to the previous one at the end,
// so "Unit.Txt" of one test never leaks into another.
class TempWorkDir final {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Writes raw bytes (Big5 table text) to a file of the directory.
    void write(const QString& name, const std::string& bytes) const;
    std::string read(const QString& name) const;

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

// Counts beeps instead of sounding them, for its lifetime.
class BeepRecorder final {
public:
    BeepRecorder();
    ~BeepRecorder();
    BeepRecorder(const BeepRecorder&) = delete;
    BeepRecorder& operator=(const BeepRecorder&) = delete;

    int count() const { return m_count; }
    // How each beep would have been heard, in order.
    const std::vector<platform::BeepSound>& sounds() const { return m_sounds; }
    void reset() {
        m_count = 0;
        m_sounds.clear();
    }

private:
    int m_count = 0;
    std::vector<platform::BeepSound> m_sounds;
};

// Records the standard boxes instead of showing them, and answers them from a script, for its lifetime.
class DialogRecorder final {
public:
    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    QStringList errors;        // error box texts (with the final ".")
    QStringList messages;      // message box texts
    QStringList confirmations; // confirmation box texts
    struct Query {
        QString title, prompt, initial;
    };
    std::vector<Query> queries; // text query boxes

    // Answers, used in order; when they run out, confirmations say Yes and queries are cancelled.
    std::vector<bool> confirmAnswers;
    std::vector<std::optional<QString>> queryAnswers;

    void clear();
};

} // namespace tavrin::test
