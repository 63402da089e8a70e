#include "ui/ConversionPage.h"

#include "platform/Big5.h"
#include "rules/Messages.h"
#include "ui/Colours.h"
#include "ui/Looks.h"

#include <QLabel>

namespace tavrin::ui {

ConversionPage::ConversionPage(std::string quantity, QWidget* parent)
    : QWidget(parent), m_quantity(std::move(quantity)), m_caption(platform::FromBig5(m_quantity)) {}

void ConversionPage::showEvent(QShowEvent* event) {
    // Named when first shown: naming each of many thousand hidden pages for screen readers, which
    // never meet them, costs more than making the page.
    if (accessibleName().isEmpty())
        setAccessibleName(m_caption);
    QWidget::showEvent(event);
}

void ConversionPage::setUnitCount(std::size_t total, std::size_t shown) {
    if (total <= shown) {
        delete m_note;
        m_note = nullptr;
        return;
    }
    if (!m_note) {
        using rules::forms::main_window::kMoreUnits;
        m_note = new QLabel(this);
        // The strip above the first row of pairs is the only room a full page leaves.
        Describe(m_note, kMoreUnits);
        m_note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SetTextColour(m_note, QPalette::WindowText, ColourOf(kMoreUnits.text));
    }
    m_note->setText(QString::fromStdString(rules::messages::MoreUnits(total, shown)));
}

} // namespace tavrin::ui
