#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTextEdit;

namespace tavrin::ui {

// The help text for settings mode and the About panel, in one window; the caption picks the role.
class TForm4 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // The caption that selects the About role.
    static QString AboutCaption();

    // The About panel's title, version line, credit line and contact line.
    void SetAboutTexts(const QString& title, const QString& version, const QString& credit,
                       const QString& contact);

    QTextEdit* MemoHelp = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button1 = nullptr;

    void FormActivate();
    void Button1Click();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createMemo();
    void createPanel();
    void createButton();
    void fillHelpText();
    void drawPicture();
    void colourAboutLabels();
};

} // namespace tavrin::ui
