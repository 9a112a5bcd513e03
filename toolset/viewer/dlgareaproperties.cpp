// The Area Properties dialog: its pages, the working copy's fill, validation and commit, the
// event scripts, the presets and the loading screen. The environment and the audio lists are
// in dlgareaenvironment.cpp and dlgareaaudio.cpp.
#include "viewer/dlgareaproperties.h"

#include <algorithm>

#include "build/reseditor.h"
#include "dialogs/dlgvartable.h"
#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "module/defaultfile.h"
#include "module/scriptvariables.h"
#include "module/tileset.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "script/editor/editscript.h"
#include "services/helpwindow.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "services/numberentry.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "loadscreen/dlgloadscreen.h"
#include "viewer/dlgarea_internal.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Text() can be null, so a null string is turned into an empty one before the conversion.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
CExoString Narrow(const UString& text) { return CExoString(plat::rtl::ToAnsi(text).c_str()); }

// The number itself is stored in the item's object slot, so nothing is allocated and nothing has
// to be freed. FromData reverses it: -1 is sign-extended to pointer width and cut back to -1.
void* AsData(int32_t number) { return reinterpret_cast<void*>(static_cast<intptr_t>(number)); }
int32_t FromData(void* data) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(data)); }

// The number of the combo's selected item; `value` unchanged without a selection.
template <class T>
void ReadChoice(const TComboBox* combo, T& value) {
    // Without a selection the index is -1 and `value` stays as it was. A row that the list does
    // not offer therefore survives a round trip: SelectChoice selects nothing for it, and this
    // read leaves the stored number alone. Items() is not const, hence the casts.
    const int index = combo->ItemIndex();
    if (index < 0 || index >= const_cast<TComboBox*>(combo)->Items().Count()) return;
    value = static_cast<T>(FromData(const_cast<TComboBox*>(combo)->Items().GetObject(index)));
}

// Selects the item numbered `value`; none when no item is.
void SelectChoice(TComboBox* combo, int32_t value) {
    // The lookup goes by the stored number and not by text or position, so it works in sorted
    // combos too. An unknown number gives -1, which clears the selection.
    combo->SetItemIndex(combo->Items().IndexOfObject(AsData(value)));
}

void FillChoices(TComboBox* combo, const std::vector<TListChoice>& choices) {
    // The row number travels with its text as the item's object, so sorting the combo cannot
    // separate the two. Existing items are kept: a caller that fills a combo again must clear it
    // first.
    for (const TListChoice& choice : choices) combo->Items().AddObject(Wide(choice.Text), AsData(choice.Row));
}

CExoString ResRefText(const CResRef& resRef) { return ResRefToString(resRef); }

}  // namespace

// ---- Construction.

template <class T>
T* TdlgAreaProperties::Add(TWinControl* parent, const char* name, int32_t caption, int32_t shortHint,
                           int32_t longHint) {
    // Passes the dialog's own table_ along, so controls made here share one numbering with the
    // form, OK and Cancel, which the constructor enters by hand.
    return areadialog::AddLocalized<T>(this, table_, parent, name, caption, shortHint, longHint);
}

TEdit* TdlgAreaProperties::AddNumber(TWinControl* parent, const char* edit, const char* upDown, TUpDown*& upDownOut,
                                     int min, int max, int position) {
    // The up-down comes back through upDownOut. The rest of the dialog reads and sets the number
    // through that up-down's position, not through the edit's text.
    return areadialog::AddNumberBox(this, table_, parent, edit, upDown, upDownOut, min, max, position);
}

TRadioButton* TdlgAreaProperties::AddRadioPair(TPanel*& panel, const char* panelName, const char* yesName,
                                               int32_t yesCaption, const char* noName, int32_t noCaption,
                                               TRadioButton*& noOut) {
    // Each pair in a panel of its own, so that the three pairs do not exclude each other.
    panel = Add<TPanel>(tsAreaPropAdv, panelName);
    panel->SetBevelOuter(bvNone);
    // The "yes" button is the return value and the "no" button goes out through noOut. Reading
    // needs only the first, but filling needs both, since one of the two is always checked
    // explicitly.
    TRadioButton* yes = Add<TRadioButton>(panel, yesName, yesCaption);
    yes->SetWidth(140);
    noOut = Add<TRadioButton>(panel, noName, noCaption);
    noOut->SetFlowJoin(true);
    return yes;
}

