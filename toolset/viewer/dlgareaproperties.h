// The Area Properties dialog and its environment sub-dialog. The dialog edits a working copy of
// one area's values that its caller fills from the area, the instance file's audio block and
// its local variables; OK (or Apply, in the area viewer) validates the copy, and the caller
// writes it back with SaveToArea. The list fillers and the scheme reader work without a form.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "module/area.h"
#include "areaview/frmproperties.h"
#include "services/localize.h"
#include "plat/rtl/strings.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/listview.h"
#include "plat/ui/stdctrls.h"

class TDefaultFile;
class TKRScriptVariableTable;
class TKRTLocEdit;
struct TAreaPreset;
class TdlgAreaProperties;

// ---- Environment values and lighting schemes.

// The environment values of the working copy; colours are 0x00BBGGRR.
struct TAreaEnvironment {
    uint32_t MoonAmbientColor = 0, MoonDiffuseColor = 0;
    uint8_t MoonFogAmount = 0;
    uint32_t MoonFogColor = 0;
    uint8_t MoonShadows = 0;
    uint32_t SunAmbientColor = 0, SunDiffuseColor = 0;
    uint8_t SunFogAmount = 0;
    uint32_t SunFogColor = 0;
    uint8_t SunShadows = 0;
    uint8_t ShadowOpacity = 0;
    uint8_t IsNight = 0;
    float FogClipDist = 45.0f;
    uint8_t SkyBox = 0;
    uint8_t ChanceLightning = 0, ChanceRain = 0, ChanceSnow = 0;
    uint8_t WindPower = 0;
    uint8_t DayNightCycle = 0;
};

// One item of a list the dialogs fill: its text and the table row it stands for.
struct TListChoice {
    CExoString Text;
    int32_t Row = 0;
    bool operator==(const TListChoice&) const = default;
};

// Rows of "environment" with an integer STRREF, in row order, captioned with its text.
std::vector<TListChoice> ListLightingSchemes();
// The scheme row of "environment" over the environment values (the sky box, fog clip distance
// and shadow opacity included); a missing FOG_CLIP_DIST gives 45.0.
void ReadLightingScheme(int32_t row, TAreaEnvironment& environment);
// Rows of "skyboxes" with a text (STRING_REF's, else LABEL), in row order.
std::vector<TListChoice> ListSkyBoxes();
// Every row of "pvpsettings": the text of "strref", numbered by "value".
std::vector<TListChoice> ListPlayerVsPlayer();

// ---- Audio choices.

// The user's and the game's sound folders, each ending with a backslash.
struct TAreaSoundFolders {
    CExoString AmbientUser, AmbientGame, MusicUser, MusicGame;
};
TAreaSoundFolders GetAreaSoundFolders();

struct TAreaSoundLists {
    std::vector<TListChoice> Ambient;      // day and night ambient sounds
    std::vector<TListChoice> MusicBattle;  // resource names beginning "mus_bat_"
    std::vector<TListChoice> Music;        // day and night music
    std::vector<TListChoice> EnvironmentalAudio;
};
// The rows whose sound file is in one of the folders, in row order (the combos sort them).
void ListAmbientSounds(const TAreaSoundFolders& folders, TAreaSoundLists& lists);
void ListAmbientMusic(const TAreaSoundFolders& folders, TAreaSoundLists& lists);
// Every row of "soundeax", also those without a text.
void ListEnvironmentalAudio(TAreaSoundLists& lists);

// ---- The working copy.

struct TAreaPropertiesValues {
    CExoString TileSetResRef;  // shown only
    TAreaAudio* AudioBlock = nullptr;  // the caller's, kept for Apply; not owned
    CExoLocString Name;
    CExoString Comments;
    uint8_t Height = 0, Width = 0;  // shown only
    CResRef ResRef;
    CExoString Tag;
    int32_t ModSpotCheck = 0, ModListenCheck = 0;
    TAreaEnvironment Environment;
    bool SchemeChanged = false;
    uint8_t LightingScheme = 0;
    CResRef OnEnter, OnExit, OnHeartbeat, OnUserDefined;
    uint8_t PlayerVsPlayer = 0;
    uint8_t NoRest = 0;
    int32_t AmbientSndDay = 0, AmbientSndNight = 0;
    int32_t AmbientSndDayVol = 0, AmbientSndNitVol = 0;
    int32_t EnvAudio = 0;
    int32_t MusicBattle = 0, MusicDay = 0, MusicNight = 0;
    int32_t MusicDelay = 0;  // milliseconds
    uint32_t Interior = 0, Natural = 0, Subterranean = 0;
    uint16_t LoadScreenID = 0;
};

