// The spell limits check that OK runs on the creature dialog's three class slots: whether each
// class casts spells at all, reaches each memorised spell level, has the casting ability for it,
// and memorises no more than its table allows plus the ability bonus. Problems are warnings the
// designer may accept; a class without spells is refused.
#pragma once
#include <cstdint>
#include <functional>

#include "exobase/exostring.h"

class TCreatureForm;

struct SpellLimitPrompts {
    // A warning with Yes, No and "Never warn again", which writes 0 into `setting`; false for No.
    std::function<bool(const CExoString& text, int32_t* setting)> Warn;
    // The refusal of a class that casts no spells.
    std::function<void(const CExoString& text)> Refuse;
};

struct SpellLevelAnswer {
    bool Accept = true;
    bool Stop = false;
};

class TSpellLimitCheck {
public:
    static constexpr uint32_t kNoSpellsText = 67091, kLevelTooHighText = 67093, kAbilityTooLowText = 67094,
                              kTooManyText = 67095;
    static constexpr uint32_t kWarningCaption = 63840, kErrorCaption = 63838;

    // `setting`: the [Warning] "Creature Spells" flag, 0 off; null checks as if it were on.
    TSpellLimitCheck(const TCreatureForm& form, int32_t* setting, SpellLimitPrompts prompts);

    // Slot 0 to 2; false keeps the dialog open.
    bool CheckClassSpells(int slot);
    SpellLevelAnswer CheckSpellLevel(int slot, int level, int count);
    // Spells memorised at casting level `level` as the check counts them.
    int CountAtLevel(int slot, int level) const;

private:
    bool Enabled() const { return setting_ == nullptr ? true : *setting_ != 0; }
    bool Warn(const CExoString& text);

    const TCreatureForm& form_;
    int32_t* setting_;  // not owned
    int32_t fallbackSetting_ = 1;
    SpellLimitPrompts prompts_;
};
