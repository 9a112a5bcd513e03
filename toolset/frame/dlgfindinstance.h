// The find-instance window: a modeless window on top of the main window that searches the
// open module's placed objects by kind, area, blueprint and tag and lists what it found.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "frame/findfilter.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/listview.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"

class TdlgFindInstance : public plat::ui::TForm {
    PLAT_CLASS(TdlgFindInstance, plat::ui::TForm)
public:
    using TObject = plat::rtl::TObject;

    explicit TdlgFindInstance(plat::rtl::TComponent* owner);
    ~TdlgFindInstance() override;

    // Published handlers.
    void FormCreate(TObject* sender);
    void FormActivate(TObject* sender);
    void FormClose(TObject* sender, plat::ui::TCloseAction& action);
    void bDoneClick(TObject* sender);
    void actSearchExecute(TObject* sender);
    void actClearExecute(TObject* sender);
    void xlbTypesClickCheck(TObject* sender);
    void lvResultsColumnClick(TObject* sender, plat::ui::TListColumn* column);
    // Opens the area of the selected result and brings its object into view.
    void lvResultsDblClick(TObject* sender);

    void AddResults(TFindResultList& list);
    static int CompareResults(const TFindObject* a, const TFindObject* b, int column);
    void UpdateSearchEnabled();
    void ClearAreaList();
    void ShowProgress(const CExoString& text);

    plat::ui::TPanel *pOptions, *pMainButton;
    plat::ui::TLabel *lSearchFor, *lArea, *lTemplate, *lTag, *lSearchProgress;
    plat::ui::TCheckListBox* xlbTypes;
    plat::ui::TComboBox* cbArea;
    plat::ui::TEdit *eTemplate, *eTag;
    plat::ui::TButton *bClear, *bSearch, *bDone;
    plat::ui::TListView* lvResults;
    plat::ui::TActionList* actlMain;
    plat::ui::TAction *actSearch, *actClear;

    TFindFilter Filter;
    // True while a search runs; a second one is refused meanwhile.
    bool Searching = false;
    // The main window's menu item that shows this window, unchecked when it closes; not owned,
    // may be null.
    plat::ui::TMenuItem* MenuItem = nullptr;
};

// The program's one find window, made by the main routine; null before and in tests that make none.
extern TdlgFindInstance* dlgFindInstance;
