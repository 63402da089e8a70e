#include "platform/Beep.h"

#include <QApplication>

#include <canberra.h>

namespace tavrin::platform {

namespace {
std::function<void(BeepSound)>& Sink() {
    static std::function<void(BeepSound)> sink;
    return sink;
}

// One context for the whole run: opening the sound server at every key would lag behind typing.
ca_context* SoundContext() {
    static ca_context* const context = [] {
        ca_context* made = nullptr;
        if (ca_context_create(&made) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(made, CA_PROP_APPLICATION_NAME, "Tavrin", CA_PROP_APPLICATION_ID,
                                "io.github.tavrin.Tavrin", nullptr);
        return made;
    }();
    return context;
}

void PlayThemeBell() {
    if (ca_context* context = SoundContext())
        // Asynchronous: it returns before the sound has played; without a sound device nothing is heard.
        ca_context_play(context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Input refused",
                        CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
}
} // namespace

BeepSound BeepSoundFor(QStringView platformName) {
    return platformName == u"xcb" ? BeepSound::DisplayBell : BeepSound::SoundTheme;
}

void Beep() {
    const BeepSound sound = BeepSoundFor(QGuiApplication::platformName());
    if (Sink()) {
        Sink()(sound);
        return;
    }
    if (sound == BeepSound::DisplayBell)
        QApplication::beep();
    else
        PlayThemeBell();
}

void SetBeepSink(std::function<void(BeepSound)> sink) {
    Sink() = std::move(sink);
}

} // namespace tavrin::platform
