// "Select Portrait": small portrait thumbnails from the "Portraits" table, filtered by kind
// (characters and creatures, plot characters, or placeable objects and doors) and by race,
// gender or placeable category, with a large preview of the chosen one. A portrait is its
// table row (the id objects store) and its image name "po_" + BaseResRef.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "exobase/exostring.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/imglist.h"
#include "plat/ui/listview.h"
#include "plat/ui/stdctrls.h"

class C2DA;

// "po_" + base + size letter when a TGA of that name exists; empty for any letter other than
// h, l, m, s and t, and when there is no such image.
CExoString PortraitResRef(const CExoString& baseName, const CExoString& sizeLetter);

class TdlgPortrait : public plat::ui::TForm {
    PLAT_CLASS(TdlgPortrait, plat::ui::TForm)
public:
    static constexpr int kThumbnailWidth = 32;
    static constexpr int kThumbnailHeight = 50;

    explicit TdlgPortrait(plat::rtl::TComponent* owner);
    ~TdlgPortrait() override;

    void Localize();
    void SetMode(bool characters);
    uint16_t GetSelectedId() const { return SelectedId; }
    void SetSelectedId(uint16_t row);
    CExoString GetSelectedResRef() const;
    void SetSelectedResRef(const CExoString& text);
    void RefreshThumbnails();
    void ShowLargePortrait(const CExoString& baseName);

    void FormShow(plat::rtl::TObject* sender);
    void rbCreatureClick(plat::rtl::TObject* sender);
    void rbPlotCharactersClick(plat::rtl::TObject* sender);
    void rbInanimateClick(plat::rtl::TObject* sender);
    void xbRaceClick(plat::rtl::TObject* sender);
    void xbGenderClick(plat::rtl::TObject* sender);
    void xbInanimateCategoryClick(plat::rtl::TObject* sender);
    void cbRaceChange(plat::rtl::TObject* sender);
    void cbGenderChange(plat::rtl::TObject* sender);
    void cbInanimateCategoryChange(plat::rtl::TObject* sender);
    void lvPortraitsSelectItem(plat::rtl::TObject* sender, plat::ui::TListItem* item, bool selected);
    void lvPortraitsDblClick(plat::rtl::TObject* sender);

    // Callers preset the filters before showing the picker.
    bool CharactersMode = true;
    bool PlotOnly = false;
    bool RaceFilterOn = false, GenderFilterOn = false, CategoryFilterOn = false;
    int FilterRace = -1;      // racialtypes row
    int FilterGender = -1;    // gender row
    int FilterCategory = -1;  // index in the category box
    uint16_t SelectedId = 0;
    CExoString SelectedBaseResRef;

    plat::ui::TPanel *pPortrait, *pThumbNails, *pButtons;
    plat::ui::TImage* imgPortrait;
    plat::ui::TListView* lvPortraits;
    plat::ui::TImageList* ilThumbnails;  // owned by the list view
    plat::ui::TGroupBox* bgFilters;
    plat::ui::TRadioButton *rbCreature, *rbPlotCharacters, *rbInanimate;
    plat::ui::TCheckBox *xbRace, *xbGender, *xbInanimateCategory;
    plat::ui::TComboBox *cbRace, *cbGender, *cbInanimateCategory;
    plat::ui::TButton *bOK, *bCancel;

private:
    bool RowPasses(int row) const;
    void EnableFilterControls();

    std::unique_ptr<C2DA> Portraits;
    bool showing_ = false;  // FormShow is setting the controls
};
