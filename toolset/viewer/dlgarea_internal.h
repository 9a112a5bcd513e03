// What the Area Properties dialog and its environment sub-dialog share in building their
// controls and filling their lists.
#pragma once
#include <cstdint>
#include <vector>

#include "exobase/c2da.h"
#include "exobase/exostring.h"
#include "services/localize.h"
#include "services/tlkstrings.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/stdctrls.h"

namespace areadialog {

// A new control of the form with its row in the form's localisation table; a control without
// StrRefs gets the tag -1 and no row.
template <class T>
T* AddLocalized(plat::rtl::TComponent* form, std::vector<LocalizationEntry>& table, plat::ui::TWinControl* parent,
                const char* name, int32_t caption, int32_t shortHint, int32_t longHint) {
    T* control = plat::ui::New<T>(form, parent, name);
    if (caption < 0 && shortHint < 0 && longHint < 0) {
        control->SetTag(-1);
    } else {
        control->SetTag(static_cast<int>(table.size()));
        table.push_back({caption, shortHint, longHint});
    }
    return control;
}

// A number box with its up-down over the given range; entering the box runs the form's
// OnEditUpDownEnter.
template <class Form>
plat::ui::TEdit* AddNumberBox(Form* form, std::vector<LocalizationEntry>& table, plat::ui::TWinControl* parent,
                              const char* edit, const char* upDown, plat::ui::TUpDown*& upDownOut, int min, int max,
                              int position) {
    plat::ui::TEdit* box = AddLocalized<plat::ui::TEdit>(form, table, parent, edit, -1, -1, -1);
    upDownOut = AddLocalized<plat::ui::TUpDown>(form, table, parent, upDown, -1, -1, -1);
    upDownOut->SetMin(static_cast<int16_t>(min));
    upDownOut->SetMax(static_cast<int16_t>(max));
    upDownOut->SetAssociate(box);
    upDownOut->SetPosition(static_cast<int16_t>(position));
    box->OnEnter = [form](plat::rtl::TObject* sender) { form->OnEditUpDownEnter(sender); };
    return box;
}

// The text of a table row: the talk-table text of its StrRef column, else its label column.
inline CExoString StrRefOrLabel(const C2DA& table, int32_t row, const char* strRefColumn, const char* labelColumn) {
    CExoString text;
    int32_t strRef = 0;
    if (table.GetInteger(row, CExoString(strRefColumn), strRef))
        text = GetTlkString(static_cast<uint32_t>(strRef));
    else
        table.GetString(row, CExoString(labelColumn), text);
    return text;
}

}  // namespace areadialog
