// "Creature Wizard": nine pages that build a new creature blueprint from a racial type, one to
// three classes levelled by the creature rules, an appearance with gender and portrait shown in a
// turning 3-D preview, a faction, a name and a palette category, then a review text; Finish
// writes the blueprint into the module's work folder, or only hands it over when the caller
// turned writing off.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "creature/classslots.h"
#include "creature/creaturelistfiles.h"
#include "palette/paletteloader.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

namespace plat::gl { class Context; }
class TKRCreatureTemplate;
class TVeyraPanel;
class TVeyraPanelEventHandlerForObject;
struct Gob;

class TdlgCreatureWizard;

// The application's idle handler while a wizard is shown: a type of its own, so that the
// wizard can tell on destruction whether the installed handler is still its own.
struct CreatureWizardIdle {
    TdlgCreatureWizard* Wizard;  // not owned
    void operator()(plat::rtl::TObject* sender, bool& done) const;
};

class TdlgCreatureWizard : public plat::ui::TForm {
    PLAT_CLASS(TdlgCreatureWizard, plat::ui::TForm)
public:
    static constexpr int kPageCount = 9;
    static constexpr int kClassSlots = 3;
    static constexpr uint16_t kBlueprintType = 2027;
    static constexpr uint16_t kModelType = 2002;
    static constexpr uint16_t kPortraitImageType = 3;
    static constexpr int32_t kCreaturePalette = 11;
    static constexpr uint32_t kRefusalCaption = 63838;
    static constexpr uint32_t kMissingModelText = 67117;
    static constexpr uint32_t kLevellingFailedText = 40558;

    enum Page : int {
        kStartPage, kRacialTypePage, kClassLevelPage, kAppearancePage, kFactionPage, kNamePage, kPalettePage,
        kReviewPage, kFinishPage
    };

    // The preview object of a blueprint (owned by the caller); `modelName` is the model the
    // appearance check found. The blueprint's own model building unless a test replaces it.
    using PreviewModelMaker = Gob* (*)(TKRCreatureTemplate& blueprint, const CExoString& modelName);
    static PreviewModelMaker MakePreviewModel;
    static Gob* BlueprintModel(TKRCreatureTemplate& blueprint, const CExoString& modelName);

    // `shareContext`: the GL context of the caller to share display lists with, or null. The
    // palette category is not used.
    TdlgCreatureWizard(plat::rtl::TComponent* owner, plat::gl::Context* shareContext, uint8_t paletteCategory);
    ~TdlgCreatureWizard() override;

    // --- callers ---
    void GetResRef(CResRef& resRef) const;
    // The blueprint, now the caller's; an empty one takes its place.
    std::unique_ptr<TKRCreatureTemplate> DetachTemplate();
    void SelectFaction(int32_t factionId);
    TKRCreatureTemplate* Blueprint() const { return blueprint_.get(); }
    TCreatureListFiles* Rules() const { return rules_.get(); }

    uint8_t PaletteCategory = 255;
    bool LaunchEditor = false;
    bool WriteFile = true;
    CExoString ChallengeRatingText;

    // --- page machinery ---
    void ShowPage(int page);
    // Puts the keyboard on the shown page.
    void FocusPage();
    void UpdateNextButton();
    void NextPage();
    void PreviousPage();
    int CurrentPage() const { return current_; }
    bool PageDone(int page) const { return pages_[page].Done; }
    bool CanGoNext(int page);

    // --- steps, callable without showing the wizard ---
    void ResetBlueprint();
    bool ApplyRacialType();
    bool ApplyClassLevels();
    bool ApplyAppearance();
    bool ApplyFaction();
    bool ApplyName();
    bool ApplyPaletteCategory();
    bool FinishWizard();
    // False when the file could not be written (the warning was shown).
    bool FinishBlueprint();
    void AddSelectedClass();
    void DeleteClassSlot(int slot);  // 1 to 3
    void RefreshClassList();
    void FillFactionList();
    bool CheckAppearanceModel();
    bool RebuildPreview();
    CExoString BuildSummary();
    void ShowPortraitImage(const CExoString& resRef);
    // The path Finish writes to; empty when the work folder or the name cannot make one.
    CExoString BlueprintPath() const;

    // What the last rebuild did, for those who check the preview.
    CExoString PreviewModelName;
    Vector PreviewEye;
    Quaternion PreviewOrientation;
    bool WeaponsFlag = false;
    Gob* PreviewModel() const { return previewModel_.get(); }
    TVeyraPanelEventHandlerForObject* PreviewController() const { return preview_.get(); }
    bool HasSavedBodyParts() const { return savedBodyParts_.has_value(); }
    const uint8_t* SavedColours() const { return savedColours_; }

