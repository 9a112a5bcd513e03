// The import and export dialog and the two dependency checks the export and import commands
// run before they pack or copy: in export-list mode the designer picks resources to export;
// in results mode the dialog shows what an export or import is missing, lets the designer
// choose which existing files to overwrite and edit the package comments.
#pragma once
#include <cstdint>
#include <vector>

#include "verify/objectdependencies.h"
#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

// Parallel to a found list: non-zero marks an overwrite candidate.
using TOverwriteFlags = std::vector<int32_t>;

class TdlgImportExport : public plat::ui::TForm {
    PLAT_CLASS(TdlgImportExport, plat::ui::TForm)
public:
    // In export-list mode `found` is the list the designer fills; in results mode the
    // resources that will travel, with `flags` parallel to it. No list is owned.
    TdlgImportExport(plat::rtl::TComponent* owner, bool exportListMode, bool exportMode, TOverwriteFlags* flags,
                     plat::rtl::TStringList* found, plat::rtl::TStringList* missing);
    ~TdlgImportExport() override;

    void bSelectForExportClick(plat::rtl::TObject* sender);
    void lbExportListKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void bExportContinueClick(plat::rtl::TObject* sender);
    void bOverwriteCancelClick(plat::rtl::TObject* sender);
    void bMissingContinueYesClick(plat::rtl::TObject* sender);
    void bMissingContinueNoClick(plat::rtl::TObject* sender);
    void bMissingBackClick(plat::rtl::TObject* sender);
    void bOverwriteOKClick(plat::rtl::TObject* sender);
    void bOverwriteBackClick(plat::rtl::TObject* sender);
    void bOverwriteSelectAllClick(plat::rtl::TObject* sender);
    void bOverwriteSelectNoneClick(plat::rtl::TObject* sender);
    void lbOverwriteCandidatesClick(plat::rtl::TObject* sender);
    void lbOverwriteCandidatesKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void lbOverwriteCandidatesMouseMove(plat::rtl::TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void bCommentsBackClick(plat::rtl::TObject* sender);
    void bCommentsCancelClick(plat::rtl::TObject* sender);
    void bCommentsOKClick(plat::rtl::TObject* sender);

    // Unselected overwrite candidates leave the found list.
    void ApplyOverwriteChoice();
    void UpdateSelectionLabel();

    plat::ui::TPageControl* pcPages;
    plat::ui::TTabSheet *tsExportList, *tsMissing, *tsOverwrite, *tsComments;
    plat::ui::TLabel* lExportInstructions;
    plat::ui::TListBox* lbExportList;
    plat::ui::TButton *bSelectForExport, *bExportContinue, *bExportCancel;
    plat::ui::TLabel *lMissingNotice, *lMissingResources;
    plat::ui::TMemo* mMissingResources;
    plat::ui::TButton *bMissingContinueYes, *bMissingContinueNo, *bMissingBack;
    plat::ui::TLabel *lOverwriteNotice, *lOverwriteInstructions, *lOverwriteResources, *lOverwriteNumberSelected;
    plat::ui::TListBox* lbOverwriteCandidates;
    plat::ui::TButton *bOverwriteOK, *bOverwriteCancel, *bOverwriteBack, *bOverwriteSelectAll, *bOverwriteSelectNone;
    plat::ui::TLabel *lCommentsNotice, *lCommentsTitle;
    plat::ui::TMemo* mComments;
    plat::ui::TCheckBox* xbFactionReset;
    plat::ui::TButton *bCommentsOK, *bCommentsCancel, *bCommentsBack;

    bool MissingPresent() const { return missingPresent; }
    int32_t CandidateCount() const { return candidateCount; }

private:
    void RefillExportList();

    plat::rtl::TStringList* missingList;  // not owned
    plat::rtl::TStringList* foundList;    // not owned
    TOverwriteFlags* flagList;            // not owned
    bool missingPresent = false;
    int32_t candidateCount = 0;
    int32_t lastShownSelectionCount = -1;
};

// The resource type the export list's browser opens on next; 2009 at program start.
extern uint16_t g_nLastExportResType;

// Lets the designer fill the (empty) export list: names with their types as objects. True on OK.
bool ExportResources(plat::rtl::TComponent* owner, plat::rtl::TStringList* exportList);
// Shows what an export or import carries. The reset-factions choice and the comments (both
// may be null) are written back only for an export ended with OK, the comments without
// carriage returns. On OK the found list has lost every overwrite candidate not selected.
bool ImportExportResources(plat::rtl::TStringList* missing, plat::rtl::TStringList* found, TOverwriteFlags* flags,
                           bool* resetFactions, bool exportMode, CExoString* comments);

// Collects what the resource needs into `missing` and `found` (which may hold earlier calls'
// entries), compiles its scripts, and flags every found entry whose file the target folder
// of `path` already holds; `count` is their number. False only without a folder.
bool CheckExportDependencies(const CResRef& resRef, uint16_t type, const CExoString& path, DependencyCallback callback,
                             void* owner, int32_t& count, TOverwriteFlags& flags, TMissingList& missing,
                             plat::rtl::TStringList& found);
// Whether the module's work directory ("WORKTEMP") holds the resource as a file of its own.
// The game's archives, override and haks are not the module: a resource only they hold is new
// to it and is imported, never offered as an overwrite.
bool ModuleHoldsResource(const CExoString& name, uint16_t type);
// Collects what the file at `path` needs, read through the temporary alias "IMPORT" for its
// folder. Dependencies the folder lacks go to `names`; the others are flagged when the
// module already holds them. False without a folder or for a name that is no resource name.
bool CheckImportDependencies(uint16_t type, const CExoString& path, plat::rtl::TStringList& found, int32_t& count,
                             TOverwriteFlags& flags, plat::rtl::TStringList& names);
