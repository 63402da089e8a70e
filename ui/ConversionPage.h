#pragma once

#include <QString>
#include <QWidget>

#include <cstddef>
#include <string>

class QLabel;

namespace tavrin::ui {

// One page of the page control, titled with its quantity; what it remembers between visits is the
// conversion rules'.
class ConversionPage final : public QWidget {
    Q_OBJECT
public:
    // `quantity` is the table's Big5 text, kept byte for byte so the page finds its rows again
    // even when the text does not decode cleanly.
    explicit ConversionPage(std::string quantity, QWidget* parent = nullptr);

    const std::string& quantity() const { return m_quantity; }
    const QString& caption() const { return m_caption; }

    // A hand-edited table may give a quantity more units than the page has places for;
    // the page then says so along its top edge.
    void setUnitCount(std::size_t total, std::size_t shown);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string m_quantity;
    QString m_caption;
    QLabel* m_note = nullptr;
};

} // namespace tavrin::ui
