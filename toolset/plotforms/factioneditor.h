// The faction editor: the module's factions in a modal dialog, with a bar chart of how the
// selected faction regards the others (page Basic) and a reputation matrix (page Advanced).
// It edits a faction system of its own; OK writes the faction file and then moves the faction
// ids stored in the module's placed objects and blueprints after the removals made.
// TdlgFactionSelect asks for the name, parent and global flag of a new faction.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plotforms/factionrenumber.h"

class FactionSystem;
class TOpenGLPanel;

class TdlgFactionSelect : public plat::ui::TForm {
    PLAT_CLASS(TdlgFactionSelect, plat::ui::TForm)
public:
    explicit TdlgFactionSelect(plat::rtl::TComponent* owner);
    ~TdlgFactionSelect() override;

    // Mode 1 offers only factions without a parent and sets the caption for a new faction;
    // any other mode offers every faction but faction 0.
    void FillParents(FactionSystem& factions, int mode);
    int32_t GetParentId() const;  // -1 when none is selected
    std::string GetName() const;
    bool GetGlobal() const;
    void actActivateOKExecute(plat::rtl::TObject* sender);

    plat::ui::TGroupBox *gbName, *gbGlobal, *gbParent;
    plat::ui::TEdit* eName;
    plat::ui::TCheckBox* xbGlobal;
    plat::ui::TListBox* lbParent;
    plat::ui::TButton *bOk, *bCancel;

private:
    std::vector<int32_t> parentIds_;  // the faction id of each item of lbParent
};

class TdlgFactionEditor : public plat::ui::TForm {
    PLAT_CLASS(TdlgFactionEditor, plat::ui::TForm)
public:
    using TObject = plat::rtl::TObject;

    explicit TdlgFactionEditor(plat::rtl::TComponent* owner);
    ~TdlgFactionEditor() override;

    void lbBasicClick(TObject* sender);
    void lbBasicClickCheck(TObject* sender);
    void xbBasicGlobalClick(TObject* sender);
    void xbShowInverseClick(TObject* sender);
    void OpenGLPanel1Init(TObject* sender);
    void OpenGLPanel1Resize(TObject* sender);
    void OpenGLPanel1Paint(TObject* sender);
    void OpenGLPanel1MouseDown(TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x,
                               int y);
    void OpenGLPanel1MouseMove(TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void OpenGLPanel1MouseUp(TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x,
                             int y);
    void actRefreshAdvChartExecute(TObject* sender);
    void sgAdvancedDrawCell(TObject* sender, int col, int row, plat::ui::TRect rect, plat::ui::TGridDrawState state);
    void sgAdvancedSetEditText(TObject* sender, int col, int row, const plat::ui::UString& value);
    void sgAdvancedSelectCell(TObject* sender, int col, int row, bool& canSelect);
    void xbAdvGlobalClick(TObject* sender);
    void pcMainChange(TObject* sender);
    void actUpdateStatusBarExecute(TObject* sender);
    void actAddFactionExecute(TObject* sender);
    void actRemoveFactionExecute(TObject* sender);
    void actChangeFactionNameExecute(TObject* sender);
    void pmMainPopup(TObject* sender);
    void SaveButtonClick(TObject* sender);
    void FormShow(TObject* sender);

    // The id stored in the module's objects before this dialog's removals, mapped to the id
    // the saved faction file gives.
    int32_t MapFactionId(int32_t stored) const { return idMap_.Map(stored); }
    void RenumberModuleFactions();

    FactionSystem& Factions() { return *factions_; }
    const std::set<int32_t>& HiddenFactions() const { return hidden_; }
    struct RemovalRecord {
        int32_t RemovedId;
        int32_t ParentId;
    };
    const std::vector<RemovalRecord>& Removals() const { return removals_; }

    plat::ui::TPageControl* pcMain;
    plat::ui::TTabSheet *tsBasic, *tsAdvanced;
    plat::ui::TCheckListBox* lbBasic;
    TOpenGLPanel* OpenGLPanel1;
    plat::ui::TCheckBox *xbShowInverse, *xbBasicGlobal, *xbAdvGlobal;
    plat::ui::TGroupBox *gbBasicGlobal, *gbAdvGlobal;
    plat::ui::TLabel *lFactionsBasic, *lFactionsAdv;
    plat::ui::TButton *bBasicAdd, *bAdvAdd, *bBasicRemove, *bAdvRemove;
    plat::ui::TStringGrid* sgAdvanced;
    plat::ui::TListBox* lbAdvanced;
    plat::ui::TButton *bOk, *bCancel;
    plat::ui::TStatusBar* MainStatusBar;
    plat::ui::TPopupMenu* pmMain;
    plat::ui::TMenuItem *miAddFaction, *RemoveFaction1, *ChangeName1;

private:
    void FillLists();
    std::vector<int32_t> ShownFactions() const;
    int32_t SelectedFaction() const;  // of lbBasic, -1 none
    // The focused faction of the page shown, -1 none.
    int32_t PageFaction() const;
    void RecordRemoval(int32_t id);
    void RedrawChart();
    void Warn(uint32_t text, uint32_t caption);

    std::unique_ptr<FactionSystem> factions_;
    std::set<int32_t> hidden_;
    std::vector<RemovalRecord> removals_;  // ascending by removed id
    FactionIdMap idMap_;
    std::vector<std::pair<int32_t, bool>> snapshot_;  // id, global flag, of lbAdvanced's selection
    std::vector<int32_t> columnIds_, rowIds_;         // of sgAdvanced's cells
    int32_t pickedFaction_ = -1;
    bool pickedGreen_ = false;
    bool basicGuard_ = true;
    int lastAcceptedIndex_ = -1;
    bool advGlobalGuard_ = true;
    int overrideCol_ = -1, overrideRow_ = -1;
};
