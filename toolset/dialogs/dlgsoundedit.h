// "Sound Properties": the dialog of a sound blueprint or of a placed sound. It edits the
// wave list with preview playback, the play style, order and interval, volume and pitch
// variation, where in the area the sound plays and how far it carries, the hours it plays
// at, the palette category, variables and comment. OK writes a placed sound back and
// rebuilds its marker and editor playback, or saves a blueprint as a UTS file into the
// module's work folder.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/localize.h"

class TdlgPaletteChooser;
class TGITFile;
class TKRScriptVariableTable;
class TKRSound;
class TKRSoundInstance;
class TKRSoundTemplate;
class TKRTLocEdit;
class TSoundPlayback;

class TdlgSoundEdit : public plat::ui::TForm {
    PLAT_CLASS(TdlgSoundEdit, plat::ui::TForm)
public:
    static constexpr uint16_t kSoundType = 2035;
    static constexpr uint16_t kWaveType = 4;
    static constexpr int32_t kSoundPalette = 14;

    // A placed sound selects instance mode; otherwise the resref names the blueprint, empty
    // for a new one.
    TdlgSoundEdit(plat::rtl::TComponent* owner, bool copyMode, TKRSoundInstance* instance, const CResRef& resRef);
    ~TdlgSoundEdit() override;

    void LoadFromObject(const TKRSound& sound);
    void SaveToObject(TKRSound& sound);
    void SetPaletteCategory(uint8_t category);
    void SetInstance(TGITFile* areaInstanceFile) { AreaInstanceFile = areaInstanceFile; }
    bool IsModified() const { return InstancesUpdated; }
    bool Validate();
    bool SaveBlueprint(TKRSoundTemplate& blueprint, bool& cancelled);
    void UpdateInstancesInArea();
    const TKRTLocEdit& LocName() const { return *LocNameEdit; }
    TKRSoundTemplate* Blueprint() const { return EditedBlueprint.get(); }

    // Enabling rules.
    void ApplyIntervalRule(bool on);
    void ApplyCountRule();
    void ApplySelectionRule();
    void ApplyPositionRule();
    void ApplyTypeRule();
    void ApplyHourRule(bool specific);

    // Handlers.
    void FormShow(plat::rtl::TObject* sender);
    void bOKClick(plat::rtl::TObject* sender);
    void bAddClick(plat::rtl::TObject* sender);
    void bRemoveSoundClick(plat::rtl::TObject* sender);
    void bMoveUpClick(plat::rtl::TObject* sender);
    void bMoveDownClick(plat::rtl::TObject* sender);
    void bPlayClick(plat::rtl::TObject* sender);
    void bStopClick(plat::rtl::TObject* sender);
    void lbSoundsKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void bPaletteCategoryClick(plat::rtl::TObject* sender);
    void bVariablesClick(plat::rtl::TObject* sender);
    void eDistanceMaxExit(plat::rtl::TObject* sender);
    void udDistanceMaxClick(plat::rtl::TObject* sender, plat::ui::TUDBtnType button);
    void eElevationExit(plat::rtl::TObject* sender);
    void eRangedExit(plat::rtl::TObject* sender);
    void tbPitchVariationChange(plat::rtl::TObject* sender);
    void eTemplateResRefChange(plat::rtl::TObject* sender);

    plat::ui::TPageControl* pcSound;
    plat::ui::TTabSheet *tsBasic, *tsPositioning, *tsAdvanced;
    plat::ui::TLabel *lLocName, *lTag, *lPaletteCategory, *lGain, *lComments, *lSoundList;
    plat::ui::TEdit *eLocName, *eTag, *ePaletteCategory;
    plat::ui::TButton *bLocName, *bPaletteCategory;
    plat::ui::TListBox* lbSounds;
    plat::ui::TButton *bPlay, *bStop, *bAdd, *bRemoveSound, *bMoveUp, *bMoveDown;
    plat::ui::TTrackBar* tbVolume;
    plat::ui::TMemo* mComments;

