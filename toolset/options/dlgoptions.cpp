/*
 * Builds the options dialog in code and moves settings between a TKRTOptions object and the
 * controls. LoadFromOptions fills the controls and remembers how many of them looked; OK checks
 * the number boxes, then SaveToOptions writes back, keeping the original value where a remembered
 * control still looks the same. Pages are chosen through the tree, whose nodes carry page numbers.
 * While filling_ is set the enabling handlers do nothing, so loading applies enabling rules by
 * direct calls. The settings object is borrowed and must stay alive as long as the dialog may use
 * it.
 */
#include "options/dlgoptions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "exobase/tlktable.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/ui/menus.h"
#include "options/frascripteditorcolor.h"
#include "services/fileservices.h"
#include "services/helpwindow.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/numberentry.h"
#include "services/shownpath.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

struct PageEntry {
    const char* sheet;
    uint32_t captionStrRef;
};
// A row's index is the page number stored in its tree node, so the rows must keep the order of the
// array in Sheet().
const PageEntry kPages[TdlgOptions::kPageCount] = {
    {"tsGeneral", 5846},   {"tsArea", 7373},  {"tsScriptEditor", 7837}, {"tsConvEditor", 7838},
    {"tsSpellCheck", 83466}, {"tsSound", 7370}, {"tsLanguage", 10431},
};

// Pairs the number kept in the settings with the talk table string shown for it.
struct NumberedName {
    int32_t number;
    uint32_t strRef;
};
// The numbers have a gap, so a list row is not a language number: row 6 carries 128. Code that
// reads the list goes through the row's data for this reason.
const NumberedName kLanguages[] = {
    {0, 58268}, {1, 58269}, {2, 58270}, {3, 58346}, {4, 58347}, {5, 3094},
    {128, 58271}, {129, 3091}, {130, 3089}, {131, 3093},
};
const NumberedName kTexturePacks[] = {{0, 7031}, {1, 7032}, {2, 7033}, {3, 7034}};

// Shared by the two marker up-downs and by MarkerSizeExit, so both ways of changing a size use the
// same limits.
constexpr int kMarkerMin = 1, kMarkerMax = 50;
constexpr uint32_t kOutOfRangeStrRef = 113311;  // "%d is out of range: enter a number from %d to %d."
constexpr uint32_t kWarningStrRef = 63840;

// Null text becomes an empty string before the conversion, so a missing entry gives an empty
// caption.
UString Tlk(uint32_t strRef) {
    CExoString text = GetTlkString(strRef);
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

UString Wide(const std::string& text) { return plat::rtl::ToUString(text); }
std::string Narrow(const UString& text) { return plat::rtl::ToAnsi(text); }

// The number itself is stored in the pointer, so nothing is allocated or freed and the pointer
// must not be dereferenced. Going through intptr_t lets FromData return the same 32-bit value.
void* AsData(intptr_t number) { return reinterpret_cast<void*>(number); }
int32_t FromData(void* data) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(data)); }

// A null node gives -1, which Sheet() turns into nullptr, so callers can chain the two and test
// only the sheet.
int PageOf(const TTreeNode* node) { return node ? FromData(node->Data()) : -1; }

