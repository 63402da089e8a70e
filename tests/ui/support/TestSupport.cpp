/*
 * Supplies the widget tests with Big5 test data, temporary files, recorders in place of beeps and
 * boxes, and a guard against modal windows left open. The beep recorder and the decimal symbol
 * override install a callback in the platform layer when built and put an empty one back when
 * destroyed. DialogRecorder passes its beeps on to that layer, so a live BeepRecorder counts them.
 */
#include "TestSupport.h"

#include "platform/Beep.h"
#include "platform/Big5.h"
#include "platform/DecimalSymbol.h"

#include <QFile>
#include <QLabel>
#include <QTest>

namespace tavrin::test {

bool IsFocusRed(const QColor& colour) {
    // 0xC0 is 192: (192, 0, 0) passes, while (191, 0, 0) and (255, 1, 0) do not.
    return colour.green() == 0 && colour.blue() == 0 && colour.red() >= 0xC0;
}

std::string Big5(const QString& text) {
    const auto bytes = platform::ToBig5(text);
    if (!bytes)
        qFatal("test text has no Big5 form: %s", qPrintable(text));
    return *bytes;
}

std::string Table(const QStringList& lines) {
    std::string text;
    for (const QString& line : lines)
        text += Big5(line) + "\r\n";
    return text;
}

TempFolder::TempFolder() {
    QVERIFY2(m_dir.isValid(), "cannot create a temporary directory");
}

std::string TempFolder::unitFile() const {
    return QFile::encodeName(m_dir.filePath(QStringLiteral("Unit.Txt"))).toStdString();
}

void TempFolder::write(const QString& name, const std::string& bytes) const {
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string TempFolder::read(const QString& name) const {
    QFile file(m_dir.filePath(name));
    // A file that cannot be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

BeepRecorder::BeepRecorder() {
    platform::SetBeepSink([this](platform::BeepSound sound) {
        ++m_count;
        m_sounds.push_back(sound);
    });
}

BeepRecorder::~BeepRecorder() {
    platform::SetBeepSink({});
}

void DialogRecorder::Beep() {
    platform::Beep();
}

void DialogRecorder::Message(const std::string& text) {
    messages << QString::fromStdString(text);
}

void DialogRecorder::ErrorBox(const std::string& message) {
    // As the error box shows it.
    errors << QString::fromStdString(message) + QLatin1Char('.');
}

bool DialogRecorder::Confirm(const std::string& text) {
    confirmations << QString::fromStdString(text);
    if (confirmAnswers.empty())
        return true;
    // Answers are used up from the front: after {false} the first box is refused and the second,
    // with the script empty, accepted.
    const bool answer = confirmAnswers.front();
    confirmAnswers.erase(confirmAnswers.begin());
    return answer;
}

std::optional<std::string> DialogRecorder::AskText(const std::string& title, const std::string& prompt,
                                                   const std::string& initial) {
    // Recorded before the script is looked at, so a cancelled query is listed too.
    queries.push_back(
        {QString::fromStdString(title), QString::fromStdString(prompt), QString::fromStdString(initial)});
    if (queryAnswers.empty())
        return std::nullopt;
    // Copied out as a plain text and a flag: g++ 12 misreads a moved std::optional<QString>.
    const bool given = queryAnswers.front().has_value();
    const QString text = queryAnswers.front().value_or(QString());
    queryAnswers.erase(queryAnswers.begin());
    // A scripted nullopt cancels, whereas a scripted empty text is returned as an empty answer.
    if (!given)
        return std::nullopt;
    return text.toStdString();
}

// Drops unused answers too, so a script must be filled in after this call.
void DialogRecorder::clear() {
    errors.clear();
    messages.clear();
    confirmations.clear();
    queries.clear();
    confirmAnswers.clear();
    queryAnswers.clear();
}

DecimalSymbolOverride::DecimalSymbolOverride(char symbol) : m_symbol(symbol) {
    // Reads the member at each call, so a later set() takes effect without a new source.
    platform::SetDecimalSymbolSource([this] { return m_symbol; });
}

DecimalSymbolOverride::~DecimalSymbolOverride() {
    platform::SetDecimalSymbolSource({});
}

void PinLocale() {
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LANGUAGE");
}

ModalGuard::ModalGuard(std::chrono::milliseconds limit) : m_limit(limit) {
    connect(&m_poll, &QTimer::timeout, this, &ModalGuard::check);
    m_poll.start(100);
}

void ModalGuard::check() {
    QWidget* modal = QApplication::activeModalWidget();
    // Another window restarts the clock, so the limit holds for each one by itself.
    if (modal != m_open) {
        m_open = modal;
        m_openFor.start();
    }
    // The data tag is part of the key, so each data row gets its own full wait.
    const QByteArray test = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    // With a limit of 5000 ms, a window is ended at the first poll after that time, or at the next
    // poll if this test already had one ended.
    if (!modal || (m_openFor.elapsed() < m_limit.count() && test != m_failedTest))
        return;
    QString what = modal->windowTitle();
    for (const auto* label : modal->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            what += QStringLiteral(" | ") + label->text();
    m_failedTest = test;
    // Forgotten, so the same window shown again later starts a fresh clock.
    m_open = nullptr;
    // Hiding ends a dialog's own event loop whatever its buttons do.
    modal->hide();
    QTest::qFail(qPrintable(QStringLiteral("a modal window was left open: ") + what), __FILE__, __LINE__);
}

} // namespace tavrin::test
