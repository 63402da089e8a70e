#pragma once

#include <memory>

class QApplication;

namespace tavrin::app {

// The application object. Where no display can be opened (no X server or Wayland compositor to
// reach) the toolkit would abort; instead the program says so plainly and ends with exit code 1.
std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv);

} // namespace tavrin::app
