// The program-wide resource browser: lists the names of one resource type
// from everywhere, the open module or the hak paks, narrowed by a per-type
// name filter and, in open mode, by the typed text, and lets the user pick
// one or several names or type a new one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "build/resnames.h"
#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/listview.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"

class CRes;
class TResRefList;

struct TResTypeEntry {
    uint16_t Type;
    CExoString Name;
};

// Ends the type table; every walk over it stops there.
inline constexpr uint16_t kResTypeTableEnd = 0xFFFF;

// The resource whose source counts as the open module; null with no module open.
extern CRes* ResOpenModuleFilter;
void SetResOpenModuleFilter(CRes* resource);

class TdlgResOpen : public plat::ui::TForm {
    PLAT_CLASS(TdlgResOpen, plat::ui::TForm)
public:
    explicit TdlgResOpen(plat::rtl::TComponent* owner);
    ~TdlgResOpen() override;

    // Restricts the type box to the added types, in that order, when the dialog shows.
    void AddResType(uint16_t type);
    void SetResType(uint16_t type);
    // 0xFFFF when no type is selected.
    uint16_t GetResType() const;
    void EnableResType(bool enable);
    void SetMultiSelect(bool multiSelect);
    void SetSaveMode(bool saveMode);
    void SetFilterIndex(int index);
    void SetResRef(const CExoString& text);
    CExoString GetResRef() const;
    // Replaces the content of `strings` (may be null) with the chosen names,
    // each carrying its type id as its object.
    void GetSelectedResRefs(plat::rtl::TStrings* strings) const;

    TResRefList* FindMRUList(uint16_t type) const;
    void ShowMRUList();
    void RecordMRU();
    void LoadNameFilters();
    void RestrictTypeCombo();
    void CollectNames(uint16_t type);
    void FillListView();
    void RefreshList();
    TResLocation GetLocation() const;

    void FormShow(plat::rtl::TObject* sender);
    void cbResTypeChange(plat::rtl::TObject* sender);
    void cbResRefFilterChange(plat::rtl::TObject* sender);
    void rbResourceLocationFilterClick(plat::rtl::TObject* sender);
    void cbResRefChange(plat::rtl::TObject* sender);
    void lvResourcesSelectItem(plat::rtl::TObject* sender, plat::ui::TListItem* item, bool selected);
    void lvResourcesDblClick(plat::rtl::TObject* sender);
    void lvResourcesEditing(plat::rtl::TObject* sender, plat::ui::TListItem* item, bool& allowEdit);
    void bOKClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);

    // The list's commands on its selected items: deleting module resources of the
    // shown type. The export command is not offered.
    void lvResourcesKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    // `mousePos` in screen coordinates.
    void lvResourcesContextPopup(plat::rtl::TObject* sender, plat::ui::TPoint mousePos);
    void actDeleteResourceExecute(plat::rtl::TObject* sender);
    // Deletes the module's file of that name and the shown type; false, with a box
    // when the module has no such file, otherwise silently.
    bool DeleteResource(const CExoString& name);

    plat::ui::TListView* lvResources;
    plat::ui::TPanel *pResourceList, *pSelection;
    plat::ui::TLabel *lResListTitle, *lResourceCount, *lResNameTitle, *lResTypeTitle, *lResRefFilter;
    plat::ui::TComboBox *cbResRef, *cbResType, *cbResRefFilter;
    plat::ui::TGroupBox* gbFilters;
    plat::ui::TRadioButton *rbAllResources, *rbModuleResourcesOnly, *rbHakPakResourcesOnly;
    plat::ui::TButton *bOK, *bCancel;
    plat::ui::TActionList* alOpenResource;
    plat::ui::TAction *actDeleteResource, *actExportResource;
    plat::ui::TPopupMenu* pmResource;
    plat::ui::TMenuItem *miDelete, *miExport;

    // The type table, ended by kResTypeTableEnd.
    const std::vector<TResTypeEntry>& ResTypes() const { return resTypes; }
    int ResTypeCount() const { return resTypeCount; }
    const std::vector<std::string>& CandidateNames() const { return candidateNames; }
    const std::vector<std::string>& FilterPatterns() const { return filterPatterns; }
    const std::string& CurrentPattern() const { return currentPattern; }
    int RefreshDepth() const { return refreshDepth; }

private:
    friend class TdlgResOpenSound;  // narrows the chosen names after its mono check
    void BuildCommands();
    void BindCommands();
    void InitLists();
    // Lets the user interface breathe during long collections and fills.
    static void PumpMessages();

    int resTypeCount = 0;
    std::unique_ptr<std::vector<uint16_t>> allowedTypes;  // absent: every table type
    std::vector<std::string> candidateNames;
    std::vector<std::string> filterPatterns;
    std::string currentPattern;
    int presetFilterIndex = 0;
    bool syncSelection = true;
    bool openMode = true;
    std::vector<TResTypeEntry> resTypes;
    int refreshDepth = 0;
    plat::rtl::TStringList chosenNames;
};
