// The Options dialog: seven pages of editor settings chosen through a tree.
// It fills every control from the settings object it is bound to and, on OK,
// stores every control back; it never touches the settings file and applies
// nothing itself: its opener acts on the changed settings.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "plat/ui/comctrls.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"
#include "services/localize.h"

class TKRTOptions;
class TfraScriptEditorColor;

class TdlgOptions : public plat::ui::TForm {
    PLAT_CLASS(TdlgOptions, plat::ui::TForm)
public:
    enum Page { pgGeneral, pgArea, pgScriptEditor, pgConvEditor, pgSpellCheck, pgSound, pgLanguage, kPageCount };

    explicit TdlgOptions(plat::rtl::TComponent* owner);
    ~TdlgOptions() override;

    // Binds the settings (not owned) and fills every control from them.
    void LoadFromOptions(TKRTOptions* options);
    // Selects the page's node; with lock, the tree and every other page are disabled.
    void ShowOnlyPage(int page, bool lock);
    // Deletes every node whose page is not listed; nothing for a null list.
    void KeepPages(const std::vector<int>* pages);
    // Deletes the first node of that page.
    void RemovePage(int page);
    // Stores every control into the bound settings; run by OK.
    void SaveToOptions();

    // ---- handlers ----
    void bOKClick(plat::rtl::TObject* sender);
    void FormShow(plat::rtl::TObject* sender);
    void tvOptionsChange(plat::rtl::TObject* sender, plat::ui::TTreeNode* node);
    void tvOptionsChanging(plat::rtl::TObject* sender, plat::ui::TTreeNode* node, bool& allow);
    void xbEnableSpellCheckClick(plat::rtl::TObject* sender);
    void xbAutoSpellCheckLocEditClick(plat::rtl::TObject* sender);
    void xbAutoSpellCheckConvEditClick(plat::rtl::TObject* sender);
    void xbAreaShowMarkersClick(plat::rtl::TObject* sender);
    void xbAutoBackupClick(plat::rtl::TObject* sender);
    void xbUseGameTexturePackClick(plat::rtl::TObject* sender);
    void rbLanguageClick(plat::rtl::TObject* sender);
    void pBackgroundColorClick(plat::rtl::TObject* sender);
    void pColorClick(plat::rtl::TObject* sender);
    void TextColorClick(plat::rtl::TObject* sender);
    void bScriptFontClick(plat::rtl::TObject* sender);
    void bScriptTemplateDirClick(plat::rtl::TObject* sender);
    void MarkerSizeEnter(plat::rtl::TObject* sender);
    void MarkerSizeExit(plat::rtl::TObject* sender);

    void EnableSpellCheckControls(bool master);
    void EnableTexturePackChoice(bool useGamePack);
    // The marker boxes, their up-downs and labels.
    void EnableMarkers(bool enabled);
    void UpdateLanguageControls();
    void FillLanguages();

