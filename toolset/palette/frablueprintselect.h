// An embeddable frame that picks one blueprint of a kind from copies of the main palette pane's
// standard and custom trees. The copies share the pane's node data and never free it; they are
// snapshots, copied again after New and Edit Copy.
#pragma once
#include <cstdint>
#include <functional>

#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

// What the frame reads of the palette pane; the main window installs it.
class TPaletteTreeSource {
public:
    virtual ~TPaletteTreeSource() = default;
    // The pane's standard or custom tree of the blueprint type; null for other types.
    virtual plat::ui::TTreeView* PaletteTree(uint16_t resourceType, bool custom) = 0;
    // Whether the pane shows its Custom page.
    virtual bool CustomPageShown() = 0;
    // Whether New and Edit Copy can run (their wizards and editors are there).
    virtual bool BlueprintCommandsAvailable() = 0;
    // Whether the kind of the blueprint type has its new-blueprint wizard.
    virtual bool HasBlueprintWizard(uint16_t /*resourceType*/) { return true; }
    // The kind's new-blueprint wizard; true on OK.
    virtual bool RunBlueprintWizard(uint16_t resourceType) = 0;
    // The blueprint editor on the pane's node as a copy; the editor's modal result.
    virtual int EditBlueprintCopy(plat::ui::TTreeNode* node) = 0;
};
// The installed source; null while none is.
extern TPaletteTreeSource* g_pPaletteTreeSource;

class TfraBlueprintSelect : public plat::ui::TFrame {
    PLAT_CLASS(TfraBlueprintSelect, plat::ui::TFrame)
public:
    // Called with the owner's data, 1 when the blueprint was chosen (double click, Enter,
    // Select) or 0 for a plain selection change, and the chosen resref ("" for none).
    using SelectCallback = std::function<void(void* data, uint8_t chosen, const CExoString& resRef)>;

    explicit TfraBlueprintSelect(plat::rtl::TComponent* owner);
    ~TfraBlueprintSelect() override;

    void SetOnSelect(SelectCallback callback, void* data);
    // One of the nine blueprint types copies the pane's two trees of the kind; any other
    // type empties both.
    void SetBlueprintType(uint16_t resourceType);
    uint16_t BlueprintType() const { return resourceType_; }
    const CExoString& GetSelectedResRef() const { return chosen_; }
    void SelectionChanged(uint8_t chosen);

    void tvChange(plat::rtl::TObject* sender);
    void pcPalettesChange(plat::rtl::TObject* sender);
    void tvDblClick(plat::rtl::TObject* sender);
    void miSelectClick(plat::rtl::TObject* sender);
    void tvKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void tvMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x,
                     int y);
    void actNewExecute(plat::rtl::TObject* sender);
    void actEditCopyExecute(plat::rtl::TObject* sender);

    plat::ui::TPageControl* pcPalettes;
    plat::ui::TTabSheet *tsStandard, *tsCustom;
    plat::ui::TTreeView *tvStandard, *tvCustom;
    plat::ui::TPanel* pButtons;
    plat::ui::TButton *bNew, *bEditCopy;
    plat::ui::TPopupMenu* pmBlueprints;
    plat::ui::TMenuItem *miSelect, *miNew, *miEditCopy;
    plat::ui::TActionList* alBlueprints;
    plat::ui::TAction *actNew, *actEditCopy;

private:
    plat::ui::TTreeView* VisibleTree() const;
    // Copies the source's custom tree again and selects the node at the source's selection.
    void RecopyCustom();
    static void CopyTree(plat::ui::TTreeView* source, plat::ui::TTreeView* target);

    uint16_t resourceType_ = 0xFFFF;
    plat::ui::TTreeView* standardSource_ = nullptr;  // not owned
    plat::ui::TTreeView* customSource_ = nullptr;    // not owned
    SelectCallback callback_;
    void* callbackData_ = nullptr;
    CExoString chosen_;
};