TdlgAreaProperties::TdlgAreaProperties(plat::rtl::TComponent* owner)
    : TfrmProperties(owner), NameBinding(std::make_unique<TKRTLocEdit>()) {
    // Row 0 is a filler, so no control here gets tag 0. Each tag is the table size taken before
    // its row is pushed, which makes it that row's index: the form gets tag 1 and the row pushed
    // next is row 1.
    table_.push_back({0, 0, 0});
    SetName("dlgAreaProperties");
    SetTag(static_cast<int>(table_.size()));
    table_.push_back({7299, -1, -1});
    SetClientWidth(600);
    SetClientHeight(470);
    SetShowHint(true);
    // OK and Cancel already exist when this body starts, so they get their tags and rows by hand,
    // 2 and 3. The tag must be set before its push_back, or it would point one row too far.
    m_bOK->SetTag(static_cast<int>(table_.size()));
    table_.push_back({5197, 7205, 7206});
    m_bCancel->SetTag(static_cast<int>(table_.size()));
    table_.push_back({67, 7207, 7208});
    // OK validates first, so it closes the dialog itself.
    m_bOK->SetModalResult(mrNone);
    // Enter presses the default button and so runs the validation; Escape presses Cancel.
    m_bOK->SetDefault(true);
    m_bCancel->SetCancel(true);

    pButtons = Add<TPanel>(this, "pButtons");
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(41);
    pButtons->SetBevelOuter(bvNone);
    m_bLoadDefault = Add<TButton>(pButtons, "m_bLoadDefault", 7330);
    m_bLoadDefault->SetBounds(8, 8, 100, 25);
    bApply = Add<TButton>(pButtons, "bApply", 7088);
    bApply->SetBounds(344, 8, 75, 25);
    // Moves the existing buttons onto the bottom panel. Bounds are relative to the parent, so the
    // new parent is set before the bounds.
    m_bOK->SetParent(pButtons);
    m_bOK->SetBounds(428, 8, 75, 25);
    m_bCancel->SetParent(pButtons);
    m_bCancel->SetBounds(512, 8, 75, 25);

    // The page control takes what the bottom panel leaves free. It must exist before the Build
    // methods run, because each of them attaches its sheet to it, and the order of those calls is
    // the order of the tabs.
    pcAreaProp = Add<TPageControl>(this, "pcAreaProp");
    pcAreaProp->SetAlign(alClient);
    BuildBasicPage();
    BuildVisualPage();
    BuildAudioPage();
    BuildScriptPage();
    BuildAdvancedPage();
    tsAreaComments = Add<TTabSheet>(nullptr, "tsAreaComments", 7094);
    tsAreaComments->SetPageControl(pcAreaProp);
    mComments = Add<TMemo>(tsAreaComments, "mComments");
    mComments->SetMaxLength(1024);
    mComments->SetAlign(alClient);

    m_bOK->OnClick = [this](TObject* sender) { m_bOKClick(sender); };
    bApply->OnClick = [this](TObject* sender) { bApplyClick(sender); };
    m_bLoadDefault->OnClick = [this](TObject* sender) { m_bLoadDefaultClick(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };

    // The order of the steps below is the one the fill relies on.
    LocalizeControls(this, table_.data());
    // Follows the Build methods and the localization. The fills below write into combos that those
    // methods created, so none of them can move above the page building.
    Environment = new TdlgEnvironment(this);
    SetupEditRanges();
    FillSoundLists();
    FillEnvAudioList();
    FillPlayerVsPlayerList();
    FillLightingSchemes();
    ListResRefsToCallback([this](plat::rtl::TStrings& names) { ScriptListChanged(names); },
                          static_cast<uint16_t>(kScriptType), CExoString());
    pcAreaProp->SetActivePage(tsAreaPropBasic);
    SetActiveControl(eName);
    // From here on the name is exchanged through the binding: UpdateControls hands it the
    // localized string and UpdateFromControls takes the string back, while eName shows only the
    // text of one language.
    NameBinding->BindEdit(eName);
    NameBinding->SetLanguageButton(bAreaName);
    TileSetResRefs.Clear();
    // SaveToArea relights the tiles when this flag is set, so a dialog that never changes the
    // scheme must start with it cleared.
    Values.SchemeChanged = false;
    // Apply commits through an area viewer; the main window's closed areas have none.
    bApply->SetVisible(dynamic_cast<TfrmViewerArea*>(owner) != nullptr);
    // Must be in place before LoadFromArea, SaveToArea or the variables button is used, as they
    // use the table without a null check.
    VariableTable = std::make_unique<TKRScriptVariableTable>();
}

// Defined here, where the types held by the smart pointers are complete, which deleting them
// requires.
TdlgAreaProperties::~TdlgAreaProperties() = default;

void TdlgAreaProperties::BuildBasicPage() {
    // The sheet is made without a parent, because SetPageControl is what places it in the dialog.
    // The other pages do the same.
    tsAreaPropBasic = Add<TTabSheet>(nullptr, "tsAreaPropBasic", 7119);
    tsAreaPropBasic->SetPageControl(pcAreaProp);
    lAreaName = Add<TLabel>(tsAreaPropBasic, "lAreaName", 154);
    eName = Add<TEdit>(tsAreaPropBasic, "eName", -1, 7122, 7122);
    eName->SetMaxLength(1024);
    bAreaName = Add<TButton>(tsAreaPropBasic, "bAreaName", 7304, 7118, 7117);
    bAreaName->SetWidth(24);
    lTileset = Add<TLabel>(tsAreaPropBasic, "lTileset", 7305);
    cbTileSet = Add<TComboBox>(tsAreaPropBasic, "cbTileSet", -1, 7306, 7306);
    cbTileSet->SetStyle(csDropDownList);
    cbTileSet->SetSorted(true);
    // Picking a tile set also loads its preset, so this event changes values on the other pages as
    // well.
    cbTileSet->OnChange = [this](TObject* sender) { cbTileSetChange(sender); };
    lDimensionsLength = Add<TLabel>(tsAreaPropBasic, "lDimensionsLength", 7309);
    // The numbers are minimum, maximum and starting position. The same limits are repeated in
    // SetupEditRanges and in OnLengthWidthExit and must be changed together.
    eLength = AddNumber(tsAreaPropBasic, "eLength", "udLength", udLength, 2, 32, 2);
    eLength->OnExit = [this](TObject* sender) { OnLengthWidthExit(sender); };
    lDimensionsWidth = Add<TLabel>(tsAreaPropBasic, "lDimensionsWidth", 7239);
    eWidth = AddNumber(tsAreaPropBasic, "eWidth", "udWidth", udWidth, 2, 32, 2);
    eWidth->OnExit = [this](TObject* sender) { OnLengthWidthExit(sender); };
}

void TdlgAreaProperties::BuildVisualPage() {
    tsVisual = Add<TTabSheet>(nullptr, "tsVisual", 7303);
    tsVisual->SetPageControl(pcAreaProp);
    lvLightingSchemes = Add<TListView>(tsVisual, "lvLightingSchemes");
    lvLightingSchemes->SetViewStyle(vsList);
    lvLightingSchemes->SetListColumnWidth(180);
    lvLightingSchemes->SetReadOnly(true);
    // The list is read-only, which only stops its captions from being edited. The click still
    // reaches the handler that deals with the scheme.
    lvLightingSchemes->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        lvLightingSchemesMouseDown(sender, button, shift, x, y);
    };
    mmWarning = Add<TMemo>(tsVisual, "mmWarning");
    mmWarning->SetReadOnly(true);
    mmWarning->SetHeight(48);
    mmWarning->SetText(Wide(GetTlkString(53002)));
    bCustomize = Add<TButton>(tsVisual, "bCustomize", 53000, 53001, 53001);
    bCustomize->SetWidth(180);
    bCustomize->OnClick = [this](TObject* sender) { bCustomizeClick(sender); };
}

