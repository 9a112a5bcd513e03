// The loading-screen picker: thumbnails of the rows of "loadscreens" that have one, a large
// preview of the chosen row, a tileset filter and the random choice (row 0). Areas, doors and
// triggers use it; GetLoadScreenName gives a row's text for their read-only name fields.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/imglist.h"
#include "plat/ui/listview.h"
#include "plat/ui/stdctrls.h"

class C2DA;

// The text of a loading-screen row: with `randomTextWanted`, row 0 is the random text (the
// table is not read); otherwise the row's StrRef text, else its Label ("" when neither).
CExoString GetLoadScreenName(int32_t row, bool randomTextWanted);

class TdlgLoadScreen : public plat::ui::TForm {
    PLAT_CLASS(TdlgLoadScreen, plat::ui::TForm)
public:
    static constexpr uint32_t kRandomTextStrRef = 63795;
    static constexpr uint32_t kRandomAreaStrRef = 66480;
    static constexpr uint32_t kRandomTransitionStrRef = 66712;
    static constexpr int kThumbnailWidth = 128, kThumbnailHeight = 64;
    static constexpr int kPreviewWidth = 800, kPreviewHeight = 256;

    explicit TdlgLoadScreen(plat::rtl::TComponent* owner);
    ~TdlgLoadScreen() override;

    // The current row; the random box is checked exactly when it is 0.
    void SetLoadScreen(int32_t row);
    // Doors and triggers: the random box takes the transition caption.
    void SetForTransition(bool forTransition);
    // Selects the tileset of that resref (ignoring case) and turns the filter on.
    void SetTileSetFilter(const CExoString& tileSet);
    // The chosen row (0 while the random box is checked); `text`, when given, takes its text.
    int32_t GetLoadScreen(CExoString* text, bool randomTextWanted) const;

    void FormShow(plat::rtl::TObject* sender);
    void xbFilterTileSetClick(plat::rtl::TObject* sender);
    void cbTileSetChange(plat::rtl::TObject* sender);
    void lvLoadScreensSelectItem(plat::rtl::TObject* sender, plat::ui::TListItem* item, bool selected);
    void lvLoadScreensDblClick(plat::rtl::TObject* sender);
    void xbRandomClick(plat::rtl::TObject* sender);

    void FillList();
    void ShowPreview();
    void DrawPreview(const CExoString& name);
    void EnableControls(bool enabled);
    void EnableTileSetCombo(bool enabled);

    int32_t CurrentRow() const { return currentRow_; }
    bool ForTransition() const { return forTransition_; }

    plat::ui::TPanel *pPortrait, *pThumbNails, *pButtons;
    plat::ui::TImage* imgLoadScreen;
    plat::ui::TListView* lvLoadScreens;
    plat::ui::TGroupBox* gbFilters;
    plat::ui::TCheckBox *xbFilterTileSet, *xbRandom;
    plat::ui::TComboBox* cbTileSet;
    plat::ui::TButton *bOK, *bCancel;
    plat::ui::TImageList* ilThumbnails = nullptr;  // owned as a component; made anew at each show

private:
    void Localize();
    void LoadTileSets();
    void PrepareTable();

    std::unique_ptr<C2DA> table_;
    plat::rtl::TStringList tileSetResRefs_;  // parallel to the items of cbTileSet
    int32_t currentRow_ = 0;
    bool firstShowPending_ = true;
    bool forTransition_ = false;
};
