// The class slots of both creature wizards: each a read-only class name, a level edit with its
// up-down (1 to 60) and a delete button, beside the list of the classes that can still be added.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "plat/ui/comctrls.h"
#include "plat/ui/stdctrls.h"

struct ClassSlotControls {
    plat::ui::TEdit* Name = nullptr;
    plat::ui::TEdit* Level = nullptr;
    plat::ui::TUpDown* UpDown = nullptr;
    plat::ui::TButton* Delete = nullptr;  // may be null
};

// A class name and its row of the classes table.
using ClassChoices = std::vector<std::pair<plat::ui::UString, int32_t>>;

inline constexpr const char* kInvalidClassName = "--INVALID--";

// Shows the class at that level with its controls enabled.
void FillClassSlot(const ClassSlotControls& slot, const plat::ui::UString& name, int16_t level);
// No class: the controls disabled, the level back at 1.
void EmptyClassSlot(const ClassSlotControls& slot);
// Removes the "--INVALID--" items (at most 1000 of them).
void RemoveInvalidClassItems(plat::ui::TListBox* list);
// The choices without those the filled slots show and without invalid ones; nothing selected.
void RefillClassList(plat::ui::TListBox* list, const ClassChoices& choices, const ClassSlotControls* slots,
                     int slotCount);
// The first slot without a class; `slotCount` when all are filled.
int FirstEmptyClassSlot(const ClassSlotControls* slots, int slotCount);
// The list's selected class into the first empty slot at level 1; it leaves the list, the add
// button is disabled. False when nothing is selected or every slot is filled.
bool AddSelectedClassToSlot(plat::ui::TListBox* list, plat::ui::TButton* addButton, const ClassSlotControls* slots,
                            int slotCount);
// The add button works while a class is selected and the last slot is free.
void EnableClassAdd(plat::ui::TListBox* list, plat::ui::TButton* addButton, const ClassSlotControls* slots,
                    int slotCount);
// OnChange of a level edit: every character that is not a decimal digit goes.
void KeepLevelDigits(plat::rtl::TObject* sender);
// The level text as a number, -1 when it is not one.
int LevelTextValue(const plat::ui::UString& text);