void TdlgAreaProperties::BuildAudioPage() {
    tsAudio = Add<TTabSheet>(nullptr, "tsAudio", 52988);
    tsAudio->SetPageControl(pcAreaProp);
    // Builds one label with its drop-down list. The label goes out through a reference and the
    // combo is returned. Sorting by text is harmless because the row number is stored with each
    // item.
    const auto combo = [this](const char* label, TLabel*& labelOut, int32_t caption, const char* name) {
        labelOut = Add<TLabel>(tsAudio, label, caption);
        TComboBox* box = Add<TComboBox>(tsAudio, name);
        box->SetStyle(csDropDownList);
        box->SetSorted(true);
        return box;
    };
    const auto volume = [this](const char* label, TLabel*& labelOut, int32_t caption, const char* name) {
        labelOut = Add<TLabel>(tsAudio, label, caption);
        TTrackBar* bar = Add<TTrackBar>(tsAudio, name);
        // Volumes run from 0 to 127, so the cast to one byte in SaveToArea loses nothing.
        bar->SetMax(127);
        bar->SetFrequency(16);
        return bar;
    };
    cbAmbientSoundDay = combo("stAmbientSoundDay", stAmbientSoundDay, 7412, "cbAmbientSoundDay");
    tbAmbientSoundDayVolume =
        volume("stAmbientSoundDayVolume", stAmbientSoundDayVolume, 63754, "tbAmbientSoundDayVolume");
    cbAmbientSoundNight = combo("stAmbientSoundNight", stAmbientSoundNight, 7413, "cbAmbientSoundNight");
    tbAmbientSoundNightVolume =
        volume("stAmbientSoundNightVolume", stAmbientSoundNightVolume, 63755, "tbAmbientSoundNightVolume");
    cbEnvironmentalAudio = combo("stEnvironmentalAudio", stEnvironmentalAudio, 63444, "cbEnvironmentalAudio");
    cbMusicBattle = combo("stMusicBattle", stMusicBattle, 7416, "cbMusicBattle");
    cbMusicDay = combo("stMusicDay", stMusicDay, 7417, "cbMusicDay");
    cbMusicNight = combo("stMusicNight", stMusicNight, 7418, "cbMusicNight");
    stMusicDelay = Add<TLabel>(tsAudio, "stMusicDelay", 7419);
    // The box counts in thousands of the stored unit: its starting position 30 stands for a
    // MusicDelay of 30000. UpdateControls divides and UpdateFromControls multiplies.
    eMusicDelay = AddNumber(tsAudio, "eMusicDelay", "udMusicDelay", udMusicDelay, 0, 3000, 30);
    eMusicDelay->SetMaxLength(3);
    eMusicDelay->OnExit = [this](TObject* sender) { OnMusicDelayExit(sender); };
}

void TdlgAreaProperties::BuildScriptPage() {
    tsAreaPropScript = Add<TTabSheet>(nullptr, "tsAreaPropScript", 7209);
    tsAreaPropScript->SetPageControl(pcAreaProp);
    // One row describes one event. The pointers to the dialog's members let the loop below create
    // the controls and store them in their named members, which the fill and FocusedScriptRow use.
    struct Row {
        const char *label, *combo, *browse, *edit;
        int32_t caption;
        TLabel** labelOut;
        TComboBox** comboOut;
        TButton **browseOut, **editOut;
    };
    const Row rows[] = {
        {"stOnEnter", "cbOnEnter", "bBrowseOnEnter", "bEditOnEnter", 7229, &stOnEnter, &cbOnEnter, &bBrowseOnEnter,
         &bEditOnEnter},
        {"stOnExit", "cbOnExit", "bBrowseOnExit", "bEditOnExit", 7231, &stOnExit, &cbOnExit, &bBrowseOnExit,
         &bEditOnExit},
        {"stOnHeartbeat", "cbOnHeartbeat", "bBrowseOnHeartbeat", "bEditOnHeartbeat", 7232, &stOnHeartbeat,
         &cbOnHeartbeat, &bBrowseOnHeartbeat, &bEditOnHeartbeat},
        {"stOnUserDefined", "cbOnUserDefined", "bBrowseOnUserDefined", "bEditOnUserDefined", 7233, &stOnUserDefined,
         &cbOnUserDefined, &bBrowseOnUserDefined, &bEditOnUserDefined},
    };
    for (const Row& row : rows) {
        *row.labelOut = Add<TLabel>(tsAreaPropScript, row.label, row.caption);
        TComboBox* combo = Add<TComboBox>(tsAreaPropScript, row.combo, -1, 7276, 7277);
        combo->SetMaxLength(16);
        // The names are loaded when the combo gets the focus, so opening the dialog does not have
        // to fill four long lists.
        combo->OnEnter = [this](TObject* sender) { cbOnScriptEnter(sender); };
        combo->OnChange = [](TObject* sender) { FilterComboResRefText(sender); };
        *row.comboOut = combo;
        TButton* browse = Add<TButton>(tsAreaPropScript, row.browse, 7304, 7276, 7278);
        browse->SetWidth(24);
        browse->SetFlowJoin(true);
        // The four browse buttons share one handler, as do the four edit buttons. The handler
        // works out the event from the button that has the focus.
        browse->OnClick = [this](TObject* sender) { actBrowseResourceExecute(sender); };
        *row.browseOut = browse;
        TButton* edit = Add<TButton>(tsAreaPropScript, row.edit, 7183, 7279, 7280);
        edit->SetWidth(40);
        edit->SetFlowJoin(true);
        edit->OnClick = [this](TObject* sender) { actEditScriptExecute(sender); };
        *row.editOut = edit;
    }
}

void TdlgAreaProperties::BuildAdvancedPage() {
    tsAreaPropAdv = Add<TTabSheet>(nullptr, "tsAreaPropAdv", 7120);
    tsAreaPropAdv->SetPageControl(pcAreaProp);
    TTabSheet* page = tsAreaPropAdv;
    stResRef = Add<TLabel>(page, "stResRef", 7261);
    eResRef = Add<TEdit>(page, "eResRef", -1, 7262, 7262);
    eResRef->SetCharCase(ecLowerCase);
    eResRef->SetMaxLength(16);
    // Filters while typing, but this does not replace the check in Validate, which still compares
    // the finished text with the resref rules.
    eResRef->OnChange = [](TObject* sender) { FilterEditResRefText(sender); };
    stTag = Add<TLabel>(page, "stTag", 7123);
    eTag = Add<TEdit>(page, "eTag", -1, 7124, 7134);
    eTag->SetMaxLength(kMaxTagLength);
    eTag->OnChange = [](TObject* sender) { FilterEditTagText(sender); };
    stModifierListenCheck = Add<TLabel>(page, "stModifierListenCheck", 7414);
    eModifierListenCheck =
        AddNumber(page, "eModifierListenCheck", "udModifierListenCheck", udModifierListenCheck, -100, 100, 0);
    eModifierListenCheck->OnExit = [this](TObject* sender) { OnCheckModifierExit(sender); };
    stModifierSpotCheck = Add<TLabel>(page, "stModifierSpotCheck", 7415);
    eModifierSpotCheck =
        AddNumber(page, "eModifierSpotCheck", "udModifierSpotCheck", udModifierSpotCheck, -100, 100, 0);
    eModifierSpotCheck->OnExit = [this](TObject* sender) { OnCheckModifierExit(sender); };
    stLoadingScreen = Add<TLabel>(page, "stLoadingScreen", 7166);
    eLoadScreen = Add<TEdit>(page, "eLoadScreen");
    // Read-only because the text is only the name of Values.LoadScreenID. The number changes
    // through the picker, and UpdateFromControls does not read this box.
    eLoadScreen->SetReadOnly(true);
    bBrowseAreaTransitionBitmap = Add<TButton>(page, "bBrowseAreaTransitionBitmap", 7304);
    bBrowseAreaTransitionBitmap->SetWidth(24);
    bBrowseAreaTransitionBitmap->OnClick = [this](TObject* sender) { bBrowseAreaTransitionBitmapClick(sender); };
    stPlayerVsPlayer = Add<TLabel>(page, "stPlayerVsPlayer", 7420);
    cbPlayerVsPlayer = Add<TComboBox>(page, "cbPlayerVsPlayer", -1, 8025, 8025);
    // Left unsorted, unlike the audio combos, so the choices stay in the order in which
    // ListPlayerVsPlayer returns them.
    cbPlayerVsPlayer->SetStyle(csDropDownList);
    stNoRest = Add<TLabel>(page, "stNoRest", 7421);
    xbNoRest = Add<TCheckBox>(page, "xbNoRest");
    stTerrainTypeFlags = Add<TLabel>(page, "stTerrainTypeFlags", 8148);
    rbInterior = AddRadioPair(pInterior, "pInterior", "rbInterior", 8149, "rbNotInterior", 53246, rbNotInterior);
    // Both buttons of this pair report a click to the same handler. The natural and subterranean
    // pairs have none and are simply read by UpdateFromControls.
    rbInterior->OnClick = [this](TObject* sender) { rbInteriorClick(sender); };
    rbNotInterior->OnClick = [this](TObject* sender) { rbInteriorClick(sender); };
    rbNatural = AddRadioPair(pNatural, "pNatural", "rbNatural", 8150, "rbNotNatural", 53247, rbNotNatural);
    rbSubterranean = AddRadioPair(pSubterranean, "pSubterranean", "rbSubterranean", 8151, "rbNotSubterranean",
                                  53248, rbNotSubterranean);
    stVariables = Add<TLabel>(page, "stVariables", 7922);
    bVariablesEdit = Add<TButton>(page, "bVariablesEdit", 7304, 83315, 83314);
    bVariablesEdit->SetWidth(24);
    bVariablesEdit->OnClick = [this](TObject* sender) { bVariablesEditClick(sender); };
}

