#pragma once

#include <QString>
#include <QWidget>

#include <string>

class QLabel;

namespace tavrin::ui {

// One page of the page control: a quantity and what the page remembers between visits.
class ConversionPage final : public QWidget {
    Q_OBJECT
public:
    // `quantity` is the table's Big5 text, kept byte for byte so the page finds its rows again
    // even when the text does not decode cleanly.
    explicit ConversionPage(std::string quantity, QWidget* parent = nullptr);

    const std::string& quantity() const { return m_quantity; }
    const QString& caption() const { return m_caption; }

    // Remembered unit (1-based) and remembered entry.
    int Tag = 1;
    QString Hint;

    // A hand-edited table may give a quantity more units than the page has places for;
    // the page then says so along its top edge.
    void setUnitCount(int total, int shown);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string m_quantity;
    QString m_caption;
    QLabel* m_note = nullptr;
};

} // namespace tavrin::ui
