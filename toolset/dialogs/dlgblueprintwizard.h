// The base of the new-blueprint wizards: a page on which the designer picks the custom palette
// category of the new blueprint, and a page on which the designer names it. From the name
// follow the blueprint's localized name, its tag and a resref no resource of its type uses yet.
//
// After the wizard closes with OK the caller reads NewResRef, PaletteCategory and
// GetLaunchProperties (open the blueprint's property dialog when true).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dlgwizard.h"
#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "palette/paletteloader.h"
#include "plat/ui/treeview.h"

class TKRTemplate;

class TdlgBlueprintWizard : public TdlgWizard {
    PLAT_CLASS(TdlgBlueprintWizard, TdlgWizard)
public:
    // `category` is the palette category to preselect; 255 (or a category the palette lacks)
    // selects nothing.
    TdlgBlueprintWizard(plat::rtl::TComponent* owner, uint8_t category);
    ~TdlgBlueprintWizard() override;

    // The custom palette index of the kind, the blueprint resource type, the launch box.
    virtual int GetPaletteType() const = 0;
    virtual int GetResourceType() const = 0;
    virtual bool GetLaunchProperties() const;

    // Applies the wizard's caption table.
    void Localize() override;

    // The name's text as the (editing language, gender 0) text; the other genders of that
    // language are removed, other languages kept.
    void GetLocalizedName(CExoLocString& name) const;
    // The name in its tag-safe form.
    void GetTag(CExoString& tag) const;
    // The resref of the name, made free among resources of `type`; an untouched default name
    // keeps the resref computed with it.
    void MakeResRef(CResRef& target, int type);
    // The default name of a category: its text and the three-digit suffix of the first free
    // resref made from it, which goes into `target`.
    static CExoString MakeDefaultName(const CExoString& categoryText, int type, CResRef& target);
    // The resref made from `text` (`fallback` for a name without usable characters), the
    // reserved prefix removed, made free among resources of `type` when it is taken.
    static CResRef FreeResRefFromName(const CExoString& text, const char* fallback, int type);

    bool PaletteCanNext();
    bool NameCanNext();

    void tvPaletteSelectorClick(plat::rtl::TObject* sender);
    void tvPaletteSelectorDblClick(plat::rtl::TObject* sender);
    void tvPaletteSelectorChange(plat::rtl::TObject* sender, plat::ui::TTreeNode* node);
    void tvPaletteSelectorExpanding(plat::rtl::TObject* sender, plat::ui::TTreeNode* node);
    void tvPaletteSelectorMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button,
                                    plat::ui::TShiftState shift, int x, int y);
    void eNameChange(plat::rtl::TObject* sender);
    void tsNameShow(plat::rtl::TObject* sender);

    plat::ui::TTabSheet *tsPalette, *tsName;
    plat::ui::TLabel *lPaletteTitle, *lPaletteInstructions, *lNameTitle, *lNameInstructions;
    plat::ui::TTreeView* tvPaletteSelector;
    plat::ui::TEdit* eName;
    // On the name page; the waypoint wizard has its own box on its palette page.
    plat::ui::TCheckBox* xbLaunchPropertiesDialog;

    CResRef NewResRef;
    uint8_t PaletteCategory = kNoCategory;

protected:
    // Called last by the concrete wizard's constructor, once its own parts exist: localises,
    // loads the palette into the tree, selects the preselected category and registers and
    // shows the pages.
    void Start(int pageCount);
    // A row of the caption table; the returned number is the control's Tag.
    int LocRow(int32_t caption, int32_t shortHint = -1, int32_t longHint = -1);
    void SetCaptionRow(int32_t caption);
    // A title, an instruction and the page's content area below them.
    plat::ui::TLabel* AddTitle(plat::ui::TWinControl* page, const char* name, int32_t strRef, int top = 10);
    plat::ui::TLabel* AddInstructions(plat::ui::TWinControl* page, const char* name, int32_t strRef, int top = 34);
    // Writes the blueprint as resref + "." + the type's lower-cased extension into the work
    // folder and rescans it. False, with the warning shown, when the file is not there after.
    bool WriteBlueprint(TKRTemplate& blueprint, const CResRef& resRef, int type);
    // Registers the two pages of the base at these indexes (-1 skips one).
    void SetPalettePage(int index, TWizardTest onNext = nullptr, TWizardTest canFinish = nullptr);
    void SetNamePage(int index, TWizardTest canFinish, TWizardTest onBack = nullptr);
    bool IsLastPage() const { return GetCurrentPage() == GetPageCount() - 1; }

    TKRPaletteLoader PaletteLoader;
    PaletteCategoryList PaletteCategories;

private:
    void SetDefaultName(const CExoString& categoryText);

    std::vector<LocalizationEntry> Loc;
    uint8_t PreselectedCategory;
    bool TreeSelectionSet = false;
};

// The host path of `resRef` (lower-cased) with the lower-cased extension of `type` in the work folder; empty
// when there is no work folder or the name is not a safe resource name.
std::string BlueprintWorkPath(const CResRef& resRef, int type);
