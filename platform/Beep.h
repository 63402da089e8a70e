#pragma once

#include <QStringView>

#include <functional>

namespace tavrin::platform {

// Where a beep is heard.
enum class BeepSound {
    DisplayBell, // the display server's own bell (X11)
    SoundTheme   // the desktop's "bell" sound from the freedesktop sound theme
};

// The display servers whose toolkit beep makes a sound have one; on the others (Wayland above all)
// the toolkit's beep does nothing, so the sound theme speaks for them.
BeepSound BeepSoundFor(QStringView platformName);

// The system's default beep, heard whatever the display server.
void Beep();

// Tests route beeps, with the way each would have been heard, to a recorder; an empty function
// restores the real beep.
void SetBeepSink(std::function<void(BeepSound)> sink);

} // namespace tavrin::platform
