// The advanced frame of doors and placeables: faction, blueprint resref, conversation,
// portrait, interruptibility, open state and local variables. The open states a placeable
// offers come from the animations of its model and supermodels; a door has three fixed ones.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TKRSituated;
class TKRScriptVariableTable;
class TdlgPortrait;

class TfraSituatedAdvanced : public plat::ui::TFrame {
    PLAT_CLASS(TfraSituatedAdvanced, plat::ui::TFrame)
public:
    explicit TfraSituatedAdvanced(plat::rtl::TComponent* owner);
    ~TfraSituatedAdvanced() override;

    void Localize();
    void Initialize();
    void Clear();
    void ResetToDefaults();
    void FillFactions();
    void LoadFromObject(TKRSituated* object);
    void SaveToObject(TKRSituated* object);
    void AddObject(TKRSituated* object);
    void ShowCommonValues();
    void ApplyToObjects();
    void ClearModified();
    bool IsModified() const;
    // From the "ModelName" of that "placeables" row.
    void FillOpenStates(int appearanceRow);
    void FillOpenStatesFromModel(const CExoString& modelName);
    void FillOpenStatesForObjects();
    void ShowPortraitImage();
    void SetPortraitByResRef(const CExoString& text);
    void SetConversationList(plat::rtl::TStrings& names);
    // The value of the selected open state, -1 when none is selected.
    int SelectedOpenState() const;
    void SelectOpenState(int value);

    void imgPortraitClick(plat::rtl::TObject* sender);
    void bBrowseConversationClick(plat::rtl::TObject* sender);
    void cbConversationChange(plat::rtl::TObject* sender);
    void eTextChange(plat::rtl::TObject* sender);
    void xbInterruptClick(plat::rtl::TObject* sender);
    void cbOpenStateChange(plat::rtl::TObject* sender);
    void bVariablesClick(plat::rtl::TObject* sender);

    uint16_t PortraitId() const { return portraitId_; }
    TKRScriptVariableTable& Variables() { return *variables_; }
    TdlgPortrait* PortraitPicker() const { return picker_; }

    plat::ui::TLabel *lFaction, *lTemplate, *lConversation, *lPortrait, *lOpenState, *lVariables;
    plat::ui::TComboBox *cbFaction, *cbConversation, *cbOpenState;
    plat::ui::TEdit *eTemplate, *ePortrait;
    plat::ui::TButton *bEditConversation, *bBrowseConversation, *bPortrait, *bUpdateInstancesInArea, *bVariables;
    plat::ui::TPanel* pPortrait;
    plat::ui::TImage* imgPortrait;
    plat::ui::TCheckBox* xbInterrupt;

protected:
    // The portrait picker shown modally; tests answer it through the modal script.
    virtual int ShowPortraitPicker(TdlgPortrait& picker);
    virtual void BrowseConversation(plat::ui::TComboBox* box);
    virtual int ShowVariables();

private:
    struct Marks {
        bool faction = false, conversation = false, interrupt = false, openState = false, variables = false;
    };
    int SelectedFactionId() const;
    void SelectFaction(int32_t id);

    std::vector<TKRSituated*> objects_;  // not owned
    std::unique_ptr<TKRScriptVariableTable> variables_;
    TdlgPortrait* picker_ = nullptr;  // owned through the component tree; lives as long as the frame
    uint16_t portraitId_ = 0;
    Marks marks_;
    bool filling_ = false;
};
