#pragma once

#include <array>
#include <optional>
#include <string>

// What the rules ask of a face: the program's boxes, the beep and the unit editor. Each face (Qt
// widgets, Win32) implements them with its own windows; tests put recorders in their place. Every
// text here is UTF-8 and every box is titled with the application title.
namespace tavrin::rules {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The system's default beep.
    virtual void Beep() = 0;
    // Message box: the text and OK, no icon. Refusals and failed checks.
    virtual void Message(const std::string& text) = 0;
    // Error box: the message followed by ".", stop icon, OK.
    virtual void ErrorBox(const std::string& message) = 0;
    // Confirmation box: question icon, Yes (default) and No (also Esc). True unless answered No.
    virtual bool Confirm(const std::string& text) = 0;
    // Text query box: one 255-character field starting with `initial` selected, OK and Cancel.
    // The entered text, untrimmed; nothing on Cancel.
    virtual std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                               const std::string& initial) = 0;
};

// A unit's five texts as the unit editor shows them: name, ratio, offset, maximum, minimum.
using UnitTexts = std::array<std::string, 5>;

// The unit editor dialog as settings mode uses it: shown modally with `start`, it gives the five
// texts exactly as confirmed, or nothing when the user refused.
class UnitQuery {
public:
    virtual ~UnitQuery() = default;
    virtual std::optional<UnitTexts> UnitDataQuery(const std::string& title, const std::string& prompt,
                                                   const UnitTexts& start) = 0;
};

} // namespace tavrin::rules
