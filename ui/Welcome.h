#pragma once

#include <QWidget>

#include <string>
#include <string_view>

class QLabel;

namespace tavrin::ui {

// The credit line is stored as its odd-numbered bytes and its even-numbered bytes (Big5, 26 bytes in all).
inline constexpr std::string_view CreditPart1{"\xa5\x20\x61\x72\x6e\xb6\xb5\xa4\xb2\xb3\xad\xbb\xa7", 13};
inline constexpr std::string_view CreditPart2{"\xd1\x54\x76\x69\x20\x7d\x6f\x70\xd5\x5d\x70\x73\x40", 13};

// For i = part1's length down to 1, inserts byte i of part1 into part2 before position i (1-based;
// past the end means appending). Works on bytes, never on characters.
std::string AssembleCredit(std::string_view part1, std::string_view part2);

// The splash lines that the About panel takes over.
inline const QString kSplashVersionLine = QStringLiteral("版本 1.0.0");
inline const QString kSplashContactLine = QStringLiteral("Tavrin: units of measure, converted as you type");

} // namespace tavrin::ui

// The splash window: shown during start-up only, never scaled, with no handlers of its own.
class TForm2 final : public QWidget {
public:
    explicit TForm2(QWidget* parent = nullptr);

    // From back to front.
    QLabel* Image1;
    QLabel* Label1;
    QWidget* Shape1;
    QLabel* Label2;
    QWidget* Shape2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;

private:
    int px(int screenPixels) const;
    QLabel* createLabel(const char* name, int left, int top, const QString& text, const QFont& font,
                        const QColor& textColour, const QColor& background);

    double m_deviceScale;
};