void TdlgAreaProperties::SetupEditRanges() {
    // These three edits get the integer filter as they are typed in. Their range is checked later,
    // on leaving the field, because a half-typed number may well lie outside it.
    for (TEdit* edit : {eModifierListenCheck, eModifierSpotCheck, eMusicDelay}) {
        edit->OnChange = [](TObject* sender) { FilterEditIntegerText(sender); };
        edit->OnKeyDown = [](TObject* sender, uint16_t& key, TShiftState shift) { EditEnterKeyDown(sender, key, shift); };
    }
    // Limits are set before the position, so that the position is judged against the new range and
    // not the previous one.
    udLength->SetMin(2);
    udLength->SetMax(32);
    udLength->SetPosition(2);
    udWidth->SetMin(2);
    udWidth->SetMax(32);
    udWidth->SetPosition(2);
    udModifierListenCheck->SetMin(-100);
    udModifierListenCheck->SetMax(100);
    udModifierListenCheck->SetPosition(0);
    udModifierSpotCheck->SetMin(-100);
    udModifierSpotCheck->SetMax(100);
    udModifierSpotCheck->SetPosition(0);
    udMusicDelay->SetMin(0);
    udMusicDelay->SetMax(3000);
    udMusicDelay->SetPosition(30);
}

void TdlgAreaProperties::FillPlayerVsPlayerList() {
    // Clearing first lets the list be filled again without doubling its items.
    cbPlayerVsPlayer->Items().Clear();
    FillChoices(cbPlayerVsPlayer, ListPlayerVsPlayer());
}

void TdlgAreaProperties::FillSoundLists() {
    // The two List calls collect into one structure before any combo is touched. Day and night
    // share the ambient list and also the general music list; battle music has a list of its own.
    // The combos are not cleared, so this is meant to run once per dialog.
    TAreaSoundLists lists;
    const TAreaSoundFolders folders = GetAreaSoundFolders();
    ListAmbientSounds(folders, lists);
    ListAmbientMusic(folders, lists);
    for (TComboBox* combo : {cbAmbientSoundDay, cbAmbientSoundNight}) FillChoices(combo, lists.Ambient);
    FillChoices(cbMusicBattle, lists.MusicBattle);
    for (TComboBox* combo : {cbMusicDay, cbMusicNight}) FillChoices(combo, lists.Music);
}

void TdlgAreaProperties::FillEnvAudioList() {
    TAreaSoundLists lists;
    ListEnvironmentalAudio(lists);
    FillChoices(cbEnvironmentalAudio, lists.EnvironmentalAudio);
}

void TdlgAreaProperties::SetIdentityEditable(bool editable) {
    // The constructor leaves the tile set list empty and it is filled here. Call this before
    // LoadFromArea: UpdateControls needs the list to select the area's tile set, and LoadFromArea
    // may enable an empty resref or tag field that a later call would lock again.
    cbTileSet->Items().Clear();
    TileSetResRefs.Clear();
    // An item index of the combo is used directly as an index into TileSetResRefs, so the two
    // lists must have the same length and order. Never change one without the other.
    ListTileSets(&cbTileSet->Items(), &TileSetResRefs);
    // The element type is spelled out because the controls are of different classes. The up-downs
    // are locked with their edits, or the arrows could still change a locked size.
    for (TWinControl* control : std::initializer_list<TWinControl*>{cbTileSet, eResRef, eWidth, eLength, udWidth,
                                                                     udLength})
        control->SetEnabled(editable);
}

// ---- Fill, validation and commit.

