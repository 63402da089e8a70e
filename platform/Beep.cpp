#include "Beep.h"

#include <QApplication>

namespace tavrin::platform {

namespace {
std::function<void()>& Sink() {
    static std::function<void()> sink;
    return sink;
}
} // namespace

void Beep() {
    if (Sink())
        Sink()();
    else
        QApplication::beep();
}

void SetBeepSink(std::function<void()> sink) { Sink() = std::move(sink); }

} // namespace tavrin::platform
