// The lock frame of doors and placeables: the four lock and key boxes, the two lock DCs and
// the key tag, with the rules that enable each control from the others; for one object or
// several at once (a grey box stands for differing values and writes nothing).
#pragma once
#include <cstdint>
#include <vector>

#include "plat/ui/comctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TKRSituated;

class TfraSituatedLock : public plat::ui::TFrame {
    PLAT_CLASS(TfraSituatedLock, plat::ui::TFrame)
public:
    explicit TfraSituatedLock(plat::rtl::TComponent* owner);

    void Localize();
    void Initialize();
    void Clear();
    void ResetToDefaults() { Clear(); }
    // 0 unchecked, 1 checked (both forbid grey), 2 grey.
    static void SetCheckState(plat::ui::TCheckBox* box, int state);
    void LoadFromObject(TKRSituated* object);
    void SaveToObject(TKRSituated* object);
    void AddObject(TKRSituated* object);
    void ShowCommonValues();
    void ApplyToObjects();
    void UpdateLockControls();

    void xbClick(plat::rtl::TObject* sender);
    void eChange(plat::rtl::TObject* sender);
    void eEnter(plat::rtl::TObject* sender);
    void eExit(plat::rtl::TObject* sender);

    plat::ui::TCheckBox *xbLocked, *xbLockable, *xbAutoRemoveKey, *xbKeyRequired;
    plat::ui::TLabel *lOpenLockDC, *lCloseLockDC, *lKeyName;
    plat::ui::TEdit *eOpenLockDC, *eCloseLockDC, *eKeyName;
    plat::ui::TUpDown *udOpenLockDC, *udCloseLockDC;

private:
    void MarkUnchanged();
    std::vector<TKRSituated*> objects_;  // not owned
    bool filling_ = false;
};