void TdlgAreaProperties::LoadFromArea(const TArea& area, TAreaAudio* block, const TKRScriptVariableTable* variables) {
    // Values is the working copy. The controls and presets change only this copy, and the area
    // stays untouched until SaveToArea.
    TAreaPropertiesValues& v = Values;
    v.Name = area.Name;
    v.Comments = area.Comments;
    v.ResRef = area.ResRef;
    v.Tag = area.Tag;
    // Only the pointer is kept, for Apply to pass on later, so the block must outlive its use by
    // this dialog. It may be null.
    v.AudioBlock = block;
    // Remembered so that ResRefTaken can tell the area's own file from a clash with another area.
    OriginalResRef = area.ResRef;

    CExoString nameText;
    v.Name.GetText(EditingLanguage, nameText, 0);
    // The message only warns and loading goes on. An empty tag or resref field is enabled, so that
    // it can be filled in even where the identity is otherwise locked.
    if (nameText.IsEmpty() || ResRefText(v.ResRef).IsEmpty() || v.Tag.IsEmpty()) {
        ShowMessageBox(nullptr, GetTlkString(kMissingIdentityStrRef).Text(),
                       GetTlkString(kMissingIdentityCaptionStrRef).Text(), MB_OK | MB_ICONWARNING | MB_TASKMODAL,
                       nullptr);
        if (v.Tag.IsEmpty()) eTag->SetEnabled(true);
        if (ResRefText(v.ResRef).IsEmpty()) eResRef->SetEnabled(true);
    }

    // An area without a tile set gives an empty name, which selects nothing in the combo and makes
    // Validate refuse until one is chosen.
    v.TileSetResRef = area.m_pTileSet != nullptr ? area.m_pTileSet->GetResRef() : CExoString();
    v.Height = area.Height;
    v.Width = area.Width;
    v.ModListenCheck = area.ModListenCheck;
    v.ModSpotCheck = area.ModSpotCheck;
    TAreaEnvironment& e = v.Environment;
    e.MoonAmbientColor = area.MoonAmbientColor;
    e.MoonDiffuseColor = area.MoonDiffuseColor;
    e.MoonFogAmount = area.MoonFogAmount;
    e.MoonFogColor = area.MoonFogColor;
    e.MoonShadows = area.MoonShadows;
    e.SunAmbientColor = area.SunAmbientColor;
    e.SunDiffuseColor = area.SunDiffuseColor;
    e.SunFogAmount = area.SunFogAmount;
    e.SunFogColor = area.SunFogColor;
    e.SunShadows = area.SunShadows;
    e.ShadowOpacity = area.ShadowOpacity;
    e.IsNight = static_cast<uint8_t>(area.IsNight);
    e.FogClipDist = area.FogClipDist;
    e.SkyBox = area.SkyBox;
    e.ChanceLightning = area.ChanceLightning;
    e.ChanceRain = area.ChanceRain;
    e.ChanceSnow = area.ChanceSnow;
    e.WindPower = area.WindPower;
    e.DayNightCycle = area.DayNightCycle;
    v.LightingScheme = area.LightingScheme;
    v.OnEnter = area.OnEnter;
    v.OnExit = area.OnExit;
    v.OnHeartbeat = area.OnHeartbeat;
    v.OnUserDefined = area.OnUserDefined;
    v.LoadScreenID = area.LoadScreenID;
    v.PlayerVsPlayer = area.PlayerVsPlayer;
    v.NoRest = area.NoRest;
    // The area's flags may hold any nonzero number. They are reduced to 0 or 1 here, so a flag of
    // 4 becomes 1, matching what UpdateFromControls writes. Underground in the area is
    // Subterranean in the dialog.
    v.Interior = area.Interior != 0 ? 1 : 0;
    v.Natural = area.Natural != 0 ? 1 : 0;
    v.Subterranean = area.Underground != 0 ? 1 : 0;

    // Without a block the audio values keep what the working copy already held, and SaveToArea
    // skips them in the same way.
    if (block != nullptr) {
        v.AmbientSndDay = block->AmbientSndDay;
        v.AmbientSndNight = block->AmbientSndNight;
        v.AmbientSndDayVol = block->AmbientSndDayVol;
        v.AmbientSndNitVol = block->AmbientSndNitVol;
        v.EnvAudio = block->EnvAudio;
        v.MusicBattle = block->MusicBattle;
        v.MusicDay = block->MusicDay;
        v.MusicNight = block->MusicNight;
        v.MusicDelay = block->MusicDelay;
    }
    if (variables != nullptr) VariableTable->Assign(*variables);
    // Comes last, since it shows the whole working copy and needs the values above to be complete.
    UpdateControls();
}

// Mirror of UpdateFromControls. A new property needs a line in both, and also in LoadFromArea and
// SaveToArea; if presets carry it, in FromDialog and ToDialog too. This overwrites what the
// controls show, so unread typing is lost.
void TdlgAreaProperties::UpdateControls() {
    const TAreaPropertiesValues& v = Values;
    NameBinding->SetLocString(v.Name);
    mComments->SetText(Wide(v.Comments));
    eResRef->SetText(Wide(ResRefText(v.ResRef)));
    eTag->SetText(Wide(v.Tag));
    udModifierListenCheck->SetPosition(static_cast<int16_t>(v.ModListenCheck));
    udModifierSpotCheck->SetPosition(static_cast<int16_t>(v.ModSpotCheck));
    SelectChoice(cbAmbientSoundDay, v.AmbientSndDay);
    SelectChoice(cbAmbientSoundNight, v.AmbientSndNight);
    SelectChoice(cbEnvironmentalAudio, v.EnvAudio);
    SelectChoice(cbMusicBattle, v.MusicBattle);
    SelectChoice(cbMusicDay, v.MusicDay);
    SelectChoice(cbMusicNight, v.MusicNight);
    tbAmbientSoundDayVolume->SetPosition(v.AmbientSndDayVol);
    tbAmbientSoundNightVolume->SetPosition(v.AmbientSndNitVol);
    // Whole-number division drops the remainder: 45000 shows as 45, and so does 45900, which is
    // then read back as 45000.
    udMusicDelay->SetPosition(static_cast<int16_t>(v.MusicDelay / 1000));
    SelectChoice(cbPlayerVsPlayer, v.PlayerVsPlayer);
    xbNoRest->SetChecked(v.NoRest != 0);
    eLoadScreen->SetText(Wide(GetLoadScreenName(v.LoadScreenID, false)));
    SelectLightingScheme();
    PushEnvironment();
    // A tile set missing from the list gives -1 and no selection. The next UpdateFromControls then
    // reads an empty name.
    cbTileSet->SetItemIndex(TileSetResRefs.IndexOf(Wide(v.TileSetResRef)));
    udWidth->SetPosition(v.Width);
    // The area's Height is what the dialog calls length; UpdateFromControls makes the same
    // exchange.
    udLength->SetPosition(v.Height);
    cbOnEnter->SetText(Wide(ResRefText(v.OnEnter)));
    cbOnExit->SetText(Wide(ResRefText(v.OnExit)));
    cbOnHeartbeat->SetText(Wide(ResRefText(v.OnHeartbeat)));
    cbOnUserDefined->SetText(Wide(ResRefText(v.OnUserDefined)));
    (v.Interior ? rbInterior : rbNotInterior)->SetChecked(true);
    (v.Natural ? rbNatural : rbNotNatural)->SetChecked(true);
    (v.Subterranean ? rbSubterranean : rbNotSubterranean)->SetChecked(true);
}

