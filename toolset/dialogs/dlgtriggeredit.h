// "Trigger Properties": the dialog of a trigger blueprint (UTT) or of one or more placed
// triggers of the open area. It edits name, tag, type, faction, key, cursor, highlight height,
// portrait, the five event scripts with script sets, the trap, the area transition of a placed
// transition trigger with its loading screen, variables and comments. Several placed triggers
// show only the values they share and take only the values the designer set.
// Split by job: dlgtriggeredit.cpp (form, mapping, type rules, saving),
// dlgtriggereditevents.cpp (events and the area transition page),
// dlgtriggereditmulti.cpp (placed triggers edited together).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

namespace plat::gl {
class Context;
}
class DialogHost;
class TdlgPaletteChooser;
class TfrmTrap;
class TGITFile;
class TKRScriptVariableTable;
class TKRTLocEdit;
class TKRTrigger;
class TKRTriggerInstance;
class TKRTriggerTemplate;

class TdlgTriggerEdit : public plat::ui::TForm {
    PLAT_CLASS(TdlgTriggerEdit, plat::ui::TForm)
public:
    static constexpr uint16_t kTriggerType = 2032;
    static constexpr uint16_t kOldTriggerType = 2031;
    static constexpr uint16_t kScriptType = 2009;
    static constexpr int32_t kTriggerPalette = 15;
    // The event combos and their marks, in mark order; the trap frame's two follow.
    enum Event { kOnClick, kOnEnter, kOnExit, kOnHeartbeat, kOnUserDefine, kEventCount };
    static constexpr int kMarkCount = 7;
    static constexpr int kNoCursorRow = -1;

    // `blueprint`: the blueprint's resref (for placed triggers the first one's TemplateResRef);
    // `instance`: the first placed trigger, or null for a blueprint; `mode` 1 a new blueprint,
    // 0 an existing blueprint or placed triggers. `shareContext` goes to the area transition
    // dialog unchanged; `areaResRef` is kept only.
    TdlgTriggerEdit(plat::rtl::TComponent* owner, plat::gl::Context* shareContext, const CExoString& areaResRef,
                    const CResRef& blueprint, TKRTriggerInstance* instance, int mode);
    ~TdlgTriggerEdit() override;

    void SetResourceDirectory(const CExoString& folder);
    void SetInstances(TGITFile* area, const std::vector<TKRTriggerInstance*>& triggers);
    void SetPaletteCategory(uint8_t category);
    void SetTriggerData(const TKRTrigger& trigger);
    void AddInstance(TKRTriggerInstance* instance);
    bool InstancesUpdated() const { return instancesUpdated_; }
    // The main window, which the transition script and the area transition dialog keep in step
    // (its contents pane, the open areas); may stay null.
    void SetHost(DialogHost* host) { Host = host; }

    // Mapping, type rules and saving.
    void TriggerToControls(const TKRTrigger& trigger);
    void ControlsToTrigger(TKRTrigger& trigger);
    void UpdateControls();
    // The type of the selected entry of the type combo (0 for none).
    int32_t SelectedType() const;
    void SelectType(int32_t type);
    CResRef SuggestNewResRef(const CResRef& resRef) const;
    bool Validate();
    bool SaveBlueprint();
    void FillCursors();
    void FillFactions();
    // The Cursors row of the selected entry; kNoCursorRow for none.
    int CursorRowOfSelection() const;
    void SelectCursorRow(int row);
    void ShowPortrait(int32_t portraitId);
    void ShowLoadScreen(int32_t loadScreenId);

    // Events and the area transition page.
    void ReloadScriptLists();
    void RefreshScriptLists(plat::rtl::TStrings& names);
    void MarkEventChanged(plat::ui::TControl* control);
    void ShowEventChangedStatus();
    bool AnyEventChanged() const;
    void ClearEventMarks();
    bool EventMarked(int mark) const { return eventMarks_[static_cast<size_t>(mark)]; }
    bool LoadScriptSet(const std::string& fileName);
    void SaveScriptSet(const std::string& fileName);
    // After the area transition dialog's OK: the controls take what it linked in `linked`.
    void TakeAreaTransition(const TKRTriggerInstance& linked);

    // Placed triggers.
    void InstancesToControls();
    void ControlsToInstances();

    // Handlers.
    void FormShow(plat::rtl::TObject* sender);
    void bOkClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void bPaletteCategoryClick(plat::rtl::TObject* sender);
    void cbTriggerTypeChange(plat::rtl::TObject* sender);
    void eTagChange(plat::rtl::TObject* sender);
    void eTemplateNameChange(plat::rtl::TObject* sender);
    void cbCursorDrawItem(plat::rtl::TObject* sender, int index, plat::ui::TRect rect, plat::ui::TOwnerDrawState state);
    void bPortraitSelectClick(plat::rtl::TObject* sender);
    void eHighlightHeightEnter(plat::rtl::TObject* sender);
    void eHighlightHeightExit(plat::rtl::TObject* sender);
    void eHighlightHeightKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void udHighlightHeightClick(plat::rtl::TObject* sender, plat::ui::TUDBtnType button);
    void bBrowseAreaTransitionBitmapClick(plat::rtl::TObject* sender);
    void bUpdateInstancesInAreaClick(plat::rtl::TObject* sender);
    void bVariablesEditClick(plat::rtl::TObject* sender);
    void cbAutoComplete(plat::rtl::TObject* sender);
    void cbOnClickChange(plat::rtl::TObject* sender);
    void cbOnClickKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void cbOnScriptEnter(plat::rtl::TObject* sender);
    void bBrowseClick(plat::rtl::TObject* sender);
    void bEditClick(plat::rtl::TObject* sender);
    void bEditOnClickClick(plat::rtl::TObject* sender);
    void bLoadScriptSetClick(plat::rtl::TObject* sender);
    void bSaveScriptSetClick(plat::rtl::TObject* sender);
    void bSetupAreaTransitionClick(plat::rtl::TObject* sender);
    void rbLinkedToNothingClick(plat::rtl::TObject* sender);
    void rbLinkedToSomethingClick(plat::rtl::TObject* sender);

