// "Item Generator Editor": the modal form in which the designer edits one random item generator
// blueprint: its name, tag, template resref, treasure value, level scaling, comment and the item
// blueprints it draws from (its contents), which are dragged in from a tree of the module's item
// palettes and dropped on the trash to take them out. OK writes the UTG file into the work folder.
//
// The opener names the blueprint with CheckResRef(…, true) before ShowModal; the blueprint is
// loaded when the form is shown. The form is not localised.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

struct PaletteData;
class TKRItemGenerator;
class TKRItemGeneratorTemplate;
class TKRTLocEdit;

class TdlgItemGeneratorEdit : public plat::ui::TForm {
    PLAT_CLASS(TdlgItemGeneratorEdit, plat::ui::TForm)
public:
    static constexpr uint16_t kResTypeUtg = 2055;
    static constexpr uint16_t kResTypeBtg = 2054;
    static constexpr uint16_t kResTypeUti = 2025;
    static constexpr int kIconColumnWidth = 84;

    TdlgItemGeneratorEdit(plat::rtl::TComponent* owner, bool viewOnly, bool newBlueprint);
    ~TdlgItemGeneratorEdit() override;

    // Loading: names the blueprint to edit (a new one gets an unused name derived from it).
    // Saving: true when the name is free; otherwise the edited name goes back to the committed one.
    bool CheckResRef(CResRef& resRef, bool loading);
    void SetResType(uint16_t type) { FResType = type; }
    bool SaveTemplate();
    void FormToObject(TKRItemGenerator& generator);
    void ObjectToForm(TKRItemGenerator& generator);
    void FillTreasureValues();
    // Fills tvItems from the main window's standard and custom item palettes (empty without one).
    void FillItemTree();

    // Published handlers.
    void FormShow(plat::rtl::TObject* sender);
    void bOkClick(plat::rtl::TObject* sender);
    void eResRefChange(plat::rtl::TObject* sender);
    void dgContentsDragOver(plat::rtl::TObject* sender, plat::rtl::TObject* source, int x, int y,
                            plat::ui::TDragState state, bool& accept);
    void dgContentsDragDrop(plat::rtl::TObject* sender, plat::rtl::TObject* source, int x, int y);
    void dgContentsMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                             int x, int y);
    void dgContentsDrawCell(plat::rtl::TObject* sender, int column, int row, plat::ui::TRect rect,
                            plat::ui::TGridDrawState state);
    void tvItemsMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                          int x, int y);
    void imTrashDragOver(plat::rtl::TObject* sender, plat::rtl::TObject* source, int x, int y,
                         plat::ui::TDragState state, bool& accept);
    void imTrashDragDrop(plat::rtl::TObject* sender, plat::rtl::TObject* source, int x, int y);
    void mbNewClick(plat::rtl::TObject* sender);
    void miEditClick(plat::rtl::TObject* sender);
    void EditTemplate(plat::ui::TTreeNode* node, bool copy);

    // Results and state.
    const CResRef& ResRef() const { return FResRef; }
    const CExoString& ResRefText() const { return FResRefText; }
    uint16_t ResType() const { return FResType; }
    const std::vector<CResRef>& Contents() const { return FContents; }
    TKRItemGeneratorTemplate* SavedTemplate() const { return FSavedTemplate.get(); }
    // The record of a tree node; null for a category node.
    static const PaletteData* NodeRecord(const plat::ui::TTreeNode* node);

    plat::ui::TPageControl* pcProperties;
    plat::ui::TTabSheet *tsBasic, *tsAdvanced, *tsComments;
    plat::ui::TLabel *lName, *lTag, *lResRef, *lValue;
    plat::ui::TEdit *eName, *eTag, *eResRef;
    plat::ui::TButton* bName;
    plat::ui::TDrawGrid* dgContents;
    plat::ui::TComboBox* cbTreasureValue;
    plat::ui::TCheckBox* cbScaleByLevel;
    plat::ui::TMemo* mComments;
    plat::ui::TPanel *Panel1, *Panel2;
    plat::ui::TTreeView* tvItems;
    plat::ui::TButton* mbNew;
    plat::ui::TPopupMenu* pmPalette;
    plat::ui::TMenuItem *miEdit, *miEditCopy, *miDelete, *miExport, *miImport;
    plat::ui::TImage* imTrash;
    plat::ui::TButton *Button2, *bOk;

private:
    void MakeControls();
    // Replaces every node's record by one the form owns.
    void OwnNodeRecords();
    PaletteData* NewRecord(int32_t resourceType, const CResRef& resRef);
    void SetContentsRows();

    bool FViewOnly = false;
    bool FNewBlueprint = false;
    CResRef FResRef;
    CExoString FResRefText;
    uint16_t FResType = kResTypeUtg;
    uint8_t FValue = 2;  // kept when it names no row of the table
    std::unique_ptr<TKRTLocEdit> FNameEdit;
    std::unique_ptr<TKRItemGeneratorTemplate> FTemplate;
    std::unique_ptr<TKRItemGeneratorTemplate> FSavedTemplate;
    std::vector<CResRef> FContents;
    std::vector<std::unique_ptr<PaletteData>> FRecords;  // the data of tvItems' nodes
};