// The whole text as a decimal integer, or nullopt.
std::optional<int32_t> WholeNumber(const UString& text) {
    const std::string s = Narrow(text);
    if (s.empty()) return std::nullopt;
    size_t i = s[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused. Eleven characters are enough for the longest 32-bit
    // value, "-2147483648", and the cap also keeps the text short enough for std::stoll not to
    // throw.
    if (i >= s.size() || s.size() > 11) return std::nullopt;
    // Each character after an optional minus must be a digit, so "+5", " 5" and "12pt" give
    // nullopt rather than a partial number.
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
    const long long value = std::stoll(s);
    // The length cap alone is not enough: "99999999999" has eleven characters but does not fit in
    // 32 bits, and ends here as nullopt.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

// Settings may hold any 32-bit value; only the colour bits are shown.
TColor ShownColor(TColor color) { return color & 0x00FFFFFF; }

}  // namespace

// Creates a control and ties it to its texts: the tag is the index of its row in table_, which
// LocalizeControls is given later. With three negative references the control gets tag -1 and no
// row. A control that needs texts must be added before the LocalizeControls call, since a later
// row would miss it and could move the array.
template <class T>
T* TdlgOptions::Add(TWinControl* parent, const char* name, int32_t strRef, int32_t shortHint, int32_t longHint) {
    T* control = New<T>(this, parent, name);
    if (strRef < 0 && shortHint < 0 && longHint < 0) {
        control->SetTag(-1);
    } else {
        // Taken before the push, so the tag is the index of the row about to be added. Rows 0 and
        // 1 are filled by the constructor, so the first control with texts gets 2.
        control->SetTag(static_cast<int>(table_.size()));
        table_.push_back({strRef, shortHint, longHint});
    }
    return control;
}

// Needs pcOptions to exist already. The sheet has tag -1 because it shows no caption of its own:
// the page's name appears in the tree instead.
TTabSheet* TdlgOptions::AddSheet(const char* name) {
    auto* sheet = New<TTabSheet>(this, nullptr, name);
    sheet->SetTag(-1);
    sheet->SetPageControl(pcOptions);
    return sheet;
}

// Makes a number box with its up-down and hands the up-down back through the reference. The
// association is more than visual: StoredNumber and NumbersInRange use it to get from a box to its
// range and back. The limits are narrowed to 16 bits, so they must fit there.
TEdit* TdlgOptions::AddNumberBox(TWinControl* parent, const char* name, const char* upDownName, TUpDown*& upDown,
                                 int min, int max) {
    TEdit* box = Add<TEdit>(parent, name);
    upDown = Add<TUpDown>(parent, upDownName);
    upDown->SetMin(static_cast<int16_t>(min));
    upDown->SetMax(static_cast<int16_t>(max));
    upDown->SetAssociate(box);
    return box;
}

// Maps a page number to its sheet, in the order of kPages. Numbers outside the range, -1 among
// them, give nullptr. The array is built on each call from the members, so it is useful only after
// the constructor has made the sheets.
TTabSheet* TdlgOptions::Sheet(int page) const {
    TTabSheet* const sheets[kPageCount] = {tsGeneral, tsArea, tsScriptEditor, tsConvEditor,
                                           tsSpellCheck, tsSound, tsLanguage};
    return page >= 0 && page < kPageCount ? sheets[page] : nullptr;
}

// The order matters: controls first, then handlers, then localisation, and only then the tree,
// lists and memo texts. Localisation needs the finished table_, and the list and tree entries need
// the controls they go into.
TdlgOptions::TdlgOptions(plat::rtl::TComponent* owner) : TForm(owner) {
    // Row 0 is taken before the form gets its tag, so the form and the controls made by Add never
    // point at row 0.
    table_.push_back({0, 0, 0});
    SetName("dlgOptions");
    SetTag(static_cast<int>(table_.size()));
    table_.push_back({195, -1, -1});
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(680);
    SetClientHeight(580);

    pButtons = Add<TPanel>(this, "pButtons");
    pButtons->SetAlign(alBottom);
    pButtons->SetBevelOuter(bvNone);
    // Unlike Cancel, OK is given no modal result here. bOKClick sets it once the numbers have
    // passed, so a refused number keeps the dialog open.
    bOK = Add<TButton>(pButtons, "bOK", 5197, 7205, 7206);
    bOK->SetDefault(true);
    bOK->SetShowHint(true);
    bCancel = Add<TButton>(pButtons, "bCancel", 67, 7207, 7208);
    // Cancel closes without storing the controls. What is written at once stays changed all the
    // same: the custom colours, and the spell check setting when no checker is available.
    bCancel->SetModalResult(mrCancel);
    bCancel->SetCancel(true);
    bCancel->SetShowHint(true);
    tvOptions = Add<TTreeView>(this, "tvOptions");
    tvOptions->SetAlign(alLeft);
    tvOptions->SetWidth(160);
    // Keeps the page names from being edited in place; nodes can still be selected.
    tvOptions->SetReadOnly(true);
    pcOptions = Add<TPageControl>(this, "pcOptions");
    pcOptions->SetAlign(alClient);

    // General.
    tsGeneral = AddSheet("tsGeneral");
    xbShowWelcome = Add<TCheckBox>(tsGeneral, "xbShowWelcome", 63759);
    xbVerifyOnSave = Add<TCheckBox>(tsGeneral, "xbVerifyOnSave", 7854);
    xbWarnReservedNameSpace = Add<TCheckBox>(tsGeneral, "xbWarnReservedNameSpace", 66117);
    xbWarnCreatureSpells = Add<TCheckBox>(tsGeneral, "xbWarnCreatureSpells", 66801);
    xbWarnInventory = Add<TCheckBox>(tsGeneral, "xbWarnInventory", 67647);
    xbWarnColorDepth = Add<TCheckBox>(tsGeneral, "xbWarnColorDepth", 67675);
    xbWarnCharacterSet = Add<TCheckBox>(tsGeneral, "xbWarnCharacterSet", 68710);
    xbUseEnvironmentMapping = Add<TCheckBox>(tsGeneral, "xbUseEnvironmentMapping", 68797);
    lUseEnvironmentMapping = Add<TLabel>(tsGeneral, "lUseEnvironmentMapping", 68798);
    lUseEnvironmentMapping->SetWordWrap(true);
    xbWarnResourceInHak = Add<TCheckBox>(tsGeneral, "xbWarnResourceInHak", 9180);
    xbWarnStandardResource = Add<TCheckBox>(tsGeneral, "xbWarnStandardResource", 83295);
    xbCreateBackupModules = Add<TCheckBox>(tsGeneral, "xbCreateBackupModules", 84606);
    xbMinimizeOnTest = Add<TCheckBox>(tsGeneral, "xbMinimizeOnTest", 110683);

    // Area.
    tsArea = AddSheet("tsArea");
    lBackgroundColor = Add<TLabel>(tsArea, "lBackgroundColor", 7866);
    pBackgroundColor = Add<TPanel>(tsArea, "pBackgroundColor");
    xbAreaShowSpawnpointMarkers = Add<TCheckBox>(tsArea, "xbAreaShowSpawnpointMarkers", 63833);
    lMarkerHeight = Add<TLabel>(tsArea, "lMarkerHeight", 7308);
    eAreaSpawnpointMarkerHeight = AddNumberBox(tsArea, "eAreaSpawnpointMarkerHeight", "udAreaSpawnpointMarkerHeight",
                                               udMarkerHeight, kMarkerMin, kMarkerMax);
    lMarkerWidth = Add<TLabel>(tsArea, "lMarkerWidth", 7239);
    eAreaSpawnpointMarkerWidth = AddNumberBox(tsArea, "eAreaSpawnpointMarkerWidth", "udAreaSpawnpointMarkerWidth",
                                              udMarkerWidth, kMarkerMin, kMarkerMax);
    xbAreaShowDoorOrientation = Add<TCheckBox>(tsArea, "xbAreaShowDoorOrientation", 68712);
    xbUseGameTexturePack = Add<TCheckBox>(tsArea, "xbUseGameTexturePack", 68791);
    lTexturePack = Add<TLabel>(tsArea, "lTexturePack", 7029);
    cbTexturePack = Add<TComboBox>(tsArea, "cbTexturePack");
    cbTexturePack->SetStyle(csDropDownList);
    lUndo = Add<TLabel>(tsArea, "lUndo", 67534);
    eUndo = AddNumberBox(tsArea, "eUndo", "udUndo", udUndo, 1, 32);
    gbUndo = Add<TGroupBox>(tsArea, "gbUndo", 68657);
    gbUndo->SetVisible(false);
    lMessage = Add<TLabel>(tsArea, "lMessage", 68658);
    lMessage->SetWordWrap(true);
    // This box has no talk table string, so it gets tag -1 and its caption is set directly.
    xbEnableTabs = Add<TCheckBox>(tsArea, "xbEnableTabs");
    xbEnableTabs->SetCaption(u"Open Areas in Tabs");

    // Script editor.
    tsScriptEditor = AddSheet("tsScriptEditor");
    lScriptFont = Add<TLabel>(tsScriptEditor, "lScriptFont", 7868);
    eScriptFontName = Add<TEdit>(tsScriptEditor, "eScriptFontName");
    // Name and size change through the font dialog, not by typing, so bScriptFontClick is the
    // place where both boxes get a new value together.
    eScriptFontName->SetReadOnly(true);
    eScriptFontSize = Add<TEdit>(tsScriptEditor, "eScriptFontSize");
    eScriptFontSize->SetReadOnly(true);
    eScriptFontSize->SetFlowJoin(true);
    eScriptFontSize->SetWidth(48);
    bScriptFont = Add<TButton>(tsScriptEditor, "bScriptFont", 7304);
    bScriptFont->SetFlowJoin(true);
    lScriptTemplateDir = Add<TLabel>(tsScriptEditor, "lScriptTemplateDir", 7870);
    eScriptTemplateDir = Add<TEdit>(tsScriptEditor, "eScriptTemplateDir");
    bScriptTemplateDir = Add<TButton>(tsScriptEditor, "bScriptTemplateDir", 7304);
    bScriptTemplateDir->SetFlowJoin(true);
    pScriptEditorColors = Add<TPanel>(tsScriptEditor, "pScriptEditorColors");
    pScriptEditorColors->SetBevelOuter(bvNone);
    pScriptEditorColors->SetHeight(300);
    xbAutoCompile = Add<TCheckBox>(tsScriptEditor, "xbAutoCompile", 63225);
    // Allows the third state, which stands for AutoCompile 2 in the settings.
    xbAutoCompile->SetAllowGrayed(true);
    xbScriptGenerateDebugInfo = Add<TCheckBox>(tsScriptEditor, "xbScriptGenerateDebugInfo", 12328);

    // Conversation editor.
    tsConvEditor = AddSheet("tsConvEditor");
    lPlayerDefaultDelay = Add<TLabel>(tsConvEditor, "lPlayerDefaultDelay", 7874);
    ePlrDefaultDelay = AddNumberBox(tsConvEditor, "ePlrDefaultDelay", "udPlrDefaultDelay", udPlrDefaultDelay, 0, 60);
    lNPCDefaultDelay = Add<TLabel>(tsConvEditor, "lNPCDefaultDelay", 7875);
    eNPCDefaultDelay = AddNumberBox(tsConvEditor, "eNPCDefaultDelay", "udNPCDefaultDelay", udNPCDefaultDelay, 0, 60);
    // Hidden but still filled and stored. NumbersInRange skips boxes that are not visible, and
    // StoredNumber returns the original for unchanged text, so a stored delay passes through as it
    // was.
    for (TControl* hidden : std::initializer_list<TControl*>{lPlayerDefaultDelay, ePlrDefaultDelay, udPlrDefaultDelay,
                                                             lNPCDefaultDelay, eNPCDefaultDelay, udNPCDefaultDelay})
        hidden->SetVisible(false);
    chbTextPopup = Add<TCheckBox>(tsConvEditor, "chbTextPopup", 7876);
    chbShowName = Add<TCheckBox>(tsConvEditor, "chbShowName", 7877);
    lPlrTextColor = Add<TLabel>(tsConvEditor, "lPlrTextColor", 8278);
    pPlrTextColor = Add<TPanel>(tsConvEditor, "pPlrTextColor");
    lNPCTextColor = Add<TLabel>(tsConvEditor, "lNPCTextColor", 8279);
    pNPCTextColor = Add<TPanel>(tsConvEditor, "pNPCTextColor");
    lConvBackColor = Add<TLabel>(tsConvEditor, "lConvBackColor", 7866);
    pConvBackColor = Add<TPanel>(tsConvEditor, "pConvBackColor");
    lConvBackColor->SetVisible(false);
    pConvBackColor->SetVisible(false);
    gbConvPasteLink = Add<TGroupBox>(tsConvEditor, "gbConvPasteLink", 8293);
    rbSrcToDest = Add<TRadioButton>(gbConvPasteLink, "rbSrcToDest", 8294);
    rbDestToSrc = Add<TRadioButton>(gbConvPasteLink, "rbDestToSrc", 8295);
    gbConvDragLink = Add<TGroupBox>(tsConvEditor, "gbConvDragLink", 58004);
    rbSrcToDest2 = Add<TRadioButton>(gbConvDragLink, "rbSrcToDest2", 8294);
    rbDestToSrc2 = Add<TRadioButton>(gbConvDragLink, "rbDestToSrc2", 8295);
    xbAutoBackup = Add<TCheckBox>(tsConvEditor, "xbAutoBackup", 58287);
    eAutoBackup = AddNumberBox(tsConvEditor, "eAutoBackup", "udAutoBackup", udAutoBackup, 1, 180);
    // Typing is off, so the interval is changed with the up-down, which stays within 1 to 180.
    eAutoBackup->SetReadOnly(true);
    lAutoBackup = Add<TLabel>(tsConvEditor, "lAutoBackup", 58288);
    lAutoBackup->SetFlowJoin(true);

    // Spell check.
    tsSpellCheck = AddSheet("tsSpellCheck");
    xbEnableSpellCheck = Add<TCheckBox>(tsSpellCheck, "xbEnableSpellCheck", 83472);
    gbAutoSpellCheck = Add<TGroupBox>(tsSpellCheck, "gbAutoSpellCheck", 83696);
    xbAutoSpellCheckLocEdit = Add<TCheckBox>(gbAutoSpellCheck, "xbAutoSpellCheckLocEdit", 83459);
    xbInteractiveCheckOnEnterLocEdit = Add<TCheckBox>(gbAutoSpellCheck, "xbInteractiveCheckOnEnterLocEdit", 83461);
    xbInteractiveCheckOnExitLocEdit = Add<TCheckBox>(gbAutoSpellCheck, "xbInteractiveCheckOnExitLocEdit", 83462);
    lSpellCheckOptionsLocEdit = Add<TLabel>(gbAutoSpellCheck, "lSpellCheckOptionsLocEdit", 83463);
    xbCheckSpellingLocEdit = Add<TCheckBox>(gbAutoSpellCheck, "xbCheckSpellingLocEdit", 63665);
    xbCheckGrammarLocEdit = Add<TCheckBox>(gbAutoSpellCheck, "xbCheckGrammarLocEdit", 83464);
    mLocEditSpellCheckOptions = Add<TMemo>(gbAutoSpellCheck, "mLocEditSpellCheckOptions");
    mLocEditSpellCheckOptions->SetReadOnly(true);
    lSpellingErrorColor = Add<TLabel>(gbAutoSpellCheck, "lSpellingErrorColor", 83469);
    pTextColorSpellingError = Add<TPanel>(gbAutoSpellCheck, "pTextColorSpellingError");
    lGrammaticalErrorColor = Add<TLabel>(gbAutoSpellCheck, "lGrammaticalErrorColor", 83470);
    pTextColorGrammaticalError = Add<TPanel>(gbAutoSpellCheck, "pTextColorGrammaticalError");
    lSpellingAndGrammaticalErrorsColor = Add<TLabel>(gbAutoSpellCheck, "lSpellingAndGrammaticalErrorsColor", 83471);
    pTextColorSpellingAndGrammaticalError = Add<TPanel>(gbAutoSpellCheck, "pTextColorSpellingAndGrammaticalError");
    lSpellCheckConversationReferral = Add<TLabel>(gbAutoSpellCheck, "lSpellCheckConversationReferral", 83695);
    // Hiding these does not drop their settings: LoadFromOptions still fills the check boxes and
    // colours among them, and SaveToOptions still reads them back.
    for (TControl* hidden : std::initializer_list<TControl*>{
             xbInteractiveCheckOnEnterLocEdit, xbInteractiveCheckOnExitLocEdit, lSpellCheckOptionsLocEdit,
             xbCheckGrammarLocEdit, lGrammaticalErrorColor, pTextColorGrammaticalError,
             lSpellingAndGrammaticalErrorsColor, pTextColorSpellingAndGrammaticalError,
             lSpellCheckConversationReferral})
        hidden->SetVisible(false);
    gbConvSpellCheck = Add<TGroupBox>(tsSpellCheck, "gbConvSpellCheck", 83465);
    xbAutoSpellCheckConvEdit = Add<TCheckBox>(gbConvSpellCheck, "xbAutoSpellCheckConvEdit", 83460);
    xbInteractiveCheckOnEnterConvEdit = Add<TCheckBox>(gbConvSpellCheck, "xbInteractiveCheckOnEnterConvEdit", 83461);
    xbInteractiveCheckOnExitConvEdit = Add<TCheckBox>(gbConvSpellCheck, "xbInteractiveCheckOnExitConvEdit", 83462);
    lSpellCheckOptionsConvEdit = Add<TLabel>(gbConvSpellCheck, "lSpellCheckOptionsConvEdit", 83463);
    xbCheckSpellingConvEdit = Add<TCheckBox>(gbConvSpellCheck, "xbCheckSpellingConvEdit", 63665);
    xbCheckGrammarConvEdit = Add<TCheckBox>(gbConvSpellCheck, "xbCheckGrammarConvEdit", 83464);
    for (TControl* hidden : std::initializer_list<TControl*>{lSpellCheckOptionsConvEdit, xbCheckSpellingConvEdit,
                                                             xbCheckGrammarConvEdit})
        hidden->SetVisible(false);
    lSpellCheckTempLex = Add<TLabel>(tsSpellCheck, "lSpellCheckTempLex", 84603);
    rbSpellCheckClearTempLex = Add<TRadioButton>(tsSpellCheck, "rbSpellCheckClearTempLex", 84604);
    rbSpellCheckKeepTempLex = Add<TRadioButton>(tsSpellCheck, "rbSpellCheckKeepTempLex", 84605);

    // Sound.
    tsSound = AddSheet("tsSound");
    xbSoundsInArea = Add<TCheckBox>(tsSound, "xbSoundsInArea", 7886);
    xbAreaAmbientSound = Add<TCheckBox>(tsSound, "xbAreaAmbientSound", 7884);
    xbAreaMusic = Add<TCheckBox>(tsSound, "xbAreaMusic", 7885);
    lAmbientMusicVolume = Add<TLabel>(tsSound, "lAmbientMusicVolume", 63813);
    tbVolumeMusic = Add<TTrackBar>(tsSound, "tbVolumeMusic");
    tbVolumeMusic->SetMax(127);
    l2D3DBias = Add<TLabel>(tsSound, "l2D3DBias", 67618);
    l2D = Add<TLabel>(tsSound, "l2D", 67644);
    tb2D3DBias = Add<TTrackBar>(tsSound, "tb2D3DBias");
    // The bar counts in hundredths of the bias, so 0 to 200 stands for 0.0 to 2.0.
    tb2D3DBias->SetMax(200);
    l3D = Add<TLabel>(tsSound, "l3D", 67645);
    l3D->SetFlowJoin(true);
    // The scale under the bias bar: its ends and its middle under the bar's (an empty label
    // puts it in the bars' column).
    Add<TLabel>(tsSound, "lBiasScale")->SetCaption(u"");
    pBiasScale = Add<TPanel>(tsSound, "pBiasScale");
    pBiasScale->SetBevelOuter(bvNone);
    pBiasScale->SetHeight(17);
    lBiasMin = Add<TLabel>(pBiasScale, "lBiasMin");
    lBiasMin->SetAlign(alLeft);
    lBiasMax = Add<TLabel>(pBiasScale, "lBiasMax");
    lBiasMax->SetAlign(alRight);
    lBiasMid = Add<TLabel>(pBiasScale, "lBiasMid");
    // With automatic sizing off, the label fills the space between the two end labels and its text
    // is centred there.
    lBiasMid->SetAutoSize(false);
    lBiasMid->SetAlignment(taCenter);
    lBiasMid->SetAlign(alClient);
    xbShowListener = Add<TCheckBox>(tsSound, "xbShowListener", 68709);
    lSound3DProviders = Add<TLabel>(tsSound, "lSound3DProviders", 7887);
    lbSound3DProviders = Add<TListBox>(tsSound, "lbSound3DProviders");
    tbVolumeAmbientSound = Add<TTrackBar>(tsSound, "tbVolumeAmbientSound");
    for (TControl* hidden : std::initializer_list<TControl*>{lSound3DProviders, lbSound3DProviders, tbVolumeAmbientSound})
        hidden->SetVisible(false);

    // Language.
    tsLanguage = AddSheet("tsLanguage");
    // The heading has a line of its own; the talk table's language stands beside its choice.
    lLanguageEditing = Add<TLabel>(tsLanguage, "lLanguageEditing", 84314);
    lLanguageEditing->SetWordWrap(true);
    rbLanguageDefault = Add<TRadioButton>(tsLanguage, "rbLanguageDefault", 84313);
    stLanguageDefault = Add<TStaticText>(tsLanguage, "stLanguageDefault");
    stLanguageDefault->SetFlowJoin(true);
    rbLanguageUseSpecified = Add<TRadioButton>(tsLanguage, "rbLanguageUseSpecified", 84315);
    lbLanguages = Add<TListBox>(tsLanguage, "lbLanguages");
    mLanguageHelp = Add<TMemo>(tsLanguage, "mLanguageHelp");
    mLanguageHelp->SetReadOnly(true);

    for (TPanel* panel : {pBackgroundColor, pPlrTextColor, pNPCTextColor, pConvBackColor, pTextColorSpellingError,
                          pTextColorGrammaticalError, pTextColorSpellingAndGrammaticalError}) {
        panel->SetBevelOuter(bvLowered);
        panel->SetWidth(60);
        panel->SetHeight(21);
    }
    // Both dialogs are owned by the form and reused for each pick, which is why the pickers set
    // the current colour or font before each use.
    dlgColor = new TColorDialog(this);
    dlgFont = new TFontDialog(this);

    // Handlers.
    OnShow = [this](TObject* s) { FormShow(s); };
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    tvOptions->OnChange = [this](TObject* s, TTreeNode* n) { tvOptionsChange(s, n); };
    tvOptions->OnChanging = [this](TObject* s, TTreeNode* n, bool& allow) { tvOptionsChanging(s, n, allow); };
    xbEnableSpellCheck->OnClick = [this](TObject* s) { xbEnableSpellCheckClick(s); };
    xbAutoSpellCheckLocEdit->OnClick = [this](TObject* s) { xbAutoSpellCheckLocEditClick(s); };
    xbAutoSpellCheckConvEdit->OnClick = [this](TObject* s) { xbAutoSpellCheckConvEditClick(s); };
    xbAreaShowSpawnpointMarkers->OnClick = [this](TObject* s) { xbAreaShowMarkersClick(s); };
    xbAreaShowDoorOrientation->OnClick = [this](TObject* s) { xbAreaShowMarkersClick(s); };
    xbAutoBackup->OnClick = [this](TObject* s) { xbAutoBackupClick(s); };
    xbUseGameTexturePack->OnClick = [this](TObject* s) { xbUseGameTexturePackClick(s); };
    rbLanguageDefault->OnClick = [this](TObject* s) { rbLanguageClick(s); };
    rbLanguageUseSpecified->OnClick = [this](TObject* s) { rbLanguageClick(s); };
    pBackgroundColor->OnClick = [this](TObject* s) { pBackgroundColorClick(s); };
    // These swatches change only themselves. The conversation swatches below go to TextColorClick
    // instead, which also recolours the label beside them.
    for (TPanel* panel : {pTextColorSpellingError, pTextColorGrammaticalError, pTextColorSpellingAndGrammaticalError})
        panel->OnClick = [this](TObject* s) { pColorClick(s); };
    for (TControl* control : std::initializer_list<TControl*>{
             pPlrTextColor, lPlrTextColor, pNPCTextColor, lNPCTextColor, pConvBackColor, lConvBackColor,
             lSpellingErrorColor, lGrammaticalErrorColor, lSpellingAndGrammaticalErrorsColor})
        control->OnClick = [this](TObject* s) { TextColorClick(s); };
    // The swatches are reached with Tab as the buttons beside them are: Space opens the colour
    // dialog a click opens (Return stays the dialog's OK), and the swatch stands out while it has
    // the keyboard.
    for (TPanel* panel : {pBackgroundColor, pPlrTextColor, pNPCTextColor, pConvBackColor, pTextColorSpellingError,
                          pTextColorGrammaticalError, pTextColorSpellingAndGrammaticalError}) {
        panel->SetTabStop(true);
        // Captures the panel by value, since the loop variable is gone by the time a key arrives.
        panel->OnKeyDown = [panel](TObject*, uint16_t& key, TShiftState shift) {
            // Only a plain Space counts; with Shift, Ctrl or Alt held the key is left for others
            // to handle.
            if (key != VK_SPACE || shift != 0) return;
            // Clearing the key marks it as used, so it is not processed further after the colour
            // dialog closes.
            key = 0;
            // Goes through the panel's own OnClick, so the keyboard follows whichever click
            // handler that swatch was given.
            plat::rtl::Fire(panel->OnClick, panel);
        };
        panel->OnEnter = [panel](TObject*) { panel->SetBevelOuter(bvRaised); };
        panel->OnExit = [panel](TObject*) { panel->SetBevelOuter(bvLowered); };
    }
    bScriptFont->OnClick = [this](TObject* s) { bScriptFontClick(s); };
    bScriptTemplateDir->OnClick = [this](TObject* s) { bScriptTemplateDirClick(s); };

    // 1. Localisation.
    LocalizeControls(this, table_.data());
    // 2. The tree: one root per page.
    tvOptions->Items().Clear();
    // The page number goes into the node's data because a node's position is no guide to its page:
    // RemovePage and KeepPages may delete nodes before it.
    for (int page = 0; page < kPageCount; ++page) {
        CExoString caption = FormatTlkString(kPages[page].captionStrRef);
        // The pages share their names with menu commands, whose access marks are no part of a page name.
        tvOptions->Items().AddObject(nullptr, StripHotkey(Wide(caption.Text() ? caption.Text() : "")), AsData(page));
    }
    // 3. The marker sizes: 1 to 50 with the shared number-entry handlers.
    for (TEdit* box : {eAreaSpawnpointMarkerHeight, eAreaSpawnpointMarkerWidth}) {
        // Enter reaches the box before the default button, so it acts as leaving the box.
        box->SetWantReturn(true);
        box->OnChange = [](TObject* s) { FilterEditIntegerText(s); };
        box->OnKeyDown = [](TObject* s, uint16_t& key, TShiftState shift) { EditEnterKeyDown(s, key, shift); };
        box->OnEnter = [this](TObject* s) { MarkerSizeEnter(s); };
        box->OnExit = [this](TObject* s) { MarkerSizeExit(s); };
    }
    // 4. The texture packs.
    for (const NumberedName& pack : kTexturePacks)
        cbTexturePack->Items().AddObject(Tlk(pack.strRef), AsData(pack.number));
    // 5. The two memo texts.
    mLocEditSpellCheckOptions->SetText(Tlk(83468));
    mLanguageHelp->SetText(Tlk(110123));
    // 6. The colour frame.
    fraScriptEditorColor = new TfraScriptEditorColor(this);
    // The frame is made after LocalizeControls has run, so that call cannot have reached the frame
    // or its controls.
    fraScriptEditorColor->SetParent(pScriptEditorColors);
    fraScriptEditorColor->SetAlign(alClient);
    // 7. Ticks and the bias scale.
    tbVolumeMusic->SetTick(64);
    // Position 100 is a bias of 1.0, the value the middle label of the scale shows.
    tb2D3DBias->SetTick(100);
    lBiasMin->SetCaption(Wide(FormatTlkText("%0.1f", {0.0})));
    lBiasMid->SetCaption(Wide(FormatTlkText("%0.1f", {1.0})));
    lBiasMax->SetCaption(Wide(FormatTlkText("%0.1f", {2.0})));
    // 8. The editing languages.
    FillLanguages();
    // 9. No tabs: the tree chooses the page. The Spell Check page stays the
    // active one until a node is chosen.
    for (int page = 0; page < kPageCount; ++page) Sheet(page)->SetTabVisible(false);
    pcOptions->SetActivePage(tsSpellCheck);
}

TdlgOptions::~TdlgOptions() = default;

// Fills the list of editing languages and names the talk table's own language beside the default
// choice. Runs from the constructor after the list exists; it does not clear the list, so a second
// call would add the rows again.
void TdlgOptions::FillLanguages() {
    for (const NumberedName& language : kLanguages)
        lbLanguages->Items().AddObject(Tlk(language.strRef), AsData(language.number));
    // The caption used when no talk table is loaded or its language has no row in the list.
    UString shown = Tlk(63838);
    if (g_pTlkTable) {
        // The talk table's number is compared with the number each row carries, not with the row's
        // index: language 128 matches row 6.
        const int32_t own = static_cast<int32_t>(g_pTlkTable->GetLanguageID());
        for (int i = 0; i < lbLanguages->Items().Count(); ++i)
            if (FromData(lbLanguages->Items().Objects(i)) == own) shown = lbLanguages->Items()[i];
    }
    stLanguageDefault->SetCaption(shown);
}

// ---- filling and storing helpers ----

void TdlgOptions::FillNumber(TEdit* box, TUpDown* upDown, int32_t value) {
    // Only the up-down is limited to its range; the box shows the stored value as it is. A marker
    // height of 80 puts the up-down at 50 and "80" in the box.
    upDown->SetPosition(static_cast<int16_t>(std::clamp<int32_t>(value, upDown->Min(), upDown->Max())));
    // Written after the up-down is moved, so the box ends with the stored value even if the
    // up-down has put its own position there.
    box->SetText(Wide(std::to_string(value)));
    // Read back from the box rather than kept from the number, so whatever the box made of the
    // text is what later comparisons use.
    filledText_[box] = box->Text();
}

// Returns the folder to store. Text equal to what was filled in gives back the original string,
// because the box may show a host path while the setting holds the program's form.
std::string TdlgOptions::StoredFolder(TEdit* box, const std::string& original) const {
    auto filled = filledText_.find(box);
    // Compares the text, not whether it was edited: a change typed and then undone still returns
    // the original.
    if (filled != filledText_.end() && filled->second == box->Text()) return original;
    const std::string text = Narrow(box->Text());
    // A host path typed or chosen goes back into the program's form; anything else is kept as typed.
    if (!text.empty() && text.front() == '/') {
        // Where FromHost has no program form for the path, its result is empty and the typed path
        // is stored instead of being lost.
        const std::string program = plat::sys::FromHost(text);
        if (!program.empty()) return program;
    }
    return text;
}

// Returns the number to store for a box. Unchanged text gives the original back, even one outside
// the box's range; changed text is read and limited to the range of the up-down tied to the box.
int32_t TdlgOptions::StoredNumber(TEdit* box, int32_t original) const {
    auto filled = filledText_.find(box);
    if (filled != filledText_.end() && filled->second == box->Text()) return original;
    // Stays null for a box that none of these up-downs is tied to, and the number is then returned
    // without limits.
    const TUpDown* upDown = nullptr;
    for (TUpDown* candidate : {udMarkerHeight, udMarkerWidth, udUndo, udPlrDefaultDelay, udNPCDefaultDelay, udAutoBackup})
        if (candidate->Associate() == box) upDown = candidate;
    const std::string text = Narrow(box->Text());
    const int32_t value = LeadingInteger(CExoString(text.c_str(), static_cast<int>(text.size())));
    // OK has already refused a changed number out of range in visible, enabled boxes. The limit
    // still matters for boxes that check skips, such as marker sizes switched off: 99 there is
    // stored as 50.
    return upDown ? std::clamp<int32_t>(value, upDown->Min(), upDown->Max()) : value;
}

// The position is remembered as the bar reports it, so a value the bar has limited to its own
// range still counts as untouched afterwards.
void TdlgOptions::FillTrack(TTrackBar* bar, int32_t position) {
    bar->SetPosition(position);
    filledPosition_[bar] = bar->Position();
}

// A bar that was never filled counts as touched, so its position is stored.
bool TdlgOptions::TrackUntouched(TTrackBar* bar) const {
    auto filled = filledPosition_.find(bar);
    return filled != filledPosition_.end() && filled->second == bar->Position();
}

// Shows the low 24 bits and remembers them as shown. With StoredColor this keeps the high byte of
// a setting: 0x02123456 is shown as 0x00123456 and goes back as 0x02123456 if the swatch still has
// that colour.
void TdlgOptions::FillColor(TPanel* panel, TColor color) {
    panel->SetColor(ShownColor(color));
    filledColor_[panel] = panel->Color();
}

TColor TdlgOptions::StoredColor(TPanel* panel, TColor original) const {
    auto filled = filledColor_.find(panel);
    // Picking the colour already shown counts as no change, so the original with its high byte is
    // kept.
    if (filled != filledColor_.end() && filled->second == panel->Color()) return original;
    return panel->Color();
}

// For settings held as integers, where a non-zero value means checked. Remembering the state lets
// StoreFlag tell a user's change from a value that merely looks the same.
void TdlgOptions::FillFlag(TCheckBox* box, bool checked) {
    box->SetChecked(checked);
    filledState_[box] = box->State();
}

// Leaves the flag alone while the box is as filled, so a stored 5 stays 5 and is not turned into
// 1. After a change the flag becomes 0 or 1.
void TdlgOptions::StoreFlag(TCheckBox* box, int32_t& flag) const {
    auto filled = filledState_.find(box);
    if (filled != filledState_.end() && filled->second == box->State()) return;
    flag = box->Checked() ? 1 : 0;
}

namespace {

// The radio pair's value: 0 first, 1 second; neither leaves it.
void FillPair(TRadioButton* first, TRadioButton* second, int32_t value) {
    // Both are cleared first, so a value such as 7 leaves the pair empty even when the dialog was
    // filled before.
    first->SetChecked(false);
    second->SetChecked(false);
    if (value == 0) first->SetChecked(true);
    if (value == 1) second->SetChecked(true);
}

// Counterpart of FillPair: with neither button checked the value is not touched, so a 7 survives
// until the user chooses one.
void StorePair(const TRadioButton* first, const TRadioButton* second, int32_t& value) {
    if (first->Checked()) value = 0;
    else if (second->Checked()) value = 1;
}

}  // namespace

// ---- filling ----

void TdlgOptions::LoadFromOptions(TKRTOptions* options) {
    // The pointer is kept, not a copy. SaveToOptions and PickColor write through it, and with a
    // null pointer SaveToOptions does nothing.
    options_ = options;
    if (!options) return;
    TKRTOptions& S = *options;
    // Setting a check box can fire its click handler. The flag makes the enabling handlers return
    // at once, so they don't act on a half-filled form. It must be cleared again on each way out
    // after this point.
    filling_ = true;
    // General.
    xbShowWelcome->SetChecked(S.ShowWelcome);
    xbVerifyOnSave->SetChecked(S.VerifyOnSave);
    // Integer flags go through FillFlag so that an unusual non-zero value can survive. Settings
    // stored as plain true or false have nothing to lose and are set directly.
    FillFlag(xbWarnReservedNameSpace, S.NameSpaceWarning != 0);
    FillFlag(xbWarnCreatureSpells, S.CreatureSpells != 0);
    FillFlag(xbWarnInventory, S.Inventory != 0);
    FillFlag(xbWarnColorDepth, S.ColorDepth != 0);
    FillFlag(xbWarnCharacterSet, S.CharacterSet != 0);
    xbUseEnvironmentMapping->SetChecked(S.UseEnvironmentMapping);
    FillFlag(xbWarnResourceInHak, S.ResourceInHak != 0);
    FillFlag(xbWarnStandardResource, S.StandardResourceWarning != 0);
    xbCreateBackupModules->SetChecked(S.CreateBackupModules);
    xbMinimizeOnTest->SetChecked(S.MinimizeOnTest);
    // Area.
    FillColor(pBackgroundColor, S.BackgroundColor);
    xbAreaShowSpawnpointMarkers->SetChecked(S.ShowSpawnpointMarkers);
    FillNumber(eAreaSpawnpointMarkerHeight, udMarkerHeight, S.SpawnpointMarkerHeight);
    FillNumber(eAreaSpawnpointMarkerWidth, udMarkerWidth, S.SpawnpointMarkerWidth);
    // The click handler is held back by filling_, so the size boxes are switched off by a direct
    // call.
    if (!S.ShowSpawnpointMarkers) EnableMarkers(false);
    xbAreaShowDoorOrientation->SetChecked(S.ShowDoorOrientation);
    xbUseGameTexturePack->SetChecked(S.UseGameTexturePack);
    EnableTexturePackChoice(S.UseGameTexturePack);
    // A pack number without a row falls back to the first row. Since a row is then selected,
    // saving stores that row's number, 0, in place of the unknown one.
    int pack = 0;
    for (int i = 0; i < cbTexturePack->Items().Count(); ++i)
        if (FromData(cbTexturePack->Items().Objects(i)) == S.TexturePack) pack = i;
    cbTexturePack->SetItemIndex(pack);
    FillNumber(eUndo, udUndo, S.UndoStackSize);
    xbEnableTabs->SetChecked(S.EnableTabs);
    // Script editor.
    eScriptFontName->SetText(Wide(S.FontName));
    eScriptFontSize->SetText(Wide(std::to_string(S.FontSize)));
    filledText_[eScriptFontSize] = eScriptFontSize->Text();
    // A full folder reads as the file system has it; the program's own form stays in the settings.
    // A relative one is shown as stored, since it is taken from where the program runs.
    const bool fullFolder = S.Templates.size() > 2 && S.Templates[1] == ':';
    eScriptTemplateDir->SetText(
        Wide(fullFolder ? ShownPath(CExoString(S.Templates.c_str())).Text() : S.Templates.c_str()));
    // Remembers the shown form of the folder, so StoredFolder can return S.Templates exactly when
    // the text is left alone.
    filledText_[eScriptTemplateDir] = eScriptTemplateDir->Text();
    // A value other than 0, 1 or 2 leaves the state of the box as it is. That state is remembered
    // just below, so the unusual value stays in the settings unless the user changes the box.
    if (S.AutoCompile == 0) xbAutoCompile->SetState(cbUnchecked);
    else if (S.AutoCompile == 1) xbAutoCompile->SetState(cbChecked);
    else if (S.AutoCompile == 2) xbAutoCompile->SetState(cbGrayed);
    filledState_[xbAutoCompile] = xbAutoCompile->State();
    xbScriptGenerateDebugInfo->SetChecked(S.GenerateDebugInfo);
    fraScriptEditorColor->Options = options;
    // Reads the font name and size boxes, so it has to come after they are filled.
    ApplyFontToPreview();
    // The frame numbers its colours by list item and the settings by their own order;
    // SettingOfItem translates between them here and again in SaveToOptions.
    for (int item = 0; item < TfraScriptEditorColor::kColorCount; ++item)
        fraScriptEditorColor->SavedColors[static_cast<size_t>(item)] =
            TfraScriptEditorColor::SettingColor(S, TfraScriptEditorColor::SettingOfItem(item));
    // Runs once SavedColors is complete, because those are the colours the frame goes back to.
    fraScriptEditorColor->RevertColors();
    // Conversation editor.
    FillNumber(ePlrDefaultDelay, udPlrDefaultDelay, S.PlrDefaulDelay);
    FillNumber(eNPCDefaultDelay, udNPCDefaultDelay, S.NPCDefaulDelay);
    chbTextPopup->SetChecked(S.TextPopup);
    chbShowName->SetChecked(S.ShowNames);
    FillColor(pPlrTextColor, S.PlayerTextColor);
    // Takes the colour from the swatch and not from the setting, so the label gets the 24-bit form
    // that is shown.
    lPlrTextColor->Font().SetColor(pPlrTextColor->Color());
    FillColor(pNPCTextColor, S.NPCTextColor);
    lNPCTextColor->Font().SetColor(pNPCTextColor->Color());
    FillColor(pConvBackColor, S.ConvBackgroundColor);
    lConvBackColor->Font().SetColor(pConvBackColor->Color());
    FillPair(rbSrcToDest, rbDestToSrc, S.ConvLinkPasteMode);
    FillPair(rbSrcToDest2, rbDestToSrc2, S.ConvLinkLinkMode);
    xbAutoBackup->SetChecked(S.AutoBackup);
    FillNumber(eAutoBackup, udAutoBackup, S.AutoBackupInterval);
    // Spell check.
    if (S.SpellCheckAvailable) {
        xbEnableSpellCheck->SetEnabled(true);
        xbEnableSpellCheck->SetChecked(S.EnableSpellCheck);
    } else {
        // Without a spelling checker the setting is switched off at once, whatever the answer.
        S.EnableSpellCheck = false;
        xbEnableSpellCheck->SetChecked(false);
        xbEnableSpellCheck->SetEnabled(false);
        // Removes the tree node only. The sheet and its controls stay, so the fills below work as
        // usual, and FormShow moves the dialog off a page that the tree no longer lists.
        RemovePage(pgSpellCheck);
    }
    xbAutoSpellCheckLocEdit->SetChecked(S.AutoSpellCheckLoc);
    xbInteractiveCheckOnEnterLocEdit->SetChecked(S.InteractiveCheckOnEnterLoc);
    xbInteractiveCheckOnExitLocEdit->SetChecked(S.InteractiveCheckOnExitLoc);
    xbCheckSpellingLocEdit->SetChecked(S.CheckSpellingLoc);
    xbCheckGrammarLocEdit->SetChecked(S.CheckGrammarLoc);
    FillColor(pTextColorSpellingError, S.TextColorSpellingError);
    FillColor(pTextColorGrammaticalError, S.TextColorGrammaticalError);
    FillColor(pTextColorSpellingAndGrammaticalError, S.TextColorSpellingAndGrammaticalError);
    xbAutoSpellCheckConvEdit->SetChecked(S.AutoSpellCheckConv);
    xbInteractiveCheckOnEnterConvEdit->SetChecked(S.InteractiveCheckOnEnterConv);
    xbInteractiveCheckOnExitConvEdit->SetChecked(S.InteractiveCheckOnExitConv);
    xbCheckSpellingConvEdit->SetChecked(S.CheckSpellingConv);
    xbCheckGrammarConvEdit->SetChecked(S.CheckGrammarConv);
    rbSpellCheckClearTempLex->SetChecked(S.ClearIgnoreChangeAllLists);
    rbSpellCheckKeepTempLex->SetChecked(!S.ClearIgnoreChangeAllLists);
    // Must follow the two automatic-check boxes above, since it reads them to decide which further
    // boxes are enabled.
    EnableSpellCheckControls(S.EnableSpellCheck);
    // Sound.
    xbSoundsInArea->SetChecked(S.EnableAreaSounds);
    xbAreaAmbientSound->SetChecked(S.EnableAreaAmbientSound);
    xbAreaMusic->SetChecked(S.EnableAreaMusic);
    FillTrack(tbVolumeMusic, S.AmbientMusicVolume);
    // A bias of 1.25 becomes position 125; the cast drops a remaining fraction. The limits keep a
    // very large stored value within 32 bits, where the conversion would otherwise be undefined.
    FillTrack(tb2D3DBias, static_cast<int32_t>(std::clamp(S.Bias2D3D * 100.0, -2.0e9, 2.0e9)));
    xbShowListener->SetChecked(S.ShowListenerPosition);
    // Language.
    rbLanguageDefault->SetChecked(S.UseDefault);
    rbLanguageUseSpecified->SetChecked(!S.UseDefault);
    // Cleared first, so a language number that has no row leaves nothing selected. SaveToOptions
    // then keeps that number instead of storing another one.
    lbLanguages->SetItemIndex(-1);
    for (int i = 0; i < lbLanguages->Items().Count(); ++i)
        if (FromData(lbLanguages->Items().Objects(i)) == S.LanguageID) lbLanguages->SetItemIndex(i);
    // Called directly because rbLanguageClick does nothing while filling_ is set.
    UpdateLanguageControls();
    filling_ = false;
}

// ---- storing ----

void TdlgOptions::SaveToOptions() {
    // Without a settings object there is nowhere to write, and the controls are left as they are.
    if (!options_) return;
    TKRTOptions& S = *options_;
    // General.
    S.ShowWelcome = xbShowWelcome->Checked();
    S.VerifyOnSave = xbVerifyOnSave->Checked();
    StoreFlag(xbWarnReservedNameSpace, S.NameSpaceWarning);
    StoreFlag(xbWarnCreatureSpells, S.CreatureSpells);
    StoreFlag(xbWarnInventory, S.Inventory);
    StoreFlag(xbWarnColorDepth, S.ColorDepth);
    StoreFlag(xbWarnCharacterSet, S.CharacterSet);
    S.UseEnvironmentMapping = xbUseEnvironmentMapping->Checked();
    StoreFlag(xbWarnResourceInHak, S.ResourceInHak);
    StoreFlag(xbWarnStandardResource, S.StandardResourceWarning);
    S.CreateBackupModules = xbCreateBackupModules->Checked();
    S.MinimizeOnTest = xbMinimizeOnTest->Checked();
    // Area.
    S.BackgroundColor = StoredColor(pBackgroundColor, S.BackgroundColor);
    S.ShowSpawnpointMarkers = xbAreaShowSpawnpointMarkers->Checked();
    S.SpawnpointMarkerHeight = StoredNumber(eAreaSpawnpointMarkerHeight, S.SpawnpointMarkerHeight);
    S.SpawnpointMarkerWidth = StoredNumber(eAreaSpawnpointMarkerWidth, S.SpawnpointMarkerWidth);
    S.ShowDoorOrientation = xbAreaShowDoorOrientation->Checked();
    S.UseGameTexturePack = xbUseGameTexturePack->Checked();
    // The stored number is the one carried by the selected row. With no selection the setting
    // keeps its value.
    if (cbTexturePack->ItemIndex() >= 0) S.TexturePack = FromData(cbTexturePack->Items().Objects(cbTexturePack->ItemIndex()));
    S.UndoStackSize = StoredNumber(eUndo, S.UndoStackSize);
    S.EnableTabs = xbEnableTabs->Checked();
    // Script editor.
    S.FontName = Narrow(eScriptFontName->Text());
    // Text that is not a whole number, an empty box for example, is stored as 10.
    S.FontSize = WholeNumber(eScriptFontSize->Text()).value_or(10);
    S.Templates = StoredFolder(eScriptTemplateDir, S.Templates);
    // The untouched rule again, for a box with three states: unchanged since filling means the
    // setting is left alone, otherwise unchecked, checked and grayed become 0, 1 and 2.
    auto autoCompile = filledState_.find(xbAutoCompile);
    if (autoCompile == filledState_.end() || autoCompile->second != xbAutoCompile->State())
        S.AutoCompile = xbAutoCompile->State() == cbGrayed ? 2 : xbAutoCompile->Checked() ? 1 : 0;
    S.GenerateDebugInfo = xbScriptGenerateDebugInfo->Checked();
    // Has to come before SavedColors is read below, so that colours changed in the frame are among
    // those stored.
    fraScriptEditorColor->CommitColors();
    for (int item = 0; item < TfraScriptEditorColor::kColorCount; ++item)
        TfraScriptEditorColor::SettingColor(S, TfraScriptEditorColor::SettingOfItem(item)) =
            fraScriptEditorColor->SavedColors[static_cast<size_t>(item)];
    // Conversation editor.
    S.PlrDefaulDelay = StoredNumber(ePlrDefaultDelay, S.PlrDefaulDelay);
    S.NPCDefaulDelay = StoredNumber(eNPCDefaultDelay, S.NPCDefaulDelay);
    S.TextPopup = chbTextPopup->Checked();
    S.ShowNames = chbShowName->Checked();
    S.PlayerTextColor = StoredColor(pPlrTextColor, S.PlayerTextColor);
    S.NPCTextColor = StoredColor(pNPCTextColor, S.NPCTextColor);
    S.ConvBackgroundColor = StoredColor(pConvBackColor, S.ConvBackgroundColor);
    StorePair(rbSrcToDest, rbDestToSrc, S.ConvLinkPasteMode);
    StorePair(rbSrcToDest2, rbDestToSrc2, S.ConvLinkLinkMode);
    S.AutoBackup = xbAutoBackup->Checked();
    S.AutoBackupInterval = StoredNumber(eAutoBackup, S.AutoBackupInterval);
    // Spell check.
    S.EnableSpellCheck = xbEnableSpellCheck->Checked();
    S.AutoSpellCheckLoc = xbAutoSpellCheckLocEdit->Checked();
    S.InteractiveCheckOnEnterLoc = xbInteractiveCheckOnEnterLocEdit->Checked();
    S.InteractiveCheckOnExitLoc = xbInteractiveCheckOnExitLocEdit->Checked();
    S.CheckSpellingLoc = xbCheckSpellingLocEdit->Checked();
    S.CheckGrammarLoc = xbCheckGrammarLocEdit->Checked();
    S.TextColorSpellingError = StoredColor(pTextColorSpellingError, S.TextColorSpellingError);
    S.TextColorGrammaticalError = StoredColor(pTextColorGrammaticalError, S.TextColorGrammaticalError);
    S.TextColorSpellingAndGrammaticalError =
        StoredColor(pTextColorSpellingAndGrammaticalError, S.TextColorSpellingAndGrammaticalError);
    S.AutoSpellCheckConv = xbAutoSpellCheckConvEdit->Checked();
    S.InteractiveCheckOnEnterConv = xbInteractiveCheckOnEnterConvEdit->Checked();
    S.InteractiveCheckOnExitConv = xbInteractiveCheckOnExitConvEdit->Checked();
    S.CheckSpellingConv = xbCheckSpellingConvEdit->Checked();
    S.CheckGrammarConv = xbCheckGrammarConvEdit->Checked();
    if (rbSpellCheckClearTempLex->Checked()) S.ClearIgnoreChangeAllLists = true;
    else if (rbSpellCheckKeepTempLex->Checked()) S.ClearIgnoreChangeAllLists = false;
    // Sound.
    S.EnableAreaSounds = xbSoundsInArea->Checked();
    S.EnableAreaAmbientSound = xbAreaAmbientSound->Checked();
    S.EnableAreaMusic = xbAreaMusic->Checked();
    // An untouched bar may be showing a limited position, so the stored volume is replaced only
    // after the bar has moved.
    if (!TrackUntouched(tbVolumeMusic)) S.AmbientMusicVolume = tbVolumeMusic->Position();
    // A bias the bar can show goes back as position / 100; one beyond its
    // scale passes through unless the bar was moved.
    const double biasPosition = std::trunc(static_cast<double>(S.Bias2D3D) * 100.0);
    const bool biasShown = biasPosition >= tb2D3DBias->Min() && biasPosition <= tb2D3DBias->Max();
    if (biasShown || !TrackUntouched(tb2D3DBias)) S.Bias2D3D = static_cast<float>(tb2D3DBias->Position()) / 100.0f;
    S.ShowListenerPosition = xbShowListener->Checked();
    // Language.
    S.UseDefault = rbLanguageDefault->Checked();
    // With no row selected, the language number already in the settings is kept.
    if (lbLanguages->ItemIndex() >= 0) S.LanguageID = FromData(lbLanguages->Items().Objects(lbLanguages->ItemIndex()));
}

// The check comes before anything is stored, so a refused number leaves the settings as they were
// and the dialog open.
void TdlgOptions::bOKClick(TObject*) {
    if (!NumbersInRange()) return;
    SaveToOptions();
    SetModalResult(mrOk);
}

// Checks the changed number boxes against the ranges of their up-downs. At the first one out of
// range it brings up the page holding the box, shows a message, puts the focus there and returns
// false; further bad numbers come up at the next OK.
bool TdlgOptions::NumbersInRange() {
    for (TUpDown* upDown : {udMarkerHeight, udMarkerWidth, udUndo, udPlrDefaultDelay, udNPCDefaultDelay, udAutoBackup}) {
        auto* box = dynamic_cast<TEdit*>(upDown->Associate());
        // A hidden or disabled box could not be corrected by the user, so it must not block OK.
        if (box == nullptr || !box->Visible() || !box->Enabled()) continue;
        auto filled = filledText_.find(box);
        // A number left as it was filled passes even when out of range. A stored marker height of
        // 80 doesn't force the user to change it before saving something else.
        if (filled != filledText_.end() && filled->second == box->Text()) continue;
        const std::string text = Narrow(box->Text());
        // Reads the text the same way as StoredNumber, so the number checked here is the number
        // stored later.
        const int32_t value = LeadingInteger(CExoString(text.c_str(), static_cast<int>(text.size())));
        if (value >= upDown->Min() && value <= upDown->Max()) continue;
        // Not stored as another number behind the designer's back: the box says which.
        for (TWinControl* on = box->Parent(); on != nullptr; on = on->Parent())
            for (int page = 0; page < kPageCount; ++page)
                if (on == Sheet(page) && pcOptions->ActivePage() != Sheet(page)) pcOptions->SetActivePage(Sheet(page));
        const CExoString message = FormatTlkString(kOutOfRangeStrRef, value, static_cast<int32_t>(upDown->Min()),
                                                   static_cast<int32_t>(upDown->Max()));
        ShowMessageBox(this, message.Text(), GetTlkString(kWarningStrRef).Text(), MB_OK | MB_ICONWARNING, nullptr);
        // Done after the message is closed, and only where the box can take the focus. Selecting
        // the text lets the next typing replace the refused number.
        if (box->CanFocus()) box->SetFocus();
        box->SelectAll();
        return false;
    }
    return true;
}

void TdlgOptions::FormShow(TObject*) {
    // The page shown is one the tree lists: the Spell Check page the dialog starts on is gone
    // from the tree where spelling is unavailable, and an opener may keep only some pages.
    // The tree highlights the page shown, so that the designer sees where the dialog opened.
    TTreeNode* shown = nullptr;
    // Stops at the first node whose page is the active one.
    for (TTreeNode* node = tvOptions->Items().GetFirstNode(); node && !shown; node = node->getNextSibling())
        if (Sheet(PageOf(node)) == pcOptions->ActivePage()) shown = node;
    // No node matches the active page, so the first remaining node decides the page. With an empty
    // tree there is none, and the active page stays.
    if (TTreeNode* first = tvOptions->Items().GetFirstNode(); !shown && first) {
        shown = first;
        if (TTabSheet* sheet = Sheet(PageOf(first))) pcOptions->SetActivePage(sheet);
    }
    // Skipped when the node is already selected, so the tree isn't made to select it a second
    // time.
    if (shown != nullptr && tvOptions->Selected() != shown) tvOptions->SetSelected(shown);
    RecreateHelpWindow();
}

// ---- pages ----

void TdlgOptions::tvOptionsChange(TObject*, TTreeNode* node) {
    // A null node, or one without a valid page number, leaves the current page showing.
    if (TTabSheet* sheet = Sheet(PageOf(node))) pcOptions->SetActivePage(sheet);
}

// Leaving a page is not refused for a bad number; the range check waits for OK and brings the page
// back if needed.
void TdlgOptions::tvOptionsChanging(TObject*, TTreeNode*, bool& allow) { allow = true; }

// Opens the dialog on one page. With lock set, the tree and the other pages are disabled as well,
// so the user can work on that page only; without it, the page is merely selected and the rest
// stay usable.
void TdlgOptions::ShowOnlyPage(int page, bool lock) {
    if (lock) {
        tvOptions->SetEnabled(false);
        for (int p = 0; p < kPageCount; ++p) Sheet(p)->SetEnabled(false);
    }
    // Must follow the loop above, which disables the wanted page along with the others.
    if (TTabSheet* sheet = Sheet(page)) sheet->SetEnabled(true);
    // Selecting the node lets tvOptionsChange bring up the page. A page whose node has been
    // removed is not selected.
    for (TTreeNode* node = tvOptions->Items().GetFirstNode(); node; node = node->getNextSibling())
        if (PageOf(node) == page) tvOptions->SetSelected(node);
}

// Reduces the tree to the listed pages. A null list keeps the tree as it is, while an empty list
// removes each node. The sheets themselves remain, so the settings on pages no longer listed are
// still loaded and stored.
void TdlgOptions::KeepPages(const std::vector<int>* pages) {
    if (!pages) return;
    // Nodes are collected first and deleted afterwards, because the walk needs each node alive to
    // find its next sibling.
    std::vector<TTreeNode*> doomed;
    for (TTreeNode* node = tvOptions->Items().GetFirstNode(); node; node = node->getNextSibling())
        if (std::find(pages->begin(), pages->end(), PageOf(node)) == pages->end()) doomed.push_back(node);
    for (TTreeNode* node : doomed) tvOptions->Items().Delete(node);
}

void TdlgOptions::RemovePage(int page) {
    for (TTreeNode* node = tvOptions->Items().GetFirstNode(); node; node = node->getNextSibling())
        if (PageOf(node) == page) {
            tvOptions->Items().Delete(node);
            // Leaves at once, since the deleted node can no longer be asked for its sibling. If
            // the page has no node, as on a second load without a spelling checker, nothing
            // happens.
            return;
        }
}

// ---- enabling rules ----

void TdlgOptions::EnableSpellCheckControls(bool master) {
    // These follow the master switch alone. The boxes handled below also depend on the automatic
    // check they belong to.
    for (TControl* control : std::initializer_list<TControl*>{
             gbConvSpellCheck, xbAutoSpellCheckConvEdit, lSpellCheckOptionsConvEdit, xbCheckSpellingConvEdit,
             xbCheckGrammarConvEdit, mLocEditSpellCheckOptions, xbAutoSpellCheckLocEdit, lSpellCheckOptionsLocEdit,
             pTextColorSpellingError, lSpellingErrorColor, pTextColorGrammaticalError, lGrammaticalErrorColor,
             pTextColorSpellingAndGrammaticalError, lSpellingAndGrammaticalErrorsColor, lSpellCheckTempLex,
             rbSpellCheckClearTempLex, rbSpellCheckKeepTempLex})
        control->SetEnabled(master);
    // Both switches must be on: with spell checking enabled but the automatic check off, the two
    // interactive boxes stay disabled.
    const bool conv = master && xbAutoSpellCheckConvEdit->Checked();
    xbInteractiveCheckOnEnterConvEdit->SetEnabled(conv);
    xbInteractiveCheckOnExitConvEdit->SetEnabled(conv);
    const bool loc = master && xbAutoSpellCheckLocEdit->Checked();
    for (TControl* control : std::initializer_list<TControl*>{xbInteractiveCheckOnEnterLocEdit,
                                                              xbInteractiveCheckOnExitLocEdit, xbCheckSpellingLocEdit,
                                                              xbCheckGrammarLocEdit})
        control->SetEnabled(loc);
}

// Labels, boxes and up-downs change together. While they are disabled, NumbersInRange skips the
// sizes and StoredNumber limits any that were changed.
void TdlgOptions::EnableMarkers(bool enabled) {
    for (TControl* control : std::initializer_list<TControl*>{udMarkerHeight, eAreaSpawnpointMarkerHeight, lMarkerHeight,
                                                              udMarkerWidth, eAreaSpawnpointMarkerWidth, lMarkerWidth})
        control->SetEnabled(enabled);
}

// The sense is reversed: using the game's pack disables the choice of another one.
void TdlgOptions::EnableTexturePackChoice(bool useGamePack) {
    lTexturePack->SetEnabled(!useGamePack);
    cbTexturePack->SetEnabled(!useGamePack);
}

// Reads both radio buttons instead of the one clicked, so the result doesn't depend on which of
// them reports the change first.
void TdlgOptions::UpdateLanguageControls() {
    stLanguageDefault->SetEnabled(rbLanguageDefault->Checked());
    lbLanguages->SetEnabled(rbLanguageUseSpecified->Checked());
}

// While filling, LoadFromOptions calls EnableSpellCheckControls itself, after the boxes that
// function reads are set.
void TdlgOptions::xbEnableSpellCheckClick(TObject*) {
    if (!filling_) EnableSpellCheckControls(xbEnableSpellCheck->Checked());
}

void TdlgOptions::xbAutoSpellCheckLocEditClick(TObject*) {
    if (filling_) return;
    // The master switch need not be tested here: EnableSpellCheckControls disables this box when
    // the master is off, so a user's click means it is on.
    const bool on = xbAutoSpellCheckLocEdit->Checked();
    for (TControl* control : std::initializer_list<TControl*>{xbInteractiveCheckOnEnterLocEdit,
                                                              xbInteractiveCheckOnExitLocEdit, xbCheckSpellingLocEdit,
                                                              xbCheckGrammarLocEdit})
        control->SetEnabled(on);
}

void TdlgOptions::xbAutoSpellCheckConvEditClick(TObject*) {
    if (filling_) return;
    // Only the two interactive boxes depend on this one; the spelling and grammar boxes for
    // conversations follow the master switch.
    const bool on = xbAutoSpellCheckConvEdit->Checked();
    xbInteractiveCheckOnEnterConvEdit->SetEnabled(on);
    xbInteractiveCheckOnExitConvEdit->SetEnabled(on);
}

// Serves the spawnpoint and the door orientation boxes. It reads the spawnpoint box in both cases,
// so a click on door orientation leaves the size boxes as they should be for that setting.
void TdlgOptions::xbAreaShowMarkersClick(TObject*) {
    if (!filling_) EnableMarkers(xbAreaShowSpawnpointMarkers->Checked());
}

// The box and its up-down are switched together. A disabled interval is skipped by the range check
// on OK.
void TdlgOptions::xbAutoBackupClick(TObject*) {
    if (filling_) return;
    eAutoBackup->SetEnabled(xbAutoBackup->Checked());
    udAutoBackup->SetEnabled(xbAutoBackup->Checked());
}

void TdlgOptions::xbUseGameTexturePackClick(TObject*) {
    if (!filling_) EnableTexturePackChoice(xbUseGameTexturePack->Checked());
}

void TdlgOptions::rbLanguageClick(TObject*) {
    if (!filling_) UpdateLanguageControls();
}

// ---- pickers ----

bool TdlgOptions::PickColor(TColor& color) {
    // The argument is both the starting colour and the result. It changes only when the user
    // accepts, so callers can test the return value and leave their swatch alone on false.
    dlgColor->SetColor(color);
    // The custom colours are loaded before each use, so the dialog offers those in the current
    // settings.
    if (options_) dlgColor->CustomColors().Assign(*options_->CustomColors);
    if (!dlgColor->Execute()) return false;
    // Reduced to 24 bits like a filled swatch, so StoredColor compares like with like.
    color = ShownColor(dlgColor->Color());
    // Kept at once, whatever the Options dialog's answer.
    if (options_) options_->CustomColors->Assign(dlgColor->CustomColors());
    return true;
}

// Only the swatch changes here. The setting follows on OK, when StoredColor finds the swatch
// different from its filled colour.
void TdlgOptions::pBackgroundColorClick(TObject*) {
    TColor color = pBackgroundColor->Color();
    if (PickColor(color)) pBackgroundColor->SetColor(color);
}

void TdlgOptions::pColorClick(TObject* sender) {
    auto* panel = dynamic_cast<TPanel*>(sender);
    // A sender that is no panel gives null from the cast, matches none of the three swatches and
    // returns before panel is used.
    if (panel != pTextColorSpellingError && panel != pTextColorGrammaticalError &&
        panel != pTextColorSpellingAndGrammaticalError)
        return;
    TColor color = panel->Color();
    if (PickColor(color)) panel->SetColor(color);
}

// Opens the colour dialog for a conversation colour, whether its swatch or its label was clicked,
// and on acceptance gives both the new colour so that the label previews the text. Other senders
// match no pair and nothing happens.
void TdlgOptions::TextColorClick(TObject* sender) {
    struct Pair {
        TPanel* panel;
        TLabel* label;
    };
    const Pair pairs[] = {{pPlrTextColor, lPlrTextColor}, {pNPCTextColor, lNPCTextColor},
                          {pConvBackColor, lConvBackColor}};
    for (const Pair& pair : pairs) {
        if (sender != pair.panel && sender != pair.label) continue;
        TColor color = pair.panel->Color();
        if (PickColor(color)) {
            pair.panel->SetColor(color);
            pair.label->Font().SetColor(color);
        }
        return;
    }
}

// Takes the font from the boxes, not from the settings, so the preview follows a font that has
// been chosen but not yet stored.
void TdlgOptions::ApplyFontToPreview() {
    fraScriptEditorColor->SetFont(Narrow(eScriptFontName->Text()), WholeNumber(eScriptFontSize->Text()).value_or(8));
}

void TdlgOptions::bScriptFontClick(TObject*) {
    // Starts the dialog from the boxes, so a second visit continues from the font chosen last,
    // even before OK.
    dlgFont->Font().SetName(eScriptFontName->Text());
    dlgFont->Font().SetSize(WholeNumber(eScriptFontSize->Text()).value_or(10));
    // On cancel both boxes keep their text, and the preview call below then applies the same font
    // again.
    if (dlgFont->Execute()) {
        eScriptFontName->SetText(dlgFont->Font().Name());
        eScriptFontSize->SetText(Wide(std::to_string(dlgFont->Font().Size())));
    }
    ApplyFontToPreview();
}

void TdlgOptions::bScriptTemplateDirClick(TObject*) {
    CExoString folder = BrowseForFolder(this, GetTlkString(67260));
    // Null or empty text means there is no folder to take, and the box is left alone. A chosen
    // folder is displayed through ShownPath; StoredFolder turns a host path back into the
    // program's form on saving.
    if (folder.Text() && *folder.Text()) eScriptTemplateDir->SetText(Wide(ShownPath(folder).Text()));
}

void TdlgOptions::MarkerSizeEnter(TObject* sender) { GetMaskEditInteger(sender); }

// Passes the limits the two up-downs were given, so leaving a size box and using its arrows agree
// on 1 to 50.
void TdlgOptions::MarkerSizeExit(TObject* sender) { ClampEditInteger(sender, kMarkerMin, kMarkerMax); }