// Reads the controls into the working copy without judging them. The lighting scheme number and
// the load screen are not read from a combo or edit here, so the code that changes them must write
// to Values itself.
void TdlgAreaProperties::UpdateFromControls() {
    TAreaPropertiesValues& v = Values;
    v.Name = NameBinding->LocString;
    v.ResRef = CResRef(Narrow(eResRef->Text()).Text());
    v.Tag = Narrow(eTag->Text());
    v.Comments = Narrow(mComments->Text());
    v.ModListenCheck = udModifierListenCheck->Position();
    v.ModSpotCheck = udModifierSpotCheck->Position();
    ReadChoice(cbAmbientSoundDay, v.AmbientSndDay);
    ReadChoice(cbAmbientSoundNight, v.AmbientSndNight);
    ReadChoice(cbEnvironmentalAudio, v.EnvAudio);
    ReadChoice(cbMusicBattle, v.MusicBattle);
    ReadChoice(cbMusicDay, v.MusicDay);
    ReadChoice(cbMusicNight, v.MusicNight);
    v.AmbientSndDayVol = tbAmbientSoundDayVolume->Position();
    v.AmbientSndNitVol = tbAmbientSoundNightVolume->Position();
    v.MusicDelay = udMusicDelay->Position() * 1000;
    ReadChoice(cbPlayerVsPlayer, v.PlayerVsPlayer);
    v.NoRest = xbNoRest->Checked() ? 1 : 0;
    PullEnvironment();
    const int tileSet = cbTileSet->ItemIndex();
    // Unlike ReadChoice, a missing selection does not keep the old value but gives an empty name,
    // which Validate turns into a refusal.
    v.TileSetResRef = tileSet >= 0 && tileSet < TileSetResRefs.Count() ? Narrow(TileSetResRefs[tileSet]) : CExoString();
    // The up-down limits of 2 to 32 keep both sizes well within one byte.
    v.Width = static_cast<uint8_t>(udWidth->Position());
    v.Height = static_cast<uint8_t>(udLength->Position());
    v.OnEnter = CResRef(Narrow(cbOnEnter->Text()).Text());
    v.OnExit = CResRef(Narrow(cbOnExit->Text()).Text());
    v.OnHeartbeat = CResRef(Narrow(cbOnHeartbeat->Text()).Text());
    v.OnUserDefined = CResRef(Narrow(cbOnUserDefined->Text()).Text());
    v.Interior = rbInterior->Checked() ? 1 : 0;
    v.Natural = rbNatural->Checked() ? 1 : 0;
    v.Subterranean = rbSubterranean->Checked() ? 1 : 0;
}

void TdlgAreaProperties::ShowRefusal(uint32_t text, uint32_t caption, bool formatted) {
    // Both strings are held in locals because the message box receives only pointers into them,
    // and they must stay alive until it closes.
    const CExoString body = formatted ? FormatTlkString(text) : GetTlkString(text);
    const CExoString title = formatted ? FormatTlkString(caption) : GetTlkString(caption);
    ShowMessageBox(this, body.Text(), title.Text(), MB_OK | MB_ICONWARNING, nullptr);
}

bool TdlgAreaProperties::ResRefTaken(const CExoString& resRef) const {
    // An empty resref cannot clash; Validate makes one from the name in that case.
    if (resRef.IsEmpty()) return false;
    // The area's own file does not count: renaming nothing is no clash.
    if (resRef.LowerCase() == ResRefText(OriginalResRef).LowerCase()) return false;
    // Without the alias list no path can be worked out, so the name counts as free.
    if (g_pExoBase == nullptr || !g_pExoBase->Aliases) return false;
    const CExoString path =
        g_pExoBase->Aliases->ResolveFileName(ResRefCheckFolder + resRef, static_cast<uint16_t>(kAreaType));
    return !path.IsEmpty() && plat::sys::FileExists(path.Text());
}

bool TdlgAreaProperties::Validate() {
    // The checks run in order and stop at the first refusal. Name comes before resref and resref
    // before tag, because an empty resref is made from the name and an empty tag from the resref.
    // A refusal leaves the working copy updated but nothing committed.
    UpdateFromControls();
    // Tests the visible text and not Values.Name, which is a localized string and may hold text
    // for other languages.
    if (eName->Text().empty()) {
        ShowRefusal(kNoNameStrRef, kWarningCaptionStrRef);
        return false;
    }
    if (Values.TileSetResRef.IsEmpty()) {
        ShowRefusal(kNoTileSetStrRef, kNoTileSetCaptionStrRef);
        return false;
    }
    const CExoString resRefText = Narrow(eResRef->Text());
    if (resRefText.IsEmpty()) {
        // Resrefs are lower case, as eResRef shows them.
        CResRef made(ResRefText(MakeResRefFromName(Narrow(eName->Text()), 0, CExoString("area"))).Text());
        // A name made for the designer never clashes: the resource manager numbers a free one.
        CResRef unique;
        // If there is no resource manager, or it finds no free name, the name made above is kept.
        // ResRefTaken is not asked on this branch.
        if (g_pExoResMan != nullptr && g_pExoResMan->MakeUniqueResRef(made, static_cast<uint16_t>(kAreaType), unique))
            made = unique;
        // The made name goes into the edit and is read back from it, so both agree. Writing it to
        // the control matters: SaveToArea reads the controls again and would otherwise bring back
        // the empty text.
        eResRef->SetText(Wide(ResRefText(made)));
        Values.ResRef = CResRef(Narrow(eResRef->Text()).Text());
    } else {
        // The rule function doubles as the test: if it would alter the typed text in any way, that
        // text was not a valid resref. The user is told and the text is left for them to correct,
        // not changed silently.
        if (ResRefText(MakeResRefFromName(resRefText, 0, CExoString("area"))) != resRefText) {
            ShowRefusal(kBadResRefStrRef, kWarningCaptionStrRef, true);
            return false;
        }
        if (ResRefTaken(resRefText)) {
            ShowRefusal(kTakenResRefStrRef, kWarningCaptionStrRef);
            return false;
        }
        // With a typed resref of "cave01" and no tag, the tag becomes "cave01". It is then no
        // longer empty, so the block below checks it like a typed one.
        if (Values.Tag.IsEmpty()) {
            eTag->SetText(eResRef->Text());
            Values.Tag = Narrow(eTag->Text());
        }
    }
    if (Values.Tag.IsEmpty()) {
        // Reached when the resref was made from the name and the tag is still empty. The result
        // already comes from the tag rules, so it is not compared again. The edit is updated for
        // the same reason as eResRef above.
        Values.Tag = MakeTagFromName(Narrow(eResRef->Text()), 0);
        eTag->SetText(Wide(Values.Tag));
    } else {
        const CExoString tagText = Narrow(eTag->Text());
        // Same test as for the resref: a tag that the rules would change is refused.
        if (MakeTagFromName(tagText, 0) != tagText) {
            ShowRefusal(kBadTagStrRef, kWarningCaptionStrRef);
            return false;
        }
    }
    return true;
}

