// The creatures an encounter may spawn: the standard and custom creature palettes on the
// left, the encounter's list on the right in rating order, with the single-spawn mark and the
// creature editor reached from the palettes. The owner keeps the list and its entries.
#pragma once
#include <cstdint>
#include <functional>

#include "objects/encounter.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

class DialogHost;

class TfraEncounterCreatureList : public plat::ui::TFrame {
    PLAT_CLASS(TfraEncounterCreatureList, plat::ui::TFrame)
public:
    using ListChangedEvent = std::function<void(int count)>;

    explicit TfraEncounterCreatureList(plat::rtl::TComponent* owner);
    ~TfraEncounterCreatureList() override;

    void Localize();
    void SetCreatureList(TKREncounterCreatureList* list) { CreatureList = list; }
    void SetListChangedHandler(ListChangedEvent handler) { OnListChanged = std::move(handler); }
    // Copies the host's two creature palette trees.
    void SetMainFrame(DialogHost* host);
    void RefreshGrid(TKREncounterCreatureList* list);
    // The rating as the grid shows it.
    static plat::ui::UString RatingText(float rating);

    void actAddCreatureExecute(plat::rtl::TObject* sender);
    void bRemoveCreatureClick(plat::rtl::TObject* sender);
    void actEditCreatureExecute(plat::rtl::TObject* sender);
    void sgCreatureListSelectCell(plat::rtl::TObject* sender, int col, int row, bool& canSelect);
    void sgCreatureListDrawCell(plat::rtl::TObject* sender, int col, int row, plat::ui::TRect rect,
                                plat::ui::TGridDrawState state);
    void tvAvailableCreaturesMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button,
                                       plat::ui::TShiftState shift, int x, int y);
    void pcCreaturePalettesChange(plat::rtl::TObject* sender);

    plat::ui::TPanel *pCreatureListControl, *pCreatureList;
    plat::ui::TLabel *lAvailableCreatures, *lCreatureList;
    plat::ui::TButton *bAddCreature, *bRemoveCreature;
    plat::ui::TPageControl* pcCreaturePalettes;
    plat::ui::TTabSheet *tsStandardPalette, *tsCustomPalette;
    plat::ui::TTreeView *tvStandardCreatures, *tvCustomCreatures;
    plat::ui::TSplitter* spCreatureList;
    plat::ui::TStringGrid* sgCreatureList;
    plat::ui::TActionList* alCreatures;
    plat::ui::TAction *actAddCreature, *actEditCreature, *actEditCopy;
    plat::ui::TPopupMenu* pmAvailableCreatures;
    plat::ui::TMenuItem *miAddCreature, *miEditCreature, *miEditCopy;

    TKREncounterCreatureList* CreatureList = nullptr;  // not owned
    ListChangedEvent OnListChanged;
    DialogHost* MainFrame = nullptr;  // not owned

private:
    void SetHeader();
    plat::ui::TTreeView* ActiveTree() const;
    void CopyTree(plat::ui::TTreeView* source, plat::ui::TTreeView* target);
    // Builds the entry of a palette node's blueprint and inserts it; false for a duplicate.
    bool InsertFromResRef(const CResRef& resRef);
};
