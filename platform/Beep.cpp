#include "platform/Beep.h"

#include <QApplication>

#include <canberra.h>
#include <dlfcn.h>

namespace tavrin::platform {

namespace {
std::function<void(BeepSound)>& Sink() {
    static std::function<void(BeepSound)> sink;
    return sink;
}

// The sound library, loaded at the first refusal that needs it: only a display server without a bell
// of its own does, and every program start would otherwise load it and the codecs it pulls in.
struct SoundLibrary {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
};

const SoundLibrary* Sound() {
    static const SoundLibrary* const library = []() -> const SoundLibrary* {
        void* handle = ::dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static SoundLibrary found;
        found.create = reinterpret_cast<decltype(&ca_context_create)>(::dlsym(handle, "ca_context_create"));
        found.changeProps =
            reinterpret_cast<decltype(&ca_context_change_props)>(::dlsym(handle, "ca_context_change_props"));
        found.play = reinterpret_cast<decltype(&ca_context_play)>(::dlsym(handle, "ca_context_play"));
        return found.create && found.changeProps && found.play ? &found : nullptr;
    }();
    return library;
}

// One context for the whole run: opening the sound server at every key would lag behind typing.
ca_context* SoundContext(const SoundLibrary& sound) {
    static ca_context* const context = [&sound] {
        ca_context* made = nullptr;
        if (sound.create(&made) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        sound.changeProps(made, CA_PROP_APPLICATION_NAME, "Tavrin", CA_PROP_APPLICATION_ID,
                          "io.github.tavrin.Tavrin", nullptr);
        return made;
    }();
    return context;
}

void PlayThemeBell() {
    const SoundLibrary* sound = Sound();
    if (!sound)
        return;
    if (ca_context* context = SoundContext(*sound))
        // Asynchronous: it returns before the sound has played; without a sound device nothing is heard.
        sound->play(context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Input refused",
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