void TdlgAreaProperties::SaveToArea(TArea& area, TAreaAudio* block, TKRScriptVariableTable* variables) {
    // Reads the controls once more but does not check them, so Validate must have passed before
    // this is called. The tile set, width and height stay in Values and are not written to the
    // area here.
    UpdateFromControls();
    const TAreaPropertiesValues& v = Values;
    area.Name = v.Name;
    area.Comments = v.Comments;
    area.ResRef = v.ResRef;
    area.Tag = v.Tag;
    area.ModListenCheck = v.ModListenCheck;
    area.ModSpotCheck = v.ModSpotCheck;
    area.LightingScheme = v.LightingScheme;
    SaveEnvironmentToArea(area);
    area.OnEnter = v.OnEnter;
    area.OnExit = v.OnExit;
    area.OnHeartbeat = v.OnHeartbeat;
    area.OnUserDefined = v.OnUserDefined;
    area.LoadScreenID = v.LoadScreenID;
    area.DayNightCycle = v.Environment.DayNightCycle;
    area.PlayerVsPlayer = v.PlayerVsPlayer;
    area.NoRest = v.NoRest;
    area.Interior = static_cast<int32_t>(v.Interior);
    area.Natural = static_cast<int32_t>(v.Natural);
    area.Underground = static_cast<int32_t>(v.Subterranean);
    // Callers without an audio block pass null; the audio settings then remain only in the working
    // copy.
    if (block != nullptr) {
        block->AmbientSndDay = v.AmbientSndDay;
        block->AmbientSndNight = v.AmbientSndNight;
        block->AmbientSndDayVol = static_cast<uint8_t>(v.AmbientSndDayVol);
        block->AmbientSndNitVol = static_cast<uint8_t>(v.AmbientSndNitVol);
        block->EnvAudio = v.EnvAudio;
        block->MusicBattle = v.MusicBattle;
        block->MusicDay = v.MusicDay;
        block->MusicNight = v.MusicNight;
        block->MusicDelay = v.MusicDelay;
    }
    // Comes after the scheme and the environment have been written, so the tiles are relit from
    // the new settings. The flag is not cleared here; bApplyClick does that after its commit.
    if (v.SchemeChanged) area.RelightTiles();
    // The area's variables change only at this point. Until then the editor has worked on the
    // dialog's own table.
    if (variables != nullptr) variables->Assign(*VariableTable);
}

// ---- Handlers.

void TdlgAreaProperties::m_bOKClick(TObject*) {
    // Setting a modal result closes the dialog, so a refusal leaves it open with the user's input
    // intact. The area is not written here; that is left to whoever showed the dialog.
    if (Validate()) SetModalResult(mrOk);
}

void TdlgAreaProperties::bApplyClick(TObject*) {
    // Runs the same checks as OK, but the dialog stays open afterwards.
    if (!Validate()) return;
    if (auto* viewer = dynamic_cast<TfrmViewerArea*>(Owner())) viewer->ApplyAreaPropertiesAndRename(*this, Values.AudioBlock);
    // The scheme change has been dealt with, so a later Apply or OK does not relight the tiles
    // again unless the scheme is changed once more.
    Values.SchemeChanged = false;
}

void TdlgAreaProperties::m_bLoadDefaultClick(TObject*) {
    TDefaultFile presets(TDefaultFile::kAreaPresets);
    ApplyPreset(presets, *this, Values.TileSetResRef, false);
    // ToDialog applies the scheme only when a preset was read. This call also covers the case
    // without one, where the current scheme is applied.
    ApplyLightingScheme(Values.LightingScheme);
    UpdateControls();
}

void TdlgAreaProperties::cbTileSetChange(TObject*) {
    // The controls are read first, for two reasons: UpdateControls below would otherwise overwrite
    // unsaved typing, and FromDialog seeds the preset from the working copy.
    UpdateFromControls();
    const int index = cbTileSet->ItemIndex();
    if (index >= 0 && index < TileSetResRefs.Count()) {
        // The preset is looked up under the name that the tile set gives for its default area
        // properties, not under the tile set's own resref.
        const CExoString name = GetTileSetDefaultAreaProperties(Narrow(TileSetResRefs[index]));
        TDefaultFile presets(TDefaultFile::kAreaPresets);
        // The result may be ignored: without a preset the working copy is unchanged, and
        // UpdateControls just shows again what was read above.
        ApplyPreset(presets, *this, name, false);
    }
    UpdateControls();
}

void TdlgAreaProperties::FormShow(TObject*) { RecreateHelpWindow(); }

void TdlgAreaProperties::OnEditUpDownEnter(TObject* sender) { GetMaskEditInteger(sender); }
// These limits repeat the up-down ranges, because typed text does not pass through the arrows. A
// length of 40, for example, lies above the limit of 32.
void TdlgAreaProperties::OnLengthWidthExit(TObject* sender) { ClampEditInteger(sender, 2, 32); }
void TdlgAreaProperties::OnCheckModifierExit(TObject* sender) { ClampEditInteger(sender, -100, 100); }
void TdlgAreaProperties::OnMusicDelayExit(TObject* sender) { ClampEditInteger(sender, 0, 3000); }

void TdlgAreaProperties::cbOnScriptEnter(TObject* sender) {
    if (auto* combo = dynamic_cast<TComboBox*>(sender))
        FillResRefComboIfEmpty(combo, static_cast<uint16_t>(kScriptType), CExoString());
}

TComboBox* TdlgAreaProperties::FocusedScriptRow() const {
    // Both arrays list the events in the same order, since the index found in one is used in the
    // other. With bEditOnExit focused, i is 1 and the result is cbOnExit.
    const std::pair<TButton*, TButton*> buttons[] = {{bBrowseOnEnter, bEditOnEnter},
                                                     {bBrowseOnExit, bEditOnExit},
                                                     {bBrowseOnHeartbeat, bEditOnHeartbeat},
                                                     {bBrowseOnUserDefined, bEditOnUserDefined}};
    TComboBox* const combos[] = {cbOnEnter, cbOnExit, cbOnHeartbeat, cbOnUserDefined};
    // Works because a clicked button takes the focus before its click is handled. If none of the
    // eight buttons has it, the result is null and both callers do nothing.
    for (size_t i = 0; i < 4; ++i)
        if (buttons[i].first->Focused() || buttons[i].second->Focused()) return combos[i];
    return nullptr;
}

void TdlgAreaProperties::actBrowseResourceExecute(TObject*) {
    TComboBox* combo = FocusedScriptRow();
    if (combo == nullptr) return;
    // The callback passes an updated list of names to all four script combos, not just to the one
    // being browsed for.
    BrowseForResRef(this, combo, static_cast<uint16_t>(kScriptType), CExoString(),
                    [this](plat::rtl::TStrings& names) { ScriptListChanged(names); });
}