// ---- Presets over the working copy.

// The record from the dialog's working values (all of them, or only the scheme).
void FromDialog(TAreaPreset& preset, const TdlgAreaProperties& dialog);
void SchemeFromDialog(TAreaPreset& preset, const TdlgAreaProperties& dialog);
// Back into the working values; ToDialog ends with the scheme applied, so the environment
// values follow the preset's scheme.
void ToDialog(const TAreaPreset& preset, TdlgAreaProperties& dialog);
void SchemeToDialog(const TAreaPreset& preset, TdlgAreaProperties& dialog);
// Reads the named preset over the dialog's working values; true when it was found.
bool ApplyPreset(TDefaultFile& presets, TdlgAreaProperties& dialog, const CExoString& name, bool schemeOnly);

// ---- The environment sub-dialog.

class TdlgEnvironment : public plat::ui::TForm {
    PLAT_CLASS(TdlgEnvironment, plat::ui::TForm)
public:
    explicit TdlgEnvironment(plat::rtl::TComponent* owner);

    void EnableSunControls(bool enabled);
    void EnableMoonControls(bool enabled);
    void EnableWeatherControls(bool enabled);

    void actBrowseColorExecute(plat::rtl::TObject* sender);
    void OnWeatherChanceExit(plat::rtl::TObject* sender);
    void eShadowOpacityExit(plat::rtl::TObject* sender);
    void eFogClipDistanceExit(plat::rtl::TObject* sender);
    void eFogAmountExit(plat::rtl::TObject* sender);
    void OnEditUpDownEnter(plat::rtl::TObject* sender);
    void rbDayNightCycleClick(plat::rtl::TObject* sender);
    void rbAlwaysDayClick(plat::rtl::TObject* sender);
    void rbAlwaysNightClick(plat::rtl::TObject* sender);
    void bApplyClick(plat::rtl::TObject* sender);

    plat::ui::TLabel *stSunAmbientColor, *stSunDiffuseColor, *stSunFogColor, *stSunFogAmount, *stSunShadows;
    plat::ui::TLabel *stMoonAmbientColor, *stMoonDiffuseColor, *stMoonFogColor, *stMoonFogAmount, *stMoonShadows;
    plat::ui::TPanel *pSunAmbientColor, *pSunDiffuseColor, *pSunFogColor;
    plat::ui::TPanel *pMoonAmbientColor, *pMoonDiffuseColor, *pMoonFogColor;
    plat::ui::TEdit *eSunFogAmount, *eMoonFogAmount, *eShadowOpacity, *eFogClipDistance, *eRain, *eSnow, *eLightning;
    plat::ui::TUpDown *udSunFogAmount, *udMoonFogAmount, *udShadowOpacity, *udFogClipDistance, *udRain, *udSnow,
        *udLightning;
    plat::ui::TCheckBox *xbSunShadows, *xbMoonShadows;
    plat::ui::TLabel *stShadowOpacity, *stFogClipDistance, *stSkyBox, *stRain, *stSnow, *stLightning, *stWindPower,
        *lWindMin, *lWindMax;
    plat::ui::TComboBox* cbSkyBox;
    plat::ui::TTrackBar* tbWindPower;
    plat::ui::TGroupBox *gbSun, *gbMoon, *gbWeather, *gbDayNight;
    plat::ui::TRadioButton *rbDayNightCycle, *rbAlwaysDay, *rbAlwaysNight;
    plat::ui::TPanel *pButtons, *pWindScale;
    plat::ui::TButton *bApply, *bOK, *bCancel;

private:
    void Localize();
    void PlaceWindScale();  // the scale's labels under the wind bar's ends
    void SetupEditRanges();
    void FillSkyBoxes();
    template <class T>
    T* Add(plat::ui::TWinControl* parent, const char* name, int32_t caption = -1, int32_t shortHint = -1,
           int32_t longHint = -1);
    plat::ui::TEdit* AddNumber(plat::ui::TWinControl* parent, const char* edit, const char* upDown,
                               plat::ui::TUpDown*& upDownOut, int min, int max, int position);
    plat::ui::TPanel* AddColour(plat::ui::TWinControl* parent, const char* label, const char* panel,
                                plat::ui::TLabel*& labelOut, int32_t caption);
    std::vector<LocalizationEntry> table_;
};

