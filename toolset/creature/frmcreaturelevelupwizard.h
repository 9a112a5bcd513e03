// "Creature Levelup Wizard": adds class levels to a creature blueprint or a placed creature. The
// creature's classes stay in their slots with their levels as the lowest allowed; OK levels a
// copy through the creature rules and hands the result over only when every class levelled.
#pragma once
#include <cstdint>
#include <vector>

#include "creature/classslots.h"
#include "exobase/exostring.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TKRCreature;
class TKRCreatureInstance;
class TKRCreatureTemplate;

class TfrmCreatureLevelupWizard : public plat::ui::TForm {
    PLAT_CLASS(TfrmCreatureLevelupWizard, plat::ui::TForm)
public:
    static constexpr int kClassSlots = 3;
    static constexpr uint32_t kRefusalCaption = 63838;
    static constexpr uint32_t kLevellingFailedText = 40558;

    // One of `blueprint` and `instance` is given; both stay the caller's.
    TfrmCreatureLevelupWizard(plat::rtl::TComponent* owner, TKRCreatureTemplate* blueprint,
                              TKRCreatureInstance* instance);
    ~TfrmCreatureLevelupWizard() override;

    // Levels a copy of the target by the form's slots; the target takes it over only when
    // every slot levelled. False (target unchanged) on any failure, each reported.
    bool ApplyLevels();
    void ShowCreatureClasses();
    void RefreshClassList();
    void AddSelectedClass();
    void DeleteClassSlot(int slot);  // 2 or 3
    // A creature slot whose class the list does not offer is shown in its own slot, read-only.
    bool SlotLocked(int slot) const { return locked_[slot]; }

    void bOKClick(plat::rtl::TObject* sender);
    void lbClassesClick(plat::rtl::TObject* sender);
    void eClassLevelChange(plat::rtl::TObject* sender);

    plat::ui::TLabel *lTitleClassLevel, *lDescriptionClassLevel1, *lDescriptionClassLevel2, *lDescriptionClassLevel3,
        *lClass, *lLevel;
    plat::ui::TListBox* lbClasses;
    plat::ui::TButton* bClassAdd;
    plat::ui::TEdit *eClass[kClassSlots], *eClassLevel[kClassSlots];
    plat::ui::TUpDown* udClassLevel[kClassSlots];
    plat::ui::TButton* bClassDelete[kClassSlots];  // slot 1 has none
    plat::ui::TButton *bOK, *bCancel;

private:
    void BuildControls();
    void LoadClassNames();
    TKRCreature* Target() const;

    TKRCreatureTemplate* blueprint_;   // the caller's
    TKRCreatureInstance* instance_;    // the caller's
    ClassChoices classNames_;
    ClassSlotControls slots_[kClassSlots];
    bool locked_[kClassSlots] = {false, false, false};
};
