// The "Hak Pak Conflict Analysis" dialog: edits a list of haks, lists every
// resource they hold, those held by more than one and those that replace a
// standard resource. The module's own sources are taken out of the resource
// manager while the standard resources are asked, and always put back.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/forms.h"
#include "plat/ui/listview.h"
#include "plat/ui/stdctrls.h"

class TdlgProgress;
class TKRHakPakList;
class TKRHakPakResourceList;

class TdlgHakPak : public plat::ui::TForm {
    PLAT_CLASS(TdlgHakPak, plat::ui::TForm)
public:
    explicit TdlgHakPak(plat::rtl::TComponent* owner);
    ~TdlgHakPak() override;

    void SetHakList(const plat::rtl::TStrings& names);
    void SetAttachedHaks(const plat::rtl::TStrings& names);
    void GetHakList(plat::rtl::TStrings& names) const;

    void FillAvailableHaks();
    void UpdateButtons();
    void bHakAddClick(plat::rtl::TObject* sender);
    void bHakMoveUpClick(plat::rtl::TObject* sender);
    void bHakMoveDownClick(plat::rtl::TObject* sender);
    void bHakRemoveClick(plat::rtl::TObject* sender);
    void bReportClick(plat::rtl::TObject* sender);
    void cbHakFileChange(plat::rtl::TObject* sender);
    void lvColumnClick(plat::rtl::TObject* sender, plat::ui::TListColumn* column);
    void FormClose(plat::rtl::TObject* sender, plat::ui::TCloseAction& action);

    // The analysis of the loaded haks, and the two halves of taking the module's
    // sources out and back.
    void Analyse();
    void DetachModuleHaks();
    // The names that could not be attached again.
    std::vector<CExoString> AttachModuleHaks();
    void EmptyViews();

    plat::ui::TLabel *lHakPaks, *lConflicts, *lResourceList, *lOverrides;
    plat::ui::TListBox* lbHakFiles;
    plat::ui::TComboBox* cbHakFile;
    plat::ui::TButton *bHakAdd, *bHakMoveUp, *bHakMoveDown, *bHakRemove, *bReport, *bClose;
    plat::ui::TListView *lvConflicts, *lvResources, *lvOverrides;

    TKRHakPakList* HakList() const { return hakList.get(); }
    TKRHakPakResourceList* ResourceList() const { return resourceList.get(); }
    const plat::rtl::TStringList& AttachedHaks() const { return attachedHaks; }

    struct SortState {
        int32_t Column = 0;
        bool Descending[3] = {false, false, false};
    };
    // Of lvConflicts, lvResources, lvOverrides.
    const SortState& SortStateOf(int view) const { return sortStates[view]; }

    // Called with the report's loading progress dialog once the haks were read (or the reading
    // stopped), before the dialog is freed; for observers in tests.
    std::function<void(TdlgProgress&)> OnHaksLoaded;

private:
    std::unique_ptr<TKRHakPakList> hakList;
    std::unique_ptr<TKRHakPakResourceList> resourceList;
    plat::rtl::TStringList attachedHaks;
    SortState sortStates[3];
    SortState* currentSort = &sortStates[0];
};