// ---- The Area Properties dialog.

class TdlgAreaProperties : public TfrmProperties {
    PLAT_CLASS(TdlgAreaProperties, TfrmProperties)
public:
    static constexpr uint32_t kScriptType = 2009;
    static constexpr uint32_t kAreaType = 2012;
    static constexpr uint32_t kMissingIdentityStrRef = 66897, kMissingIdentityCaptionStrRef = 66900;
    static constexpr uint32_t kNoNameStrRef = 66901, kWarningCaptionStrRef = 58000;
    static constexpr uint32_t kNoTileSetStrRef = 66896, kNoTileSetCaptionStrRef = 66895;
    static constexpr uint32_t kBadResRefStrRef = 57994, kBadTagStrRef = 66899, kTakenResRefStrRef = 66898;

    explicit TdlgAreaProperties(plat::rtl::TComponent* owner);
    ~TdlgAreaProperties() override;

    void SetIdentityEditable(bool editable);
    void LoadFromArea(const TArea& area, TAreaAudio* block, const TKRScriptVariableTable* variables);
    bool Validate();
    void SaveToArea(TArea& area, TAreaAudio* block, TKRScriptVariableTable* variables);
    void SaveEnvironmentToArea(TArea& area) const;
    void UpdateControls();
    void UpdateFromControls();

    // ---- Environment.
    void FillLightingSchemes();
    void SelectLightingScheme();
    void ApplyLightingScheme(int32_t row);
    void PushEnvironment();
    void PullEnvironment();
    void ApplyEnvironment();

