/*
 * Gives controls the name a screen reader announces, through the window text and through an
 * annotation that oleacc's property service attaches to the window. SetAccessibleName sets both
 * and relies on SetSpokenName for the annotation.
 */
#include "win32/Accessibility.h"

#include "win32/Handles.h"

#include <oleacc.h>

namespace tavrin::win32 {

namespace {

// The annotation service's identifiers, here rather than from libuuid, which also defines
// IID_IAccessible that oleacc brings.
constexpr CLSID kAccPropServices{
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID kIAccPropServices{0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kAccName{0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

} // namespace

void SetAccessibleName(HWND control, const std::wstring& name) {
    SetWindowTextW(control, name.c_str());
    SetSpokenName(control, name);
}

void SetSpokenName(HWND control, const std::wstring& name) {
    ComPtr<IAccPropServices> services;
    // Needs COM initialised on the calling thread; where the service cannot be created, the
    // annotation is skipped silently.
    if (SUCCEEDED(CoCreateInstance(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER, kIAccPropServices,
                                   services.PutVoid())))
        services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kAccName,
                                 name.c_str());
}

} // namespace tavrin::win32
