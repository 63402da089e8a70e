#pragma once

#include "rules/Forms.h"
#include "rules/StartUpSequence.h"
#include "ui/Looks.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace tavrin::ui {

// The splash lines that the About panel takes over.
inline const QString kSplashVersionLine = FromUtf8(rules::kVersionLine);
inline const QString kSplashContactLine = FromUtf8(rules::kContactLine);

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
    // On the described paper, unless `background` is given.
    QLabel* createLabel(const rules::forms::Control& described, const QString& text,
                        const QColor& background = {});

    double m_deviceScale;
};

} // namespace tavrin::ui
