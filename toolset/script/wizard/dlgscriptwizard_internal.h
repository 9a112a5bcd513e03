// What the wizard's pages share: talk-table texts, list item numbers and the small factories
// that place controls on a page.
#pragma once
#include <cstdint>
#include <string>

#include "dlgscriptwizard.h"

namespace scriptwizard {

using plat::rtl::UString;

// Every StrRef the wizard shows by more than one page.
inline constexpr int32_t kStrRefNotALetter = 10523;
inline constexpr int32_t kStrRefNotANumber = 10524;
// The number stored with the any-class entry.
inline constexpr int32_t kAnyClass = -10;
// The number stored with the any-level cell.
inline constexpr int32_t kAnyLevel = -1;

UString Tlk(int32_t strRef);
std::string TlkNarrow(int32_t strRef);
// Control text in the ANSI code page.
std::string Narrow(const UString& text);

// The number kept in a list item's object slot.
inline void* ToObject(int32_t number) { return reinterpret_cast<void*>(static_cast<intptr_t>(number)); }
inline int32_t FromObject(void* object) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(object)); }
int32_t ItemNumber(plat::ui::TListBox* list, int index);
// Index of the text in the list, -1 when absent.
int IndexOfText(plat::rtl::TStrings& items, const UString& text);

// Controls placed at fixed positions; the tag picks the caption.
plat::ui::TTabSheet* NewPage(TdlgScriptWizard* form, const char* name);
plat::ui::TLabel* NewLabel(TdlgScriptWizard* form, plat::ui::TWinControl* parent, const char* name, int tag, int x,
                           int y, int width);
plat::ui::TCheckBox* NewCheck(TdlgScriptWizard* form, plat::ui::TWinControl* parent, const char* name, int tag,
                              int x, int y, int width);
plat::ui::TRadioButton* NewRadio(TdlgScriptWizard* form, plat::ui::TWinControl* parent, const char* name, int tag,
                                 int x, int y, int width);
plat::ui::TButton* NewButton(TdlgScriptWizard* form, plat::ui::TWinControl* parent, const char* name, int tag, int x,
                             int y, int width = 75);
plat::ui::TEdit* NewEdit(TdlgScriptWizard* form, plat::ui::TWinControl* parent, const char* name, int maxLength,
                         int x, int y, int width);
plat::ui::TListBox* NewList(TdlgScriptWizard* form, plat::ui::TWinControl* parent, const char* name, bool multi,
                            bool sorted, int x, int y, int width, int height);
plat::ui::TComboBox* NewCombo(TdlgScriptWizard* form, plat::ui::TWinControl* parent, const char* name, bool sorted,
                              int x, int y, int width);
plat::ui::TUpDown* NewUpDown(TdlgScriptWizard* form, plat::ui::TWinControl* parent, const char* name,
                             plat::ui::TEdit* associate, int16_t min, int16_t max, int16_t position);

}  // namespace scriptwizard