    plat::ui::TRadioButton *rbOmnipresent, *rbPositional, *rbPositionalRandom;
    plat::ui::TGroupBox *gbRadii, *gbRandomRange, *gbHeight;
    plat::ui::TLabel *lDistanceMax, *lDistanceMin, *lRandomRangeX, *lRandomRangeY, *lElevation;
    plat::ui::TEdit *eDistanceMax, *eDistanceMin, *eRandomRangeX, *eRandomRangeY, *eElevation;
    plat::ui::TUpDown *udDistanceMax, *udRandomRangeX, *udRandomRangeY;

    plat::ui::TLabel* lTemplateResRef;
    plat::ui::TEdit* eTemplateResRef;
    plat::ui::TCheckBox* xbActive;
    plat::ui::TGroupBox *gbPlayStyle, *gbPlayOrder, *gbInterval, *gbTimes;
    plat::ui::TRadioButton *rbLooping, *rbContinuous, *rbOnce, *rbSequential, *rbRandom;
    plat::ui::TLabel *lInterval, *lIntervalVariation, *lVolumeVariation, *lPitchVariation, *lAM, *lPM;
    plat::ui::TEdit *eInterval, *eIntervalVariation, *ePitchVariation;
    plat::ui::TUpDown *udInterval, *udIntervalVariation;
    plat::ui::TTrackBar *tbVolumeVariation, *tbPitchVariation;
    // The labels under each bar's left end, middle and right end.
    struct TScale {
        plat::ui::TTrackBar* Bar = nullptr;
        plat::ui::TPanel* Row = nullptr;
        std::array<plat::ui::TLabel*, 3> Labels{};
    };
    TScale VolumeScale, VolumeVariationScale, PitchVariationScale;
    plat::ui::TRadioButton *rbTimeAlways, *rbTimeDay, *rbTimeNight, *rbTimeSpecific;
    // Box i stands for bit i of the hours mask: 12 AM, 1 AM .. 11 AM, 12 PM .. 11 PM.
    std::array<plat::ui::TCheckBox*, 24> HourBoxes{};
    plat::ui::TButton *bUpdateInstancesInArea, *bVariables, *bOK, *bCancel;

    bool CopyMode = false;
    TKRSoundInstance* EditedInstance = nullptr;  // not owned
    std::unique_ptr<TKRSoundTemplate> EditedBlueprint;
    CResRef ResultResRef;
    uint8_t PaletteCategory = 255;
    TdlgPaletteChooser* PaletteChooser = nullptr;  // owned through the component tree
    std::unique_ptr<TKRScriptVariableTable> VariableTable;
    std::unique_ptr<TKRTLocEdit> LocNameEdit;
    CExoString WorkDirectory;
    TGITFile* AreaInstanceFile = nullptr;  // not owned
    bool InstancesUpdated = false;
    float OuterRadius = 8.0f, InnerRadius = 0.8f, Elevation = 0.0f, PitchVariation = 0.0f;
    std::unique_ptr<TSoundPlayback> PreviewSource;  // made on the first Play
    // The play values of the last LoadFromObject, for the interval rule after Add and Remove.
    bool LoadedContinuous = true, LoadedRandom = true;

protected:
    // The sound browser; true on OK with the chosen names in `names`.
    virtual bool BrowseSounds(plat::rtl::TStrings& names, bool multiSelect, bool monoCheck, int filterIndex);
    // The mono check of positioned sounds; false when the designer cancels.
    virtual bool CheckSounds(plat::rtl::TStrings& names);
    virtual int ShowChooser();
    virtual int ShowVariables();

private:
    void SetUpControls();
    TScale AddScale(plat::ui::TWinControl* page, plat::ui::TTrackBar* bar, const char* name);
    static void PlaceScale(const TScale& scale);
    void FormResize(plat::rtl::TObject* sender);
    void Localize();
    void UpdateInnerRadius();
    void CheckRadio(plat::ui::TRadioButton* button);
    void IntervalRuleAfterListChange();
    int SoundCount() const;
    bool loading_ = false;
    std::vector<LocalizationEntry> locTable_;
};
