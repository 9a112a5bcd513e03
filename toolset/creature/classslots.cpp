/*
 * Moves classes between a list box of addable classes and a row of slots. The controls themselves
 * hold the state: an empty name text marks a free slot, and the functions read it afresh instead
 * of keeping a separate model. AddSelectedClassToSlot takes the selected item into the first free
 * slot, and RefillClassList rebuilds the list from the choices minus the names the slots show. The
 * two level functions at the end work on text alone.
 */
#include "creature/classslots.h"

#include <string>

#include "plat/rtl/sysutils.h"

using namespace plat::ui;

namespace {
constexpr int kMaxRemovals = 1000;
UString Number(int value) { return plat::rtl::ToUString(std::to_string(value)); }
}  // namespace

void FillClassSlot(const ClassSlotControls& slot, const UString& name, int16_t level) {
    slot.Name->SetText(name);
    slot.Level->SetEnabled(true);
    slot.UpDown->SetEnabled(true);
    if (slot.Delete) slot.Delete->SetEnabled(true);
    slot.UpDown->SetPosition(level);
    slot.Level->SetText(Number(level));
}

void EmptyClassSlot(const ClassSlotControls& slot) {
    slot.Name->SetText(u"");
    slot.Level->SetEnabled(false);
    slot.UpDown->SetEnabled(false);
    if (slot.Delete) slot.Delete->SetEnabled(false);
    slot.UpDown->SetPosition(1);
    slot.Level->SetText(u"1");
}

void RemoveInvalidClassItems(TListBox* list) {
    const UString invalid = plat::rtl::ToUString(kInvalidClassName);
    // The indexes shift after a deletion, so each pass searches again.
    for (int removals = 0; removals < kMaxRemovals; ++removals) {
        const int index = list->Items().IndexOf(invalid);
        if (index < 0) break;
        list->Items().Delete(index);
    }
}

void RefillClassList(TListBox* list, const ClassChoices& choices, const ClassSlotControls* slots, int slotCount) {
    plat::rtl::TStrings& items = list->Items();
    items.BeginUpdate();
    items.Clear();
    // The row number itself is stored in the object pointer; no memory belongs to an item.
    for (const auto& [name, row] : choices) items.AddObject(name, reinterpret_cast<void*>(static_cast<intptr_t>(row)));
    items.EndUpdate();
    list->SetItemIndex(-1);
    for (int slot = 0; slot < slotCount; ++slot) {
        const UString name = slots[slot].Name->Text();
        if (name.empty()) continue;
        // Runs backwards because a deletion moves the later items down, and a forward loop would
        // skip the next one.
        for (int i = items.Count() - 1; i >= 0; --i)
            if (items[i] == name) items.Delete(i);
    }
    RemoveInvalidClassItems(list);
}

int FirstEmptyClassSlot(const ClassSlotControls* slots, int slotCount) {
    int slot = 0;
    while (slot < slotCount && !slots[slot].Name->Text().empty()) ++slot;
    return slot;
}

bool AddSelectedClassToSlot(TListBox* list, TButton* addButton, const ClassSlotControls* slots, int slotCount) {
    const int index = list->ItemIndex();
    if (index < 0) return false;
    const int slot = FirstEmptyClassSlot(slots, slotCount);
    if (slot == slotCount) return false;
    // Reads the item's text, so it must come before the Delete below.
    FillClassSlot(slots[slot], list->Items()[index], 1);
    list->Items().Delete(index);
    list->SetItemIndex(-1);
    addButton->SetEnabled(false);
    RemoveInvalidClassItems(list);
    return true;
}

void EnableClassAdd(TListBox* list, TButton* addButton, const ClassSlotControls* slots, int slotCount) {
    // Looks at the last slot alone, so slotCount must be at least 1.
    addButton->SetEnabled(list->ItemIndex() >= 0 && slots[slotCount - 1].Name->Text().empty());
}

void KeepLevelDigits(plat::rtl::TObject* sender) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    if (edit == nullptr) return;
    const UString text = edit->Text();
    UString digits;
    for (char16_t c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    // Text that is already clean is not set again, so a change event raised by this call ends
    // there.
    if (digits != text) edit->SetText(digits);
}

int LevelTextValue(const UString& text) {
    // Nine digits fit an int: 999999999 is below 2147483647.
    if (text.empty() || text.size() > 9) return -1;
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