    plat::ui::TPageControl* pcTrigger;
    plat::ui::TTabSheet *tsProperties, *tsAdvanced, *tsEvents, *tsComments, *tsTrap, *tsAreaTransition;
    plat::ui::TStatusBar* sbStatus;
    plat::ui::TButton *bOK, *bCancel;
    // Properties page.
    plat::ui::TLabel *lLocName, *lTag, *lTriggerType, *lPaletteCategory, *lTemplateName;
    plat::ui::TEdit *eLocName, *eTag, *ePaletteCategory, *eTemplateName;
    plat::ui::TButton *bLocName, *bPaletteCategory;
    plat::ui::TComboBox* cbTriggerType;
    // Advanced page.
    plat::ui::TLabel *lAutoRemoveKey, *lKeyName, *lFaction, *lHighlightHeight, *lCursor, *lPortrait, *lVariables;
    plat::ui::TCheckBox* xbAutoRemoveKey;
    plat::ui::TEdit *eKeyName, *eHighlightHeight, *ePortrait;
    plat::ui::TUpDown* udHighlightHeight;
    plat::ui::TComboBox *cbFaction, *cbCursor;
    plat::ui::TImage* imgPortrait;
    plat::ui::TButton *bPortraitSelect, *bUpdateInstancesInArea, *bVariablesEdit;
    // Events page, in Event order.
    std::array<plat::ui::TLabel*, kEventCount> lEvents{};
    std::array<plat::ui::TComboBox*, kEventCount> cbEvents{};
    std::array<plat::ui::TButton*, kEventCount> bBrowseEvents{}, bEditEvents{};
    plat::ui::TButton *bLoadScriptSet, *bSaveScriptSet;
    plat::ui::TOpenDialog* dlgOpen;
    plat::ui::TSaveDialog* dlgSave;
    // Area Transition page.
    plat::ui::TLabel *lLinkedTo, *lDestination, *lLoadScreen;
    plat::ui::TEdit *eLinkedTo, *eLoadScreen;
    plat::ui::TRadioButton *rbLinkedToNone, *rbLinkedToWaypoint, *rbLinkedToDoor;
    plat::ui::TButton *bSetupAreaTransition, *bBrowseAreaTransitionBitmap;
    // Comments and trap pages.
    plat::ui::TMemo* mComments;
    TfrmTrap* frmTrap = nullptr;  // owned through the component tree

    int Mode = 0;
    bool InstanceMode = false;
    int32_t PortraitId = -1;
    int32_t LoadScreenId = -1;
    CResRef ResRef;
    uint8_t PaletteCategory = 255;
    CExoString ResourceDirectory;
    std::unique_ptr<TKRTLocEdit> LocNameEdit;
    std::unique_ptr<TKRTriggerTemplate> Blueprint;
    TKRTriggerInstance* FirstInstance = nullptr;  // not owned
    std::unique_ptr<TKRTriggerInstance> InstanceCopy;
    std::vector<TKRTriggerInstance*> EditedInstances;  // not owned
    TGITFile* AreaInstanceFile = nullptr;              // not owned
    std::unique_ptr<TKRScriptVariableTable> VariableTable;
    TdlgPaletteChooser* PaletteChooser = nullptr;  // owned through the component tree
    plat::gl::Context* ShareContext = nullptr;    // not owned
    DialogHost* Host = nullptr;                   // not owned; may be null
    CExoString AreaResRef;
    // The Cursors row of each cursor entry (entry 0 carries row 0).
    std::vector<int> CursorRows;

protected:
    // The seams tests replace: the resource browser and script editor on a combo, the palette
    // chooser, the variables dialog, the portrait and loading-screen pickers (true on OK with
    // the choice), and the instance updater on the prototype.
    virtual void BrowseScript(plat::ui::TComboBox* box);
    virtual void EditScriptInBox(plat::ui::TComboBox* box, const CExoString& name);
    virtual int ShowChooser();
    virtual int ShowVariables();
    virtual bool ChoosePortrait(int32_t& id, CExoString& resRef);
    virtual bool ChooseLoadScreen(int32_t& id, CExoString& text);
    virtual void RunUpdater(TKRTriggerInstance& prototype);
    // The transition script made for the tag (an empty resref when none was made), and the area
    // transition dialog on the working copy (true on its OK).
    virtual CResRef MakeTransitionScript();
    virtual bool RunAreaTransition(TKRTriggerInstance& workingCopy);

private:
    void BuildForm();
    void BuildEventsPage();
    void BuildAreaTransitionPage();
    void ClearControls();
    void ApplyCursorRuleForOnClick();
    void SetLinkRadios(int32_t flags);
    int32_t LinkFlagsOfRadios() const;
    void SetHighlightHeight(float value);
    int EventOf(plat::rtl::TObject* control) const;

    std::array<bool, kMarkCount> eventMarks_{};
    bool instancesUpdated_ = false;
    bool loading_ = false;
    bool shown_ = false;
    // The faction shown when no entry could show it; written back unchanged.
    uint32_t storedFaction_ = 1;
    int storedCursorRow_ = 0;
    // The up-down position the shared height of placed triggers showed; -1 when none.
    int loadedHeightTenths_ = -1;
    std::vector<std::unique_ptr<plat::ui::TBitmap>> cursorBitmaps_;  // parallel to CursorRows
};