    // --- handlers ---
    void FormShow(plat::rtl::TObject* sender);
    void FormPaint(plat::rtl::TObject* sender);
    void IdleRender(plat::rtl::TObject* sender, bool& done);
    void bNextClick(plat::rtl::TObject* sender);
    void bBackClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void lbRacialTypeClick(plat::rtl::TObject* sender);
    void lbRacialTypeDblClick(plat::rtl::TObject* sender);
    void lbClassesClick(plat::rtl::TObject* sender);
    void eClassLevelChange(plat::rtl::TObject* sender);
    void cbGenderChange(plat::rtl::TObject* sender);
    void cbAppearanceChange(plat::rtl::TObject* sender);
    void bPortraitSelectClick(plat::rtl::TObject* sender);
    void bRandomClick(plat::rtl::TObject* sender);
    void bRandomLastNameClick(plat::rtl::TObject* sender);
    void lbFactionsDblClick(plat::rtl::TObject* sender);
    void tvPaletteSelectorChange(plat::rtl::TObject* sender, plat::ui::TTreeNode* node);
    void tvPaletteSelectorDblClick(plat::rtl::TObject* sender);

    plat::ui::TPanel *pSteps, *pButtons;
    plat::ui::TPanel *pStart, *pRacialType, *pClassLevel, *pAppearancePortrait, *pFaction, *pName, *pPaletteSelect,
        *pReview, *pFinish, *pPortrait;
    plat::ui::TButton *bBack, *bNext, *bFinish, *bCancel, *bHelp;
    plat::ui::TLabel *lTitleStart, *lDescriptionStart1, *lDescriptionStart2, *lDescriptionStart3;
    plat::ui::TCheckBox* xbDoNotShowAgain;
    plat::ui::TLabel *lTitleRacialType, *lDescriptionRacialType1, *lDescriptionRacialType2;
    plat::ui::TListBox* lbRacialType;
    plat::ui::TLabel *lTitleClassLevel, *lDescriptionClassLevel1, *lDescriptionClassLevel2, *lDescriptionClassLevel3,
        *lClass, *lLevel;
    plat::ui::TListBox* lbClasses;
    plat::ui::TButton* bClassAdd;
    plat::ui::TEdit *eClass[kClassSlots], *eClassLevel[kClassSlots];
    plat::ui::TUpDown* udClassLevel[kClassSlots];
    plat::ui::TButton* bClassDelete[kClassSlots];
    plat::ui::TLabel *lTitleAppearance, *lDescriptionAppearance1, *lDescriptionAppearance2, *lGender, *lAppearance,
        *lPortrait;
    plat::ui::TComboBox *cbGender, *cbAppearance;
    plat::ui::TImage* imgPortrait;
    plat::ui::TButton* bPortraitSelect;
    plat::ui::TLabel *lTitleFaction, *lDescFaction1, *lDescFaction2;
    plat::ui::TListBox* lbFactions;
    plat::ui::TLabel *lTitleName, *lDescriptionName, *lCreatureName, *lLastName;
    plat::ui::TEdit *eCreatureName, *eLastName;
    plat::ui::TButton *bRandom, *bRandomLastName;
    plat::ui::TLabel *lPaletteSelect, *Label4;
    plat::ui::TTreeView* tvPaletteSelector;
    plat::ui::TLabel *lTitleReview, *lDescriptionReview;
    plat::ui::TMemo* mSummary;
    plat::ui::TLabel *lFinishDescription, *lDescriptionFinish1, *lDescriptionFinish2;
    plat::ui::TCheckBox* xbLaunchCreatureEditor;
    TVeyraPanel* vpAppearance;

private:
    using Check = bool (TdlgCreatureWizard::*)();
    struct PageRecord {
        plat::ui::TPanel* Panel = nullptr;  // owned by the form
        bool Done = false;
        Check OnNext = nullptr;
        Check CanNext = nullptr;
    };

    void BuildControls();
    void BindEvents();
    void FillPages();
    bool CanLeaveStart() { return true; }
    bool CanLeaveRacialType();
    bool CanLeaveClassLevel();
    bool CanLeaveAppearance();
    bool CanLeaveFaction();
    bool CanLeaveName();
    bool CanLeavePalette();
    bool CanLeaveReview() { return true; }
    int SelectedObject(plat::ui::TListBox* list) const;
    int SelectedObject(plat::ui::TComboBox* box) const;
    int SelectedRace() const;
    bool RacePlayable() const;
    ClassChoices Choices() const;
    void SelectAppearanceItem(int row);
    void SaveColours();
    CExoString GenderLabel(int gender) const;

    std::unique_ptr<TKRCreatureTemplate> blueprint_;
    std::unique_ptr<TCreatureListFiles> rules_;
    PageRecord pages_[kPageCount];
    int current_ = 0;
    ClassSlotControls slots_[kClassSlots];
    std::unique_ptr<TVeyraPanelEventHandlerForObject> preview_;
    std::unique_ptr<Gob> previewModel_;
    std::optional<std::array<uint8_t, 19>> savedBodyParts_;
    uint8_t savedHead_ = 0;
    uint8_t savedColours_[4] = {0, 0, 0, 0};
    bool treeClick_ = false;
    TKRPaletteLoader paletteLoader_;
    PaletteCategoryList paletteCategories_;
};