void TdlgAreaProperties::actEditScriptExecute(TObject*) {
    TComboBox* combo = FocusedScriptRow();
    if (combo == nullptr) return;
    // The edit button hands over the combo's present text, which may be empty. A script list
    // changed by editing comes back through the same callback as for browsing.
    EditScriptForCombo(this, Narrow(combo->Text()), combo, [this](plat::rtl::TStrings& names) { ScriptListChanged(names); },
                       true, false);
}

void TdlgAreaProperties::ScriptListChanged(plat::rtl::TStrings& names) {
    // Only combos whose list has been filled are refreshed. The others get their names from
    // cbOnScriptEnter when they are first entered.
    for (TComboBox* combo : {cbOnEnter, cbOnExit, cbOnHeartbeat, cbOnUserDefined})
        RefreshComboItemsIfFilled(combo, names);
}

void TdlgAreaProperties::bBrowseAreaTransitionBitmapClick(TObject*) {
    TdlgLoadScreen picker(this);
    // The working copy's tile set is current here, because cbTileSetChange reads the controls at
    // each selection.
    picker.SetTileSetFilter(Values.TileSetResRef);
    picker.SetLoadScreen(Values.LoadScreenID);
    // Cancelling leaves both the number and the shown name as they were.
    if (picker.ShowModal() != mrOk) return;
    CExoString text;
    // Number and text are set together, since no later step derives one from the other until the
    // next UpdateControls.
    Values.LoadScreenID = static_cast<uint16_t>(picker.GetLoadScreen(&text, false));
    eLoadScreen->SetText(Wide(text));
}

void TdlgAreaProperties::bVariablesEditClick(TObject*) {
    // The editor is given the dialog's own table, so the area's variables are not touched until
    // SaveToArea assigns them.
    TdlgVarTable editor(this, VariableTable.get());
    editor.ShowModal();
}

// ---- Presets.

void FromDialog(TAreaPreset& preset, const TdlgAreaProperties& dialog) {
    // Seeds the record with the current values, so whatever ReadPreset leaves alone comes back
    // unchanged through ToDialog. Name, tag, resref, load screen and the environment are not part
    // of it.
    const TAreaPropertiesValues& v = dialog.Values;
    preset.Scheme = v.LightingScheme;
    preset.Interior = static_cast<int32_t>(v.Interior);
    preset.Natural = static_cast<int32_t>(v.Natural);
    preset.Subterranean = static_cast<int32_t>(v.Subterranean);
    preset.AmbientSndDay = v.AmbientSndDay;
    preset.AmbientSndNight = v.AmbientSndNight;
    preset.AmbientSndDayVol = v.AmbientSndDayVol;
    preset.AmbientSndNitVol = v.AmbientSndNitVol;
    preset.EnvAudio = v.EnvAudio;
    preset.MusicBattle = v.MusicBattle;
    preset.MusicDay = v.MusicDay;
    preset.MusicNight = v.MusicNight;
    preset.MusicDelay = v.MusicDelay;
    preset.OnEnter = v.OnEnter;
    preset.OnExit = v.OnExit;
    preset.OnHeartbeat = v.OnHeartbeat;
    preset.OnUserDefined = v.OnUserDefined;
    preset.PlayerVsPlayer = v.PlayerVsPlayer;
    preset.ListenCheck = v.ModListenCheck;
    preset.SpotCheck = v.ModSpotCheck;
    preset.NoRest = v.NoRest;
}

void SchemeFromDialog(TAreaPreset& preset, const TdlgAreaProperties& dialog) {
    // The other fields of such a record do not come from the dialog, so it must go back through
    // SchemeToDialog and never through ToDialog.
    preset.Scheme = dialog.Values.LightingScheme;
}

void ToDialog(const TAreaPreset& preset, TdlgAreaProperties& dialog) {
    TAreaPropertiesValues& v = dialog.Values;
    // One-byte working values keep the low byte.
    v.LightingScheme = static_cast<uint8_t>(preset.Scheme);
    // A nonzero flag counts as set in UpdateControls, whatever its number; the next
    // UpdateFromControls brings it back to 0 or 1.
    v.Interior = static_cast<uint32_t>(preset.Interior);
    v.Natural = static_cast<uint32_t>(preset.Natural);
    v.Subterranean = static_cast<uint32_t>(preset.Subterranean);
    v.AmbientSndDay = preset.AmbientSndDay;
    v.AmbientSndNight = preset.AmbientSndNight;
    v.AmbientSndDayVol = preset.AmbientSndDayVol;
    v.AmbientSndNitVol = preset.AmbientSndNitVol;
    v.EnvAudio = preset.EnvAudio;
    v.MusicBattle = preset.MusicBattle;
    v.MusicDay = preset.MusicDay;
    v.MusicNight = preset.MusicNight;
    // Presets use the same unit as the area, so no factor of 1000 is applied here; that belongs to
    // the control alone.
    v.MusicDelay = preset.MusicDelay;
    v.OnEnter = preset.OnEnter;
    v.OnExit = preset.OnExit;
    v.OnHeartbeat = preset.OnHeartbeat;
    v.OnUserDefined = preset.OnUserDefined;
    v.PlayerVsPlayer = static_cast<uint8_t>(preset.PlayerVsPlayer);
    v.ModListenCheck = preset.ListenCheck;
    v.ModSpotCheck = preset.SpotCheck;
    v.NoRest = static_cast<uint8_t>(preset.NoRest);
    // Comes last and uses the narrowed number, so the rest of the preset is already in the working
    // copy when the scheme is applied. The controls are not refreshed here; the callers follow up
    // with UpdateControls.
    dialog.ApplyLightingScheme(v.LightingScheme);
}

void SchemeToDialog(const TAreaPreset& preset, TdlgAreaProperties& dialog) {
    // Only stores the number. Unlike ToDialog it does not apply the scheme, so a caller that wants
    // its settings must call ApplyLightingScheme.
    dialog.Values.LightingScheme = static_cast<uint8_t>(preset.Scheme);
}

bool ApplyPreset(TDefaultFile& presets, TdlgAreaProperties& dialog, const CExoString& name, bool schemeOnly) {
    // The record is a local copy, so when the preset cannot be read the function returns false and
    // the dialog keeps its values. On success the caller still has to refresh the controls.
    TAreaPreset record;
    if (schemeOnly) {
        SchemeFromDialog(record, dialog);
        if (!presets.ReadPreset(record, name)) return false;
        SchemeToDialog(record, dialog);
        return true;
    }
    FromDialog(record, dialog);
    if (!presets.ReadPreset(record, name)) return false;
    ToDialog(record, dialog);
    return true;
}