    // ---- Handlers.
    void m_bOKClick(plat::rtl::TObject* sender);
    void bApplyClick(plat::rtl::TObject* sender);
    void m_bLoadDefaultClick(plat::rtl::TObject* sender);
    void cbTileSetChange(plat::rtl::TObject* sender);
    void FormShow(plat::rtl::TObject* sender);
    void OnEditUpDownEnter(plat::rtl::TObject* sender);
    void OnLengthWidthExit(plat::rtl::TObject* sender);
    void OnCheckModifierExit(plat::rtl::TObject* sender);
    void OnMusicDelayExit(plat::rtl::TObject* sender);
    void cbOnScriptEnter(plat::rtl::TObject* sender);
    void actBrowseResourceExecute(plat::rtl::TObject* sender);
    void actEditScriptExecute(plat::rtl::TObject* sender);
    void bBrowseAreaTransitionBitmapClick(plat::rtl::TObject* sender);
    void bVariablesEditClick(plat::rtl::TObject* sender);
    void bCustomizeClick(plat::rtl::TObject* sender);
    void lvLightingSchemesMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button,
                                    plat::ui::TShiftState shift, int x, int y);
    void rbInteriorClick(plat::rtl::TObject* sender);
    // Replaces the items of the script combos that already hold some.
    void ScriptListChanged(plat::rtl::TStrings& names);

    // The working copy; callers read the ResRef after OK.
    TAreaPropertiesValues Values;
    // Where the taken-resref test looks ("WORKTEMP:" unless a test sets another alias folder).
    CExoString ResRefCheckFolder = "WORKTEMP:";
    TdlgEnvironment* Environment;  // owned as a component
    const TKRScriptVariableTable& Variables() const { return *VariableTable; }
    TKRScriptVariableTable& Variables() { return *VariableTable; }

    plat::ui::TPageControl* pcAreaProp;
    plat::ui::TTabSheet *tsAreaPropBasic, *tsVisual, *tsAudio, *tsAreaPropScript, *tsAreaPropAdv, *tsAreaComments;
    plat::ui::TPanel* pButtons;
    plat::ui::TButton *bApply, *m_bLoadDefault;
    // Basic.
    plat::ui::TLabel *lAreaName, *lTileset, *lDimensionsLength, *lDimensionsWidth;
    plat::ui::TEdit *eName, *eLength, *eWidth;
    plat::ui::TButton* bAreaName;
    plat::ui::TComboBox* cbTileSet;
    plat::ui::TUpDown *udLength, *udWidth;
    // Visual.
    plat::ui::TListView* lvLightingSchemes;
    plat::ui::TMemo* mmWarning;
    plat::ui::TButton* bCustomize;
    // Audio.
    plat::ui::TLabel *stAmbientSoundDay, *stAmbientSoundNight, *stAmbientSoundDayVolume, *stAmbientSoundNightVolume,
        *stEnvironmentalAudio, *stMusicBattle, *stMusicDay, *stMusicNight, *stMusicDelay;
    plat::ui::TComboBox *cbAmbientSoundDay, *cbAmbientSoundNight, *cbEnvironmentalAudio, *cbMusicBattle,
        *cbMusicDay, *cbMusicNight;
    plat::ui::TTrackBar *tbAmbientSoundDayVolume, *tbAmbientSoundNightVolume;
    plat::ui::TEdit* eMusicDelay;
    plat::ui::TUpDown* udMusicDelay;
    // Events.
    plat::ui::TLabel *stOnEnter, *stOnExit, *stOnHeartbeat, *stOnUserDefined;
    plat::ui::TComboBox *cbOnEnter, *cbOnExit, *cbOnHeartbeat, *cbOnUserDefined;
    plat::ui::TButton *bBrowseOnEnter, *bBrowseOnExit, *bBrowseOnHeartbeat, *bBrowseOnUserDefined;
    plat::ui::TButton *bEditOnEnter, *bEditOnExit, *bEditOnHeartbeat, *bEditOnUserDefined;
    // Advanced.
    plat::ui::TLabel *stModifierListenCheck, *stModifierSpotCheck, *stLoadingScreen, *stNoRest, *stPlayerVsPlayer,
        *stResRef, *stTag, *stTerrainTypeFlags, *stVariables;
    plat::ui::TEdit *eModifierListenCheck, *eModifierSpotCheck, *eLoadScreen, *eResRef, *eTag;
    plat::ui::TUpDown *udModifierListenCheck, *udModifierSpotCheck;
    plat::ui::TButton *bBrowseAreaTransitionBitmap, *bVariablesEdit;
    plat::ui::TCheckBox* xbNoRest;
    plat::ui::TComboBox* cbPlayerVsPlayer;
    plat::ui::TPanel *pInterior, *pNatural, *pSubterranean;
    plat::ui::TRadioButton *rbInterior, *rbNotInterior, *rbNatural, *rbNotNatural, *rbSubterranean,
        *rbNotSubterranean;
    // Comments.
    plat::ui::TMemo* mComments;

private:
    void SetupEditRanges();
    void FillSoundLists();
    void FillEnvAudioList();
    void FillPlayerVsPlayerList();
    void BuildBasicPage();
    void BuildVisualPage();
    void BuildAudioPage();
    void BuildScriptPage();
    void BuildAdvancedPage();
    template <class T>
    T* Add(plat::ui::TWinControl* parent, const char* name, int32_t caption = -1, int32_t shortHint = -1,
           int32_t longHint = -1);
    plat::ui::TEdit* AddNumber(plat::ui::TWinControl* parent, const char* edit, const char* upDown,
                               plat::ui::TUpDown*& upDownOut, int min, int max, int position);
    plat::ui::TRadioButton* AddRadioPair(plat::ui::TPanel*& panel, const char* panelName, const char* yesName,
                                         int32_t yesCaption, const char* noName, int32_t noCaption,
                                         plat::ui::TRadioButton*& noOut);
    // The script combo of the row whose browse or edit button has the focus; null when none.
    plat::ui::TComboBox* FocusedScriptRow() const;
    // True when another area's file of that resref is in the resref-check folder.
    bool ResRefTaken(const CExoString& resRef) const;
    void ShowRefusal(uint32_t text, uint32_t caption, bool formatted = false);

    std::vector<LocalizationEntry> table_;
    std::unique_ptr<TKRTLocEdit> NameBinding;
    plat::rtl::TStringList TileSetResRefs;  // parallel to the items of cbTileSet
    std::unique_ptr<TKRScriptVariableTable> VariableTable;
    CResRef OriginalResRef;  // the area's own resref when the dialog was filled
};
