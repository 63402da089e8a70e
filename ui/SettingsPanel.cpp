#include "SettingsPanel.h"

SettingsPanel::SettingsPanel(TForm1& form, QWidget* parent) : QWidget(parent), m_form(form) {}

void SettingsPanel::Enter() {}

void SettingsPanel::FocusGrid() {}
