#pragma once

#include "win32/TopWindow.h"

#include <string>

// The splash window: shown and painted once while the program starts, never scaled.
namespace tavrin::win32 {

class Welcome final : public TopWindow {
public:
    // Creates it with the assembled credit line, shows it and paints it at once.
    void Show(const std::wstring& credit);
    void Destroy();

    // The texts the About panel takes over.
    const std::wstring& Title() const { return m_title; }
    const std::wstring& Version() const { return m_version; }
    const std::wstring& Credit() const { return m_credit; }
    const std::wstring& Contact() const { return m_contact; }

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc);

    std::wstring m_title, m_version, m_credit, m_contact;
};

} // namespace tavrin::win32
