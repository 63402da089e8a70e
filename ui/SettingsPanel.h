#pragma once

#include <QWidget>

class TForm1;

// The main window's settings face (`Panel1`): quantity list, unit grid and the table operations.
class SettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanel(TForm1& form, QWidget* parent = nullptr);

    // The panel's part of entering settings mode: rebuild the views from Memo1, take the saved
    // copy into Memo3, show the panel and give the unit grid the focus.
    void Enter();
    // Gives the unit grid the keyboard focus.
    void FocusGrid();

private:
    TForm1& m_form;
};
