// The trap frame: the trap type from the "traps" table with its set DC and modifiers shown
// read-only, detection and disarm settings with their DCs, one shot, and the two trap
// scripts. It never touches an object; its owner moves the values in and out.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "build/reseditor.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TfrmTrap : public plat::ui::TFrame {
    PLAT_CLASS(TfrmTrap, plat::ui::TFrame)
public:
    using ScriptChangedCallback = std::function<void(plat::ui::TComboBox* box)>;

    // `ownerRefresh` (may be empty) receives every new list of script names first.
    TfrmTrap(plat::rtl::TComponent* owner, TResRefListCallback ownerRefresh);

    void Localize();
    void FillTrapTypes();
    void Clear();
    void SetDefaults();
    void UpdateTrapInfo();
    void EnableControls(bool enable);
    void SetOnScriptChanged(ScriptChangedCallback callback) { onScriptChanged_ = std::move(callback); }
    void RefreshScriptLists(plat::rtl::TStrings& names);
    void RefreshAllScriptLists(plat::rtl::TStrings& names);
    // Selects the item carrying that "traps" row; none when no item does.
    void SelectTrapType(int row);
    // The row of the selected item, -1 when none is selected.
    int SelectedTrapType() const;

    void cbTrapTypeChange(plat::rtl::TObject* sender);
    void xbTrapDetectableClick(plat::rtl::TObject* sender);
    void xbTrapDisarmableClick(plat::rtl::TObject* sender);
    void eDCEnter(plat::rtl::TObject* sender);
    void eDCExit(plat::rtl::TObject* sender);
    void cbEventEnter(plat::rtl::TObject* sender);
    void cbEventChange(plat::rtl::TObject* sender);
    void bBrowseEventClick(plat::rtl::TObject* sender);
    void bEditEventClick(plat::rtl::TObject* sender);

    const std::vector<int32_t>& SetDCs() const { return setDC_; }

    plat::ui::TLabel *lTrapType, *lDetectionDC, *lDisarmDC, *lOnDisarm, *lOnTrapTriggered, *lSetDC, *lDetectDCMod,
        *lDisarmDCMod;
    plat::ui::TComboBox *cbTrapType, *cbOnDisarm, *cbOnTrapTriggered;
    plat::ui::TEdit *eDetectionDC, *eDisarmDC, *eSetDC, *eDetectDCMod, *eDisarmDCMod;
    plat::ui::TUpDown *udDetectionDC, *udDisarmDC;
    plat::ui::TCheckBox *xbTrapDetectable, *xbTrapDisarmable, *xbTrapOneShot;
    plat::ui::TButton *bBrowseOnDisarm, *bEditOnDisarm, *bBrowseOnTrapTriggered, *bEditOnTrapTriggered;

protected:
    virtual void BrowseScript(plat::ui::TComboBox* box);
    virtual void EditScriptInBox(plat::ui::TComboBox* box);

private:
    plat::ui::TComboBox* BoxOf(plat::rtl::TObject* button) const;
    void ScriptChanged(plat::ui::TComboBox* box);

    TResRefListCallback ownerRefresh_;
    ScriptChangedCallback onScriptChanged_;
    // Indexed by "traps" row.
    std::vector<int32_t> setDC_, detectDCMod_, disarmDCMod_;
};
