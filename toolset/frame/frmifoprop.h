// The Module Properties dialog: the open module's information on six pages (basic,
// events, advanced, description, custom content, cached scripts). OK stores the values
// into the module information itself; a changed hak list re-attaches the haks, reloads
// the game data and runs the Build check, after which the dialog can only be left with OK.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "module/scriptvariables.h"
#include "areaview/frmproperties.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/stdctrls.h"

class TIFO;
class TKRTLocEdit;
namespace plat::rtl {
class TStrings;
}  // namespace plat::rtl

class TfrmIFOProp : public TfrmProperties {
    PLAT_CLASS(TfrmIFOProp, TfrmProperties)
public:
    using TObject = plat::rtl::TObject;
    static constexpr int kEventRows = 18;

    explicit TfrmIFOProp(plat::rtl::TComponent* owner);
    ~TfrmIFOProp() override;

    void SetModuleInfo(TIFO* info) { moduleInfo = info; }
    void LoadFromModuleInfo();
    // The commit: every control into the module information.
    void Update();

    // The list fillers, each with an empty entry first. Hak files of the folder with the hak
    // extension whose first 8 bytes are the signature; talk tables of the folder, in the order
    // found, without a feminine companion whose plain table is present. Names are lower case
    // without extension; names that would build a path elsewhere are left out.
    static void FillHakChoices(const CExoString& folder, plat::rtl::TStrings& list);
    static void FillTalkTables(const CExoString& folder, plat::rtl::TStrings& list);
    // The movies the resource manager knows with "MOVIES:" added for the time of the look-up.
    static void FillMovies(plat::rtl::TStrings& list);
    // Same count and equal entries position by position, ignoring case.
    static bool SameHakList(const std::vector<CExoString>& haks, const plat::rtl::TStrings& list);
    // Detaches the haks `registered` names (every one, whatever the others do), then attaches
    // the new list from its last entry to its first, `registered` receiving those attached;
    // false when any could not be attached, whose names go to `failed`.
    static bool ReloadHaks(std::vector<CExoString>& registered, const std::vector<CExoString>& newHaks,
                           std::vector<CExoString>* failed);

    // The OK logic: only the space key, and nothing after the committed flag.
    void m_bOKClick(TObject* sender);
    void m_bOKKeyDown(TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    // True when the hak list is unchanged or the designer confirms the change.
    bool ConfirmHakChange(bool& changed);
    void FormShow(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);

    // Script rows.
    void cbOnScriptEnter(TObject* sender);
    void cbOnScriptChange(TObject* sender);
    void bBrowseScriptClick(TObject* sender);
    void bEditScriptClick(TObject* sender);
    void RefreshScriptLists(plat::rtl::TStrings& names);
    // Number boxes.
    void OnEditUpDownEnter(TObject* sender);
    void NumberExit(TObject* sender);
    void tbXPScaleChange(TObject* sender);
    void eXPScaleExit(TObject* sender);
    void bBrowseMovieStartClick(TObject* sender);
    void bVariablesEditClick(TObject* sender);
    // Haks.
    void bHakAddClick(TObject* sender);
    void bHakRemoveClick(TObject* sender);
    void bHakMoveUpClick(TObject* sender);
    void bHakMoveDownClick(TObject* sender);
    void bHakConflictsClick(TObject* sender);
    void UpdateHakButtons();
    // Cached scripts.
    void bCachedScriptsAddClick(TObject* sender);
    void bCachedScriptsRemoveClick(TObject* sender);
    void UpdateCachedButtons();
    void UpdateCachedSize();

    bool Committed() const { return committed; }
    // The variable copy the dialog edits.
    TKRScriptVariableTable& Variables() { return *variables; }

    plat::ui::TPageControl* pcMain;
    plat::ui::TTabSheet *tsBasic, *tsEvents, *tsAdvanced, *tsDescription, *tsHak, *tsCachedScripts;
    plat::ui::TLabel *lName, *lTag, *lStartAreaName, *lStartX, *lStartY, *lStartZ;
    plat::ui::TEdit *eName, *eTag, *eStartPosX, *eStartPosY, *eStartPosZ;
    plat::ui::TButton* bName;
    plat::ui::TComboBox* cbStartArea;
    plat::ui::TUpDown *udStartPosX, *udStartPosY, *udStartPosZ;
    plat::ui::TLabel* stTemplateName;
    plat::ui::TEdit* eTemplateName;
    // The event rows in the order of the module information's event scripts.
    plat::ui::TLabel* lEvent[kEventRows];
    plat::ui::TComboBox* cbEvent[kEventRows];
    plat::ui::TButton* bBrowseEvent[kEventRows];
    plat::ui::TButton* bEditEvent[kEventRows];
    plat::ui::TComboBox* EventCombo(const char* name) const;
    plat::ui::TLabel *stMinutesPerHour, *stDawnHour, *stDuskHour, *stStartMonth, *stStartDay, *stStartHour,
        *stStartYear, *stXPScale, *stMovieStart, *stVariables;
    plat::ui::TEdit *eMinPerHour, *eDawnHour, *eDuskHour, *eStartMonth, *eStartDay, *eStartHour, *eStartYear,
        *eXPScale;
    plat::ui::TUpDown *udMinutesPerHour, *udDawnHour, *udDuskHour, *udStartMonth, *udStartDay, *udStartHour,
        *udStartYear;
    plat::ui::TTrackBar* tbXPScale;
    plat::ui::TComboBox* cbMovieStart;
    plat::ui::TButton *bBrowseMovieStart, *bVariablesEdit;
    plat::ui::TMemo* mDescription;
    plat::ui::TButton* bDescription;
    plat::ui::TLabel *lHaks, *lCustomTlkFile;
    plat::ui::TListBox* lbHakFiles;
    plat::ui::TComboBox *cbHakFile, *cbCustomTlkFile;
    plat::ui::TButton *bHakAdd, *bHakRemove, *bHakMoveUp, *bHakMoveDown, *bHakConflicts;
    plat::ui::TLabel *lCachedScripts, *lCachedSizeLabel, *lCachedScriptsWarning;
    plat::ui::TListBox* lbCachedScripts;
    plat::ui::TComboBox* cbCachedScripts;
    plat::ui::TButton *bCachedScriptsAdd, *bCachedScriptsRemove;
    plat::ui::TEdit* eCachedSizeKilobytes;

private:
    void BuildForm();
    void RunOk(plat::ui::TShiftState shift);
    // The range of a time box; false for other senders.
    bool NumberRange(TObject* sender, int32_t& min, int32_t& max) const;

    TIFO* moduleInfo = nullptr;  // not owned
    std::unique_ptr<TKRTLocEdit> nameEdit, descriptionEdit;
    std::unique_ptr<TKRScriptVariableTable> variables;
    bool committed = false;
    int32_t enteredNumber = 0;
};
