// Helpers shared by the door and placeable frames: text conversions, item data and the
// transfer of names between boxes and resrefs.
#pragma once
#include <cstdint>
#include <string>

#include "exobase/exostring.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/controls.h"
#include "services/tlkstrings.h"

namespace situated_frames {

inline plat::ui::UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
inline plat::ui::UString Wide(const CResRef& resRef) { return Wide(resRef.CopyToString()); }
inline plat::ui::UString Tlk(uint32_t strRef) { return Wide(GetTlkString(strRef)); }
// The control's text in the ANSI code page.
inline CExoString Narrow(const plat::ui::UString& text) {
    const std::string ansi = plat::rtl::ToAnsi(text);
    return CExoString(ansi.c_str(), static_cast<int>(ansi.size()));
}
inline CExoString TextOf(const plat::ui::TControl* control) { return Narrow(control->Text()); }
// The first 16 characters of the control's text as a resref.
inline CResRef ResRefOf(const plat::ui::TControl* control) { return CResRef(TextOf(control).Left(CResRef::kMaxLength)); }

inline void* DataOf(intptr_t value) { return reinterpret_cast<void*>(value); }
inline intptr_t ValueOf(void* data) { return reinterpret_cast<intptr_t>(data); }

}  // namespace situated_frames
