#pragma once

#include "platform/Beep.h"
#include "rules/Ports.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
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

// A fresh temporary folder of the test's own, so "Unit.Txt" of one test never leaks into another.
class TempFolder final {
public:
    TempFolder();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // The path of "Unit.Txt" in the folder, as the main window takes it.
    std::string unitFile() const;
    // Writes raw bytes (Big5 table text) to a file of the directory.
    void write(const QString& name, const std::string& bytes) const;
    std::string read(const QString& name) const;

private:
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

// Handed to a window in place of the program's boxes: records them instead of showing them, and
// answers them from a script. Beeps still go to the platform's beep (see BeepRecorder).
class DialogRecorder final : public rules::Dialogs {
public:
    DialogRecorder() = default;
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    void Beep() override;
    void Message(const std::string& text) override;
    void ErrorBox(const std::string& message) override;
    bool Confirm(const std::string& text) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       const std::string& initial) override;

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

// Stands in for the locale's decimal symbol, for its lifetime; set() is what the system would say
// after a change of its regional settings.
class DecimalSymbolOverride final {
public:
    explicit DecimalSymbolOverride(char symbol);
    ~DecimalSymbolOverride();
    DecimalSymbolOverride(const DecimalSymbolOverride&) = delete;
    DecimalSymbolOverride& operator=(const DecimalSymbolOverride&) = delete;

    void set(char symbol) { m_symbol = symbol; }

private:
    char m_symbol;
};

// The expected texts are written for a locale without its own number format or translation.
// Called before the application object exists, which reads the locale once.
void PinLocale();

// A modal window that stays open for seconds is one no test meant to leave open (a box the test
// did not record, a dialog whose closing step failed): it is ended and the running test fails,
// so the run goes on instead of waiting for the whole test's timeout.
class ModalGuard final : public QObject {
public:
    explicit ModalGuard(std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    void check();

    std::chrono::milliseconds m_limit;
    QTimer m_poll;
    QPointer<QWidget> m_open;
    QElapsedTimer m_openFor;
    QByteArray m_failedTest; // where a modal window was ended already: end the next at once
};

} // namespace tavrin::test

// main() of a widget test: the pinned locale, then the application and the modal guard.
#define TAVRIN_TEST_MAIN(TestObject)                                                                         \
    int main(int argc, char* argv[]) {                                                                       \
        tavrin::test::PinLocale();                                                                           \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        tavrin::test::ModalGuard modalGuard;                                                                 \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