    // ---- controls ----
    plat::ui::TTreeView* tvOptions;
    plat::ui::TPageControl* pcOptions;
    plat::ui::TTabSheet *tsGeneral, *tsArea, *tsScriptEditor, *tsConvEditor, *tsSpellCheck, *tsSound, *tsLanguage;
    plat::ui::TPanel* pButtons;
    plat::ui::TButton *bOK, *bCancel;
    // General.
    plat::ui::TCheckBox *xbShowWelcome, *xbVerifyOnSave, *xbWarnReservedNameSpace, *xbWarnCreatureSpells,
        *xbWarnInventory, *xbWarnColorDepth, *xbWarnCharacterSet, *xbUseEnvironmentMapping, *xbWarnResourceInHak,
        *xbWarnStandardResource, *xbCreateBackupModules, *xbMinimizeOnTest;
    plat::ui::TLabel* lUseEnvironmentMapping;
    // Area.
    plat::ui::TLabel *lBackgroundColor, *lMarkerHeight, *lMarkerWidth, *lTexturePack, *lUndo, *lMessage;
    plat::ui::TPanel* pBackgroundColor;
    plat::ui::TCheckBox *xbAreaShowSpawnpointMarkers, *xbAreaShowDoorOrientation, *xbUseGameTexturePack, *xbEnableTabs;
    plat::ui::TEdit *eAreaSpawnpointMarkerHeight, *eAreaSpawnpointMarkerWidth, *eUndo;
    plat::ui::TUpDown *udMarkerHeight, *udMarkerWidth, *udUndo;
    plat::ui::TComboBox* cbTexturePack;
    plat::ui::TGroupBox* gbUndo;
    // Script editor.
    plat::ui::TLabel *lScriptFont, *lScriptTemplateDir;
    plat::ui::TEdit *eScriptFontName, *eScriptFontSize, *eScriptTemplateDir;
    plat::ui::TButton *bScriptFont, *bScriptTemplateDir;
    plat::ui::TPanel* pScriptEditorColors;
    TfraScriptEditorColor* fraScriptEditorColor;
    plat::ui::TCheckBox *xbAutoCompile, *xbScriptGenerateDebugInfo;
    // Conversation editor.
    plat::ui::TLabel *lPlayerDefaultDelay, *lNPCDefaultDelay, *lPlrTextColor, *lNPCTextColor, *lConvBackColor,
        *lAutoBackup;
    plat::ui::TEdit *ePlrDefaultDelay, *eNPCDefaultDelay, *eAutoBackup;
    plat::ui::TUpDown *udPlrDefaultDelay, *udNPCDefaultDelay, *udAutoBackup;
    plat::ui::TCheckBox *chbTextPopup, *chbShowName, *xbAutoBackup;
    plat::ui::TPanel *pPlrTextColor, *pNPCTextColor, *pConvBackColor;
    plat::ui::TGroupBox *gbConvPasteLink, *gbConvDragLink;
    plat::ui::TRadioButton *rbSrcToDest, *rbDestToSrc, *rbSrcToDest2, *rbDestToSrc2;
    // Spell check.
    plat::ui::TCheckBox *xbEnableSpellCheck, *xbAutoSpellCheckLocEdit, *xbInteractiveCheckOnEnterLocEdit,
        *xbInteractiveCheckOnExitLocEdit, *xbCheckSpellingLocEdit, *xbCheckGrammarLocEdit, *xbAutoSpellCheckConvEdit,
        *xbInteractiveCheckOnEnterConvEdit, *xbInteractiveCheckOnExitConvEdit, *xbCheckSpellingConvEdit,
        *xbCheckGrammarConvEdit;
    plat::ui::TGroupBox *gbAutoSpellCheck, *gbConvSpellCheck;
    plat::ui::TLabel *lSpellCheckOptionsLocEdit, *lSpellingErrorColor, *lGrammaticalErrorColor,
        *lSpellingAndGrammaticalErrorsColor, *lSpellCheckConversationReferral, *lSpellCheckOptionsConvEdit,
        *lSpellCheckTempLex;
    plat::ui::TMemo* mLocEditSpellCheckOptions;
    plat::ui::TPanel *pTextColorSpellingError, *pTextColorGrammaticalError, *pTextColorSpellingAndGrammaticalError;
    plat::ui::TRadioButton *rbSpellCheckClearTempLex, *rbSpellCheckKeepTempLex;
    // Sound.
    plat::ui::TCheckBox *xbSoundsInArea, *xbAreaAmbientSound, *xbAreaMusic, *xbShowListener;
    plat::ui::TPanel* pBiasScale;  // holds the three scale labels
    plat::ui::TLabel *lAmbientMusicVolume, *l2D3DBias, *l2D, *l3D, *lBiasMin, *lBiasMid, *lBiasMax, *lSound3DProviders;
    plat::ui::TTrackBar *tbVolumeMusic, *tb2D3DBias, *tbVolumeAmbientSound;
    plat::ui::TListBox* lbSound3DProviders;
    // Language.
    plat::ui::TLabel* lLanguageEditing;
    plat::ui::TRadioButton *rbLanguageDefault, *rbLanguageUseSpecified;
    plat::ui::TStaticText* stLanguageDefault;
    plat::ui::TListBox* lbLanguages;
    plat::ui::TMemo* mLanguageHelp;

    plat::ui::TColorDialog* dlgColor;
    plat::ui::TFontDialog* dlgFont;

    TKRTOptions* BoundOptions() const { return options_; }
    plat::ui::TTabSheet* Sheet(int page) const;

private:
    // Creates a control named `name` on `parent`, captioned from the talk
    // table (its Tag picks its row) or, for -1, left alone by localisation.
    template <class T> T* Add(plat::ui::TWinControl* parent, const char* name, int32_t strRef = -1,
                              int32_t shortHint = -1, int32_t longHint = -1);
    plat::ui::TTabSheet* AddSheet(const char* name);
    // A number box with its up-down; the up-down's range is min to max.
    plat::ui::TEdit* AddNumberBox(plat::ui::TWinControl* parent, const char* name, const char* upDownName,
                                  plat::ui::TUpDown*& upDown, int min, int max);
    bool PickColor(plat::ui::TColor& color);
    void ApplyFontToPreview();
    // Box and track-bar values, shown and stored so that a stored value the
    // control cannot show passes through unless the designer changes it.
    void FillNumber(plat::ui::TEdit* box, plat::ui::TUpDown* upDown, int32_t value);
    int32_t StoredNumber(plat::ui::TEdit* box, int32_t original) const;
    // False, having said which and shown it, when a number box the designer changed holds a
    // number outside its range.
    bool NumbersInRange();
    std::string StoredFolder(plat::ui::TEdit* box, const std::string& original) const;
    void FillTrack(plat::ui::TTrackBar* bar, int32_t position);
    bool TrackUntouched(plat::ui::TTrackBar* bar) const;
    void FillColor(plat::ui::TPanel* panel, plat::ui::TColor color);
    plat::ui::TColor StoredColor(plat::ui::TPanel* panel, plat::ui::TColor original) const;
    void FillFlag(plat::ui::TCheckBox* box, bool checked);
    void StoreFlag(plat::ui::TCheckBox* box, int32_t& flag) const;

    TKRTOptions* options_ = nullptr;  // not owned
    // Set while LoadFromOptions runs: code that checks a box fires its click
    // handler, and filling applies the enabling rules itself.
    bool filling_ = false;
    std::vector<LocalizationEntry> table_;
    std::map<const plat::ui::TControl*, plat::ui::UString> filledText_;
    std::map<const plat::ui::TControl*, int> filledPosition_;
    std::map<const plat::ui::TControl*, plat::ui::TColor> filledColor_;
    std::map<const plat::ui::TControl*, int> filledState_;
};
