// Helpers shared by the door and placeable frames and the trap frame: text conversions, item data and the
// transfer of names between boxes and resrefs.
#pragma once
#include <cstdint>
#include <string>

#include "exobase/exostring.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/controls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/numberentry.h"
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

// The entry of the list box whose data holds `value`; -1 when none does.
inline int ItemWithValue(plat::ui::TComboBox* box, int value) {
    for (int i = 0; i < box->Items().Count(); ++i)
        if (ValueOf(box->Items().GetObject(i)) == value) return i;
    return -1;
}
// The value held by the selected entry; -1 without a selection.
inline int SelectedValue(const plat::ui::TComboBox* box) {
    auto& items = const_cast<plat::ui::TComboBox*>(box)->Items();
    const int index = box->ItemIndex();
    if (index < 0 || index >= items.Count()) return -1;
    return static_cast<int>(ValueOf(items.GetObject(index)));
}
// A bare panel of the form that lays out one row of controls.
inline plat::ui::TPanel* NewRow(plat::ui::TForm* form, plat::ui::TWinControl* parent, const char* name,
                                plat::ui::TAlign align, int height) {
    plat::ui::TPanel* panel = plat::ui::New<plat::ui::TPanel>(form, parent, name);
    panel->SetTag(-1);
    panel->SetCaption(u"");
    panel->SetBevelOuter(plat::ui::bvNone);
    panel->SetAlign(align);
    panel->SetHeight(height);
    return panel;
}

// The highest difficulty class of the lock and trap boxes.
constexpr int16_t kMaxDC = 250;
// A difficulty class box on `frame` with its up-down (0 to kMaxDC), showing 0; Enter in the box
// moves on. The caller gives the box its change, enter and exit rules.
inline void NewDCBox(plat::ui::TWinControl* frame, const char* edit, const char* upDown, plat::ui::TEdit*& e,
                     plat::ui::TUpDown*& ud) {
    e = plat::ui::New<plat::ui::TEdit>(frame, frame, edit);
    e->SetTag(-1);
    e->SetText(u"0");
    ud = plat::ui::New<plat::ui::TUpDown>(frame, frame, upDown);
    ud->SetTag(-1);
    ud->SetMax(kMaxDC);
    ud->SetAssociate(e);
    e->OnKeyDown = [](plat::rtl::TObject* s, uint16_t& key, plat::ui::TShiftState shift) {
        EditEnterKeyDown(s, key, shift);
    };
}

}  // namespace situated_frames
