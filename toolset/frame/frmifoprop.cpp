// The Module Properties dialog: construction, the list fillers, loading and the commit,
// the script rows, the number boxes, the hak and cached-script lists, and OK.
#include "frame/frmifoprop.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "build/hakpakdialog.h"
#include "build/reseditor.h"
#include "dialogs/dlgvartable.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/res.h"
#include "exobase/tlktable.h"
#include "frame/frame.h"
#include "module/ifo.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "script/editor/editscript.h"
#include "services/helpwindow.h"
#include "services/locedit.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/numberentry.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// These numbers tell the resource manager which kind of resource a name stands for. The script
// type feeds the event rows and the cached-script choices, the compiled type is used for measuring
// sizes, and the movie type for the start movie.
constexpr uint16_t kScriptType = 2009, kCompiledScriptType = 2010, kMovieType = 2071;
// Talk table references for the message box captions and texts, resolved through GetTlkString, or
// through FormatTlkString where a name is put into the text.
constexpr uint32_t kStrRefErrorCaption = 63838, kStrRefWarningCaption = 63840, kStrRefEmptyName = 67257,
                   kStrRefHakChange = 67258, kStrRefMissingHak = 67259, kStrRefBadXPScale = 52979,
                   kStrRefHaksNotAttached = 67261, kStrRefHakUnreadable = 113500;

// Text() may be null, so a null is turned into an empty string before ToUString reads it.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
// The way back from a control's text to the engine's string type, by way of the ANSI form. List
// comparisons and the commit both go through here.
CExoString Narrow(const UString& text) { return CExoString(plat::rtl::ToAnsi(text).c_str()); }
CExoString ResRefText(const CResRef& resRef) { return CExoString(resRef); }

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// is what bytes above 127 would be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The folder of an alias in host form; "" without the base services.
std::string AliasFolder(const char* alias) {
    // Both the base object and its alias table are checked, so the dialog can be built without
    // them. The fillers then see an empty folder and offer no files.
    if (!g_pExoBase || !g_pExoBase->Aliases) return {};
    const CExoString path = g_pExoBase->Aliases->GetAliasPath(CExoString(alias));
    return path.IsEmpty() ? std::string() : plat::sys::ToHost(path.Text());
}

// The file names (lower case, no extension) of the folder's files with the extension, in
// the order the folder lists them.
std::vector<std::string> FilesWithExtension(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    std::error_code error;
    // An empty folder name or a path that is not a directory gives an empty list. The error_code
    // overload reports a failed lookup through its argument instead of throwing.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::filesystem::path& path = entry.path();
        // path.extension() includes the dot, so "Foo.HAK" gives ".hak" and matches the extension
        // "hak". Just the file's side is lowered here, so the caller must pass the extension in
        // lower case.
        if (Lower(path.extension().string()) != "." + extension) continue;
        const std::string stem = Lower(path.stem().string());
        // Names that fail IsPlainFileName are dropped here and are not offered as a choice.
        if (!stem.empty() && IsPlainFileName(CExoString(stem.c_str()))) names.push_back(stem);
    }
    return names;
}

// Returns the first match, or -1, which can go straight to SetItemIndex as "nothing selected".
// CompareNoCase is true on a match, unlike strcmp, which gives 0.
int IndexOfNoCase(plat::rtl::TStrings& list, const CExoString& name) {
    for (int i = 0; i < list.Count(); ++i)
        if (Narrow(list[i]).CompareNoCase(name)) return i;
    return -1;
}

// The size of a compiled script in bytes; 0 when no source has it.
uint32_t CompiledScriptSize(const CExoString& name) {
    if (!g_pExoResMan) return 0;
    const CResRef resRef(name);
    if (!g_pExoResMan->Exists(resRef, kCompiledScriptType)) return 0;
    // The manager may already hold an object for this script, and that one is used first.
    // Otherwise a temporary CRes is attached, just long enough to ask for the size.
    CRes* res = g_pExoResMan->GetResObject(resRef, kCompiledScriptType);
    // Declared outside the branch so that the temporary object lives until the size has been read.
    // It is destroyed on return, and a non-null pointer marks the object as this function's own.
    std::unique_ptr<CRes> attached;
    if (!res) {
        attached = std::make_unique<CRes>();
        g_pExoResMan->SetResObject(resRef, kCompiledScriptType, attached.get());
        res = attached.get();
    }
    uint32_t size = 0;
    // The size is read between Demand and Release, while the data is held. When Demand fails there
    // is nothing to release and the size stays 0.
    if (res->Demand()) {
        size = res->GetSize();
        res->Release();
    }
    // An object that came from GetResObject is handed back to the manager. The temporary one is
    // not, because its unique_ptr disposes of it.
    if (!attached) g_pExoResMan->ReleaseResObject(res);
    return size;
}

// Ties a script box, by its control name, to the field it edits and to the talk table reference of
// the label beside it.
struct EventRow {
    const char* combo;
    const char* label;  // the module information's field
    int32_t strRef;
};
// The rows in the order they show.
constexpr EventRow kEventRowsShown[TfrmIFOProp::kEventRows] = {
    {"cbOnAcquireItem", "Mod_OnAcquirItem", 7289},   {"cbOnActivateItem", "Mod_OnActvtItem", 7290},
    {"cbOnClientEnter", "Mod_OnClientEntr", 7291},   {"cbOnClientLeave", "Mod_OnClientLeav", 7292},
    {"cbOnCutsceneAbort", "Mod_OnCutsnAbort", 3852}, {"cbOnHeartbeat", "Mod_OnHeartbeat", 7232},
    {"cbOnModuleLoad", "Mod_OnModLoad", 7293},       {"cbOnModuleStart", "Mod_OnModStart", 7294},
    {"cbOnPlayerChat", "Mod_OnPlrChat", 110900},     {"cbOnPlayerDeath", "Mod_OnPlrDeath", 7295},
    {"cbOnPlayerDying", "Mod_OnPlrDying", 7296},     {"cbOnPlayerEquipItem", "Mod_OnPlrEqItm", 83302},
    {"cbOnPlayerLevelUp", "Mod_OnPlrLvlUp", 61952},  {"cbOnPlayerRespawn", "Mod_OnSpawnBtnDn", 7297},
    {"cbOnPlayerRest", "Mod_OnPlrRest", 10396},      {"cbOnPlayerUnEquipItem", "Mod_OnPlrUnEqItm", 83303},
    {"cbOnUnAquireItem", "Mod_OnUnAqreItem", 7298},  {"cbOnUserDefined", "Mod_OnUsrDefined", 7233},
};

// The module information's event index of a row.
int EventIndexOf(int row) {
    // Rows are matched to events by field label, so the order on the page does not depend on the
    // order of kModuleEventScripts. A label without a match gives -1, and both loading and the
    // commit skip such a row.
    for (int i = 0; i < kModuleEventCount; ++i)
        if (std::string(kModuleEventScripts[i].label) == kEventRowsShown[row].label) return i;
    return -1;
}

// One table shared by the dialogs of this class. A control's tag is an index into it, and
// BuildForm refills it in the same order for each new dialog, so the tags keep their meaning.
std::vector<LocalizationEntry>& LocalizationTable() {
    static std::vector<LocalizationEntry> table;
    return table;
}

}  // namespace

// ---- Construction.

TfrmIFOProp::TfrmIFOProp(plat::rtl::TComponent* owner)
    : TfrmProperties(owner),
      nameEdit(std::make_unique<TKRTLocEdit>()),
      descriptionEdit(std::make_unique<TKRTLocEdit>()),
      variables(std::make_unique<TKRScriptVariableTable>()) {
    // BuildForm comes first because the rest of the constructor uses the controls it creates. It
    // also has to finish the localisation table before data() is taken, since a later push_back
    // could move the rows.
    BuildForm();
    LocalizeControls(this, LocalizationTable().data());
    pcMain->SetActivePage(tsBasic);
    SetActiveControl(eName);

    // The experience scale box shares the typing and Enter handling with the number boxes, but
    // gets its own exit handler below, because it works together with a slider and not with an
    // up-down.
    for (TEdit* box : {eMinPerHour, eDawnHour, eDuskHour, eStartHour, eStartDay, eStartMonth, eStartYear, eXPScale}) {
        box->OnChange = [](TObject* sender) { FilterEditIntegerText(sender); };
        box->OnKeyDown = [](TObject* sender, uint16_t& key, TShiftState shift) { EditEnterKeyDown(sender, key, shift); };
        // Enter belongs to the box (its exit handler), not to the default OK button.
        box->SetWantReturn(true);
    }
    // Entering a box stores its number and leaving it may restore that number, so the two handlers
    // have to be set as a pair.
    for (TEdit* box : {eMinPerHour, eDawnHour, eDuskHour, eStartHour, eStartDay, eStartMonth, eStartYear}) {
        box->OnEnter = [this](TObject* sender) { OnEditUpDownEnter(sender); };
        box->OnExit = [this](TObject* sender) { NumberExit(sender); };
    }
    eXPScale->OnExit = [this](TObject* sender) { eXPScaleExit(sender); };

    // The choices must be filled before LoadFromModuleInfo runs: it selects the movie and the talk
    // table by searching these lists, and treats a hak that is not among the choices as missing.
    FillHakChoices(CExoString(AliasFolder("HAK").c_str()), cbHakFile->Items());
    FillMovies(cbMovieStart->Items());
    FillTalkTables(CExoString(AliasFolder("TLK").c_str()), cbCustomTlkFile->Items());

    // The limits of the number boxes are repeated in NumberRange and in the clamps of
    // LoadFromModuleInfo, so a change has to be made in all three places. The values must also fit
    // int16_t, which 30000 does with its limit of 32767.
    const struct {
        TUpDown* upDown;
        int min, max;
    } ranges[] = {{udStartPosX, -10000, 10000}, {udStartPosY, -10000, 10000}, {udStartPosZ, -10000, 10000},
                  {udMinutesPerHour, 1, 240},   {udDawnHour, 0, 23},          {udDuskHour, 0, 23},
                  {udStartMonth, 1, 12},        {udStartDay, 1, 28},          {udStartHour, 0, 23},
                  {udStartYear, 0, 30000}};
    for (const auto& r : ranges) {
        r.upDown->SetMin(static_cast<int16_t>(r.min));
        r.upDown->SetMax(static_cast<int16_t>(r.max));
    }

    // The editors hold the localised strings, while the edit and memo boxes show them. Loading and
    // the commit go through the editors' LocString and not through the boxes' text.
    nameEdit->BindEdit(eName);
    nameEdit->SetLanguageButton(bName);
    descriptionEdit->BindMemo(mDescription);
    descriptionEdit->SetLanguageButton(bDescription);

    // This first list serves the cached-script choices. The event boxes get their items when they
    // are first entered, in cbOnScriptEnter.
    plat::rtl::TStringList scripts;
    FillStringsWithResRefs(&scripts, kScriptType, CExoString());
    RefreshScriptLists(scripts);

    UpdateHakButtons();
    UpdateCachedButtons();
    // Cleared once the dialog is ready. RunOk sets it after a successful commit and then refuses
    // to run again.
    committed = false;
}

// Defined here, where the editors' and the variable table's types are complete, as the unique_ptr
// members need in order to delete them.
TfrmIFOProp::~TfrmIFOProp() = default;

void TfrmIFOProp::BuildForm() {
    // The table outlives a dialog, so the rows of an earlier one are cleared first. Without that
    // the tags would start where the last dialog stopped and the table would grow with each
    // opening.
    std::vector<LocalizationEntry>& table = LocalizationTable();
    table.clear();
    // Tag 0 is taken as 1 by the localisation, so the table starts with an empty row.
    table.push_back({-1, -1, -1});
    // Gives a control its row in the localisation table. The tag is the table's size before the
    // row is appended, which is the index the row will have: the form itself comes first, finds
    // one row and gets tag 1, and the OK button gets tag 2. A control without any text gets -1 and
    // no row.
    auto tag = [&](TControl* control, int32_t caption, int32_t shortHint = -1, int32_t longHint = -1) {
        if (caption < 0 && shortHint < 0 && longHint < 0) {
            control->SetTag(-1);
            return;
        }
        control->SetTag(static_cast<int>(table.size()));
        table.push_back({caption, shortHint, longHint});
    };
    SetName("frmIFOProp");
    SetCaption(u"Module Properties");
    SetClientWidth(560);
    SetClientHeight(488);  // room for the events page's seventeen rows
    tag(this, 7264);
    // With mrNone the button does not close the form by itself. RunOk sets mrOk once the checks
    // have passed, so a refused name or a declined hak change leaves the dialog open.
    m_bOK->SetModalResult(mrNone);
    m_bOK->SetBounds(392, 455, 75, 25);
    m_bCancel->SetBounds(477, 455, 75, 25);
    tag(m_bOK, 5197, 7205, 7206);
    tag(m_bCancel, 67, 7207, 7208);
    m_bOK->OnClick = [this](TObject* s) { m_bOKClick(s); };
    // The key handler exists beside the click handler because it knows the shift state, which
    // RunOk uses to decide about the build check.
    m_bOK->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { m_bOKKeyDown(s, key, shift); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };

    pcMain = New<TPageControl>(this, this, "pcMain");
    pcMain->SetBounds(8, 8, 544, 440);
    pcMain->SetTag(-1);
    auto page = [&](const char* name, int32_t caption) {
        TTabSheet* sheet = New<TTabSheet>(this, pcMain, name);
        sheet->SetPageControl(pcMain);
        tag(sheet, caption);
        return sheet;
    };
    tsBasic = page("tsBasic", 7119);
    tsEvents = page("tsEvents", 7209);
    tsAdvanced = page("tsAdvanced", 7120);
    tsDescription = page("tsDescription", 7268);
    tsHak = page("tsHak", 8958);
    tsCachedScripts = page("tsCachedScripts", 40037);

    // The label is set 3 pixels lower than the given y, so that a caller can pass the same y for
    // the label and its box and still have the texts line up.
    auto label = [&](TWinControl* parent, const char* name, int32_t caption, int x, int y, int w = 150) {
        TLabel* l = New<TLabel>(this, parent, name);
        l->SetBounds(x, y + 3, w, 17);
        tag(l, caption);
        return l;
    };
    auto button = [&](TWinControl* parent, const char* name, int32_t caption, int32_t shortHint, int32_t longHint,
                      int x, int y, int w) {
        TButton* b = New<TButton>(this, parent, name);
        b->SetBounds(x, y, w, 23);
        tag(b, caption, shortHint, longHint);
        return b;
    };
    // The up-down sits against the right edge of its box, so the box needs its bounds before this
    // is called: a box at 220 with a width of 60 puts the up-down at 280.
    auto upDown = [&](TWinControl* parent, const char* name, TEdit* box) {
        TUpDown* u = New<TUpDown>(this, parent, name);
        u->SetAssociate(box);
        u->SetTag(-1);
        u->SetBounds(box->Left() + box->Width(), box->Top(), 17, 21);
        return u;
    };

    // Basic.
    lName = label(tsBasic, "lName", 154, 8, 12);
    eName = New<TEdit>(this, tsBasic, "eName");
    eName->SetBounds(160, 12, 300, 21);
    tag(eName, -1, 7122, 7122);
    bName = button(tsBasic, "bName", 7304, 7118, 7117, 466, 11, 30);
    lTag = label(tsBasic, "lTag", 7123, 8, 42);
    eTag = New<TEdit>(this, tsBasic, "eTag");
    eTag->SetBounds(160, 42, 300, 21);
    eTag->SetMaxLength(32);
    tag(eTag, -1);
    lStartAreaName = label(tsBasic, "lStartAreaName", 7263, 8, 72);
    cbStartArea = New<TComboBox>(this, tsBasic, "cbStartArea");
    cbStartArea->SetBounds(160, 72, 300, 21);
    cbStartArea->SetStyle(csDropDownList);
    // The start area is shown for information. Update does not write it back, so the box stays
    // disabled.
    cbStartArea->SetEnabled(false);
    tag(cbStartArea, -1);
    // Arrays of pointers to the members let one loop create the three coordinate rows and still
    // fill the named fields.
    TLabel** startLabels[] = {&lStartX, &lStartY, &lStartZ};
    TEdit** startBoxes[] = {&eStartPosX, &eStartPosY, &eStartPosZ};
    TUpDown** startUpDowns[] = {&udStartPosX, &udStartPosY, &udStartPosZ};
    const char* names[][3] = {{"lStartX", "eStartPosX", "udStartPosX"},
                              {"lStartY", "eStartPosY", "udStartPosY"},
                              {"lStartZ", "eStartPosZ", "udStartPosZ"}};
    // The row number gives both the text and the place: for i = 1 the label uses reference 7266
    // and the row sits at y = 132.
    for (int i = 0; i < 3; ++i) {
        *startLabels[i] = label(tsBasic, names[i][0], 7265 + i, 8, 102 + 30 * i);
        TEdit* box = New<TEdit>(this, tsBasic, names[i][1]);
        box->SetBounds(160, 102 + 30 * i, 60, 21);
        box->SetMaxLength(3);
        // The start position is display only, like the start area: Update leaves the entry
        // coordinates alone.
        box->SetReadOnly(true);
        box->SetEnabled(false);
        tag(box, -1);
        *startBoxes[i] = box;
        *startUpDowns[i] = upDown(tsBasic, names[i][2], box);
        (*startUpDowns[i])->SetVisible(false);
    }
    stTemplateName = label(tsBasic, "stTemplateName", 7261, 8, 200);
    stTemplateName->SetVisible(false);
    eTemplateName = New<TEdit>(this, tsBasic, "eTemplateName");
    eTemplateName->SetBounds(160, 200, 200, 21);
    eTemplateName->SetMaxLength(16);
    eTemplateName->SetVisible(false);
    tag(eTemplateName, -1, 7262, 7262);

    // Events.
    static std::string browseNames[kEventRows], editNames[kEventRows], labelNames[kEventRows];
    int y = 6;
    for (int row = 0; row < kEventRows; ++row) {
        const std::string combo = kEventRowsShown[row].combo;
        // substr(2) drops the leading "cb": "cbOnHeartbeat" gives "lOnHeartbeat",
        // "bBrowseOnHeartbeat" and "bEditOnHeartbeat". The names are kept in static arrays so that
        // the c_str() pointers handed to New stay valid after the loop.
        labelNames[row] = "l" + combo.substr(2);
        browseNames[row] = "bBrowse" + combo.substr(2);
        editNames[row] = "bEdit" + combo.substr(2);
        lEvent[row] = label(tsEvents, labelNames[row].c_str(), kEventRowsShown[row].strRef, 8, y, 170);
        TComboBox* box = New<TComboBox>(this, tsEvents, kEventRowsShown[row].combo);
        box->SetBounds(180, y, 220, 21);
        box->SetMaxLength(16);
        box->SetSorted(true);
        box->SetDropDownCount(10);
        tag(box, -1, 7276, 7277);
        // The script list is fetched when a box is first entered, which spares the dialog filling
        // all the rows at opening.
        box->OnEnter = [this](TObject* s) { cbOnScriptEnter(s); };
        box->OnChange = [this](TObject* s) { cbOnScriptChange(s); };
        cbEvent[row] = box;
        bBrowseEvent[row] = button(tsEvents, browseNames[row].c_str(), 7304, 7276, 7278, 406, y - 1, 30);
        bBrowseEvent[row]->SetCaption(u"...");
        bBrowseEvent[row]->OnClick = [this](TObject* s) { bBrowseScriptClick(s); };
        bEditEvent[row] = button(tsEvents, editNames[row].c_str(), 7183, 7279, 7280, 442, y - 1, 60);
        bEditEvent[row]->OnClick = [this](TObject* s) { bEditScriptClick(s); };
        // The module start row is created but hidden. Its box still takes part in loading and the
        // commit, so a script stored there survives an OK. As y does not advance for it, the next
        // row takes its place and the last of the seventeen visible rows lands at 6 + 16 * 24 =
        // 390.
        const bool hidden = std::string(kEventRowsShown[row].combo) == "cbOnModuleStart";
        for (TControl* c : std::initializer_list<TControl*>{lEvent[row], box, bBrowseEvent[row], bEditEvent[row]})
            c->SetVisible(!hidden);
        // A row apart from the next: the buttons are taller than the boxes beside them.
        if (!hidden) y += 24;
    }

    // Advanced.
    struct NumberRow {
        // The fields hold the addresses of the dialog's member pointers, which the loop below
        // fills as it creates the controls.
        TLabel** label;
        const char* labelName;
        int32_t strRef;
        TEdit** box;
        const char* boxName;
        TUpDown** upDown;
        const char* upDownName;
    };
    const NumberRow rows[] = {
        {&stMinutesPerHour, "stMinutesPerHour", 7282, &eMinPerHour, "eMinPerHour", &udMinutesPerHour, "udMinutesPerHour"},
        {&stDawnHour, "stDawnHour", 7283, &eDawnHour, "eDawnHour", &udDawnHour, "udDawnHour"},
        {&stDuskHour, "stDuskHour", 7284, &eDuskHour, "eDuskHour", &udDuskHour, "udDuskHour"},
        {&stStartMonth, "stStartMonth", 7285, &eStartMonth, "eStartMonth", &udStartMonth, "udStartMonth"},
        {&stStartDay, "stStartDay", 7286, &eStartDay, "eStartDay", &udStartDay, "udStartDay"},
        {&stStartHour, "stStartHour", 7287, &eStartHour, "eStartHour", &udStartHour, "udStartHour"},
        {&stStartYear, "stStartYear", 61839, &eStartYear, "eStartYear", &udStartYear, "udStartYear"},
    };
    // Seven rows of 28 pixels starting at 10 leave y at 206 for the experience scale. The movie
    // row then follows at 246 and the variables row at 278.
    y = 10;
    for (const NumberRow& r : rows) {
        *r.label = label(tsAdvanced, r.labelName, r.strRef, 8, y, 200);
        TEdit* box = New<TEdit>(this, tsAdvanced, r.boxName);
        box->SetBounds(220, y, 60, 21);
        tag(box, -1);
        *r.box = box;
        *r.upDown = upDown(tsAdvanced, r.upDownName, box);
        y += 28;
    }
    udStartDay->SetMax(31);  // the design's; the constructor sets 28
    stXPScale = label(tsAdvanced, "stXPScale", 7288, 8, y, 200);
    tbXPScale = New<TTrackBar>(this, tsAdvanced, "tbXPScale");
    tbXPScale->SetBounds(220, y - 4, 220, 32);
    tbXPScale->SetMin(0);
    // The same limit of 200 is tested in eXPScaleExit and in Update, and has to be changed
    // together with them. The value is stored in a uint8_t, so it cannot go beyond 255.
    tbXPScale->SetMax(200);
    tbXPScale->SetFrequency(10);
    tbXPScale->OnChange = [this](TObject* s) { tbXPScaleChange(s); };
    tag(tbXPScale, -1);
    eXPScale = New<TEdit>(this, tsAdvanced, "eXPScale");
    eXPScale->SetBounds(450, y, 50, 21);
    tag(eXPScale, -1);
    y += 40;
    stMovieStart = label(tsAdvanced, "stMovieStart", 61827, 8, y, 200);
    cbMovieStart = New<TComboBox>(this, tsAdvanced, "cbMovieStart");
    cbMovieStart->SetBounds(220, y, 220, 21);
    // A drop-down list shows nothing but its own items, which is why the browse handler adds a
    // chosen movie that is not listed yet.
    cbMovieStart->SetStyle(csDropDownList);
    tag(cbMovieStart, -1);
    bBrowseMovieStart = button(tsAdvanced, "bBrowseMovieStart", 7304, -1, -1, 446, y - 1, 30);
    bBrowseMovieStart->OnClick = [this](TObject* s) { bBrowseMovieStartClick(s); };
    y += 32;
    stVariables = label(tsAdvanced, "stVariables", 7922, 8, y, 200);
    bVariablesEdit = button(tsAdvanced, "bVariablesEdit", 7304, 83315, 83314, 220, y - 1, 30);
    bVariablesEdit->OnClick = [this](TObject* s) { bVariablesEditClick(s); };

    // Description.
    mDescription = New<TMemo>(this, tsDescription, "mDescription");
    mDescription->SetBounds(8, 8, 490, 340);
    tag(mDescription, -1, 7122, 7122);
    bDescription = button(tsDescription, "bDescription", 7304, 7118, 7117, 504, 8, 30);

    // Custom content.
    lHaks = label(tsHak, "lHaks", 8957, 8, 8, 300);
    lbHakFiles = New<TListBox>(this, tsHak, "lbHakFiles");
    // This list is left unsorted, unlike the cached scripts, because the order of the haks is part
    // of the data: the move buttons edit it, and SameHakList counts a new order as a change.
    lbHakFiles->SetBounds(8, 30, 300, 200);
    tag(lbHakFiles, -1);
    lbHakFiles->OnClick = [this](TObject*) { UpdateHakButtons(); };
    lbHakFiles->OnKeyDown = [this](TObject*, uint16_t&, TShiftState) { UpdateHakButtons(); };
    cbHakFile = New<TComboBox>(this, tsHak, "cbHakFile");
    cbHakFile->SetBounds(8, 240, 300, 21);
    cbHakFile->SetStyle(csDropDownList);
    cbHakFile->SetSorted(true);
    tag(cbHakFile, -1, 8103, 8103);
    cbHakFile->OnChange = [this](TObject*) { UpdateHakButtons(); };
    bHakAdd = button(tsHak, "bHakAdd", 62476, -1, -1, 320, 239, 120);
    bHakAdd->OnClick = [this](TObject* s) { bHakAddClick(s); };
    bHakRemove = button(tsHak, "bHakRemove", 7654, -1, -1, 320, 30, 120);
    bHakRemove->OnClick = [this](TObject* s) { bHakRemoveClick(s); };
    bHakMoveUp = button(tsHak, "bHakMoveUp", 7655, -1, -1, 320, 60, 120);
    bHakMoveUp->OnClick = [this](TObject* s) { bHakMoveUpClick(s); };
    bHakMoveDown = button(tsHak, "bHakMoveDown", 7656, -1, -1, 320, 90, 120);
    bHakMoveDown->OnClick = [this](TObject* s) { bHakMoveDownClick(s); };
    bHakConflicts = button(tsHak, "bHakConflicts", 83381, -1, -1, 320, 130, 160);
    bHakConflicts->OnClick = [this](TObject* s) { bHakConflictsClick(s); };
    lCustomTlkFile = label(tsHak, "lCustomTlkFile", 84359, 8, 280, 300);
    cbCustomTlkFile = New<TComboBox>(this, tsHak, "cbCustomTlkFile");
    cbCustomTlkFile->SetBounds(8, 302, 300, 21);
    cbCustomTlkFile->SetStyle(csDropDownList);
    tag(cbCustomTlkFile, -1);

    // Cached scripts.
    lCachedScripts = label(tsCachedScripts, "lCachedScripts", 40038, 8, 8, 300);
    lbCachedScripts = New<TListBox>(this, tsCachedScripts, "lbCachedScripts");
    lbCachedScripts->SetBounds(8, 30, 300, 200);
    lbCachedScripts->SetSorted(true);
    // Several scripts can be removed at once, so the handlers of this page work with the selected
    // state of the rows and not just with ItemIndex.
    lbCachedScripts->SetMultiSelect(true);
    tag(lbCachedScripts, -1);
    lbCachedScripts->OnClick = [this](TObject*) { UpdateCachedButtons(); };
    lbCachedScripts->OnKeyDown = [this](TObject*, uint16_t&, TShiftState) { UpdateCachedButtons(); };
    cbCachedScripts = New<TComboBox>(this, tsCachedScripts, "cbCachedScripts");
    cbCachedScripts->SetBounds(8, 240, 300, 21);
    cbCachedScripts->SetStyle(csDropDownList);
    cbCachedScripts->SetSorted(true);
    tag(cbCachedScripts, -1);
    cbCachedScripts->OnChange = [this](TObject*) { UpdateCachedButtons(); };
    bCachedScriptsAdd = button(tsCachedScripts, "bCachedScriptsAdd", 62476, -1, -1, 320, 239, 120);
    bCachedScriptsAdd->OnClick = [this](TObject* s) { bCachedScriptsAddClick(s); };
    bCachedScriptsRemove = button(tsCachedScripts, "bCachedScriptsRemove", 7654, -1, -1, 320, 30, 120);
    bCachedScriptsRemove->OnClick = [this](TObject* s) { bCachedScriptsRemoveClick(s); };
    lCachedSizeLabel = label(tsCachedScripts, "lCachedSizeLabel", 40039, 8, 274, 200);
    eCachedSizeKilobytes = New<TEdit>(this, tsCachedScripts, "eCachedSizeKilobytes");
    eCachedSizeKilobytes->SetBounds(220, 274, 88, 21);
    // The size is worked out by UpdateCachedSize from the scripts in the list and is not stored in
    // the module information.
    eCachedSizeKilobytes->SetReadOnly(true);
    tag(eCachedSizeKilobytes, -1);
    lCachedScriptsWarning = label(tsCachedScripts, "lCachedScriptsWarning", 40040, 8, 306, 500);
    table.push_back({-1, -1, -1});
}

// Finds an event box by its control name, case-sensitively. An unknown name gives null, which the
// caller has to expect.
TComboBox* TfrmIFOProp::EventCombo(const char* name) const {
    for (int row = 0; row < kEventRows; ++row)
        if (std::string(kEventRowsShown[row].combo) == name) return cbEvent[row];
    return nullptr;
}

// ---- The list fillers.

void TfrmIFOProp::FillHakChoices(const CExoString& folder, plat::rtl::TStrings& list) {
    list.Clear();
    // The blank entry stands for no choice. UpdateHakButtons keeps Add disabled while it is
    // chosen.
    list.Add(UString());
    const std::string host = folder.IsEmpty() ? std::string() : plat::sys::ToHost(folder.Text());
    const CExoString& extension = ExoExtensionOfType(2061);
    for (const std::string& name : FilesWithExtension(host, Lower(extension.Text() ? extension.Text() : "hak"))) {
        // The signature is read from the file as the folder lists it.
        std::error_code error;
        // The names come back in lower case, so the folder is walked again to find the file under
        // its real spelling, which matters where file names are case-sensitive. Files with the
        // same stem but another extension are looked at too, and the signature decides between
        // them. The break stops at the first one that fits, so that it adds the name once.
        for (const auto& entry : std::filesystem::directory_iterator(host, error)) {
            if (Lower(entry.path().stem().string()) != name) continue;
            char signature[8] = {};
            // A file shorter than eight bytes fails the read and is passed over. The buffer has no
            // terminating zero, so the string is built with an explicit length.
            std::ifstream file(entry.path(), std::ios::binary);
            if (file.read(signature, 8) && std::string(signature, 8) == "HAK V1.0") {
                list.Add(plat::rtl::ToUString(name));
                break;
            }
        }
    }
}

void TfrmIFOProp::FillTalkTables(const CExoString& folder, plat::rtl::TStrings& list) {
    list.Clear();
    list.Add(UString());
    const std::string host = folder.IsEmpty() ? std::string() : plat::sys::ToHost(folder.Text());
    const CExoString& extension = ExoExtensionOfType(2018);
    const std::vector<std::string> names =
        FilesWithExtension(host, Lower(extension.Text() ? extension.Text() : "tlk"));
    for (const std::string& name : names) {
        // A table whose name is another listed name plus "f" is left out as that table's
        // companion: with "custom" and "customf" present just "custom" is offered, while "elf"
        // stays unless there is also an "el". The size test keeps a table named "f" from being
        // compared with an empty name.
        if (name.size() > 1 && name.back() == 'f' &&
            std::find(names.begin(), names.end(), name.substr(0, name.size() - 1)) != names.end())
            continue;
        list.Add(plat::rtl::ToUString(name));
    }
}

void TfrmIFOProp::FillMovies(plat::rtl::TStrings& list) {
    list.Clear();
    list.Add(UString());
    if (!g_pExoResMan) return;
    const CExoString movies("MOVIES:");
    // The movie folder is made known to the resource manager just for this listing. It is removed
    // again only if this call reported adding it, so that a folder registered elsewhere is left in
    // place.
    const bool added = g_pExoResMan->AddResourceDirectory(movies);
    plat::rtl::TStringList names;
    FillStringsWithResRefs(&names, kMovieType, CExoString());
    // Empty names are skipped, because the list already starts with its one blank entry.
    for (int i = 0; i < names.Count(); ++i)
        if (!names[i].empty()) list.Add(names[i]);
    if (added) g_pExoResMan->RemoveResourceDirectory(movies);
}

// Compares by position and without regard to case: "CEP" against "cep" is the same list, but a, b
// against b, a is a change. RunOk relies on this to decide whether the haks must be attached anew.
bool TfrmIFOProp::SameHakList(const std::vector<CExoString>& haks, const plat::rtl::TStrings& list) {
    if (static_cast<int>(haks.size()) != list.Count()) return false;
    for (size_t i = 0; i < haks.size(); ++i)
        if (!haks[i].CompareNoCase(Narrow(list[static_cast<int>(i)]))) return false;
    return true;
}

// Swaps the attached haks. The registered list is both input and output: the old entries are
// detached first, so a hak in both lists is not still attached when it is registered again, and
// then RegisterHakFiles gets the same list to record the new ones. The result is true only when
// registration succeeded and nothing was missing; the failed names are copied out if the caller
// asked for them.
bool TfrmIFOProp::ReloadHaks(std::vector<CExoString>& registered, const std::vector<CExoString>& newHaks,
                             std::vector<CExoString>* failed) {
    UnregisterHakFiles(registered);
    std::vector<CExoString> missing;
    const bool attached = RegisterHakFiles(newHaks, &missing, &registered);
    if (failed) *failed = missing;
    return attached && missing.empty();
}

// ---- Loading and the commit.

void TfrmIFOProp::LoadFromModuleInfo() {
    // Without module information the controls keep what they have. Otherwise everything is copied
    // into controls and working copies, and the module information itself stays untouched until
    // Update.
    if (!moduleInfo) return;
    TIFO& info = *moduleInfo;
    nameEdit->SetLocString(info.ModuleName);
    eTag->SetText(Wide(info.Tag));
    descriptionEdit->SetLocString(info.Description);

    lbHakFiles->Items().Clear();
    for (const CExoString& hak : info.Haks) {
        // A hak that is not a plain file name, or not among the choices, is reported and left out
        // of the list. The list then differs from the stored haks, so a plain OK already counts as
        // a hak change and asks for confirmation: stored a, b with b missing compares as a, b
        // against a.
        if (!hak.IsEmpty() && (!IsPlainFileName(hak) || IndexOfNoCase(cbHakFile->Items(), hak) < 0)) {
            ShowMessageBox(this, FormatTlkString(kStrRefMissingHak, hak).Text(),
                           GetTlkString(kStrRefWarningCaption).Text(), MB_OK | MB_ICONWARNING, nullptr);
            continue;
        }
        lbHakFiles->Items().Add(Wide(hak));
    }

    // A movie that is not in the list gives index -1, which leaves the box without a selection.
    cbMovieStart->SetItemIndex(IndexOfNoCase(cbMovieStart->Items(), ResRefText(info.StartMovie)));
    cbCustomTlkFile->SetItemIndex(
        IsPlainFileName(info.CustomTlk) ? IndexOfNoCase(cbCustomTlkFile->Items(), info.CustomTlk) : -1);

    cbStartArea->Items().Clear();
    int entry = -1;
    // Add returns the row of the new name, so the entry area's row is noted as the list is filled.
    // If no area matches, the index stays -1 and none is selected.
    for (const auto& area : info.Areas) {
        const int index = cbStartArea->Items().Add(Wide(ResRefText(*area)));
        if (*area == info.EntryArea) entry = index;
    }
    cbStartArea->SetItemIndex(entry);

    const float positions[] = {info.EntryX, info.EntryY, info.EntryZ};
    TUpDown* const startUpDowns[] = {udStartPosX, udStartPosY, udStartPosZ};
    TEdit* const startBoxes[] = {eStartPosX, eStartPosY, eStartPosZ};
    for (int i = 0; i < 3; ++i) {
        // The cast cuts the fraction off towards zero, so 12.9 shows as 12 and -3.7 as -3. That
        // loses nothing in the module, because the commit does not write the position back.
        const int value = std::clamp(static_cast<int>(positions[i]), -10000, 10000);
        startUpDowns[i]->SetPosition(static_cast<int16_t>(value));
        startBoxes[i]->SetText(plat::rtl::ToUString(std::to_string(value)));
    }

    // These values are clamped to the up-downs' ranges on the way in, and Update reads the
    // up-downs. A stored value outside its range is therefore replaced by the nearest limit when
    // the user presses OK.
    udMinutesPerHour->SetPosition(static_cast<int16_t>(std::clamp<int>(info.MinutesPerHour, 1, 240)));
    udDawnHour->SetPosition(static_cast<int16_t>(std::clamp<int>(info.DawnHour, 0, 23)));
    udDuskHour->SetPosition(static_cast<int16_t>(std::clamp<int>(info.DuskHour, 0, 23)));
    udStartMonth->SetPosition(static_cast<int16_t>(std::clamp<int>(info.StartMonth, 1, 12)));
    udStartDay->SetPosition(static_cast<int16_t>(std::clamp<int>(info.StartDay, 1, 28)));
    udStartHour->SetPosition(static_cast<int16_t>(std::clamp<int>(info.StartHour, 0, 23)));
    // The year is unsigned and can be larger than an int16_t holds, so it is clamped as a uint32_t
    // before the cast. Cast directly, 40000 would turn negative.
    udStartYear->SetPosition(static_cast<int16_t>(std::clamp<uint32_t>(info.StartYear, 0, 30000)));
    // The slider stops at 200 while the box shows the stored number, so a stored 230 gives a
    // slider at 200 and "230" in the box. The box has to be written last, because tbXPScaleChange
    // copies the slider's position into it.
    tbXPScale->SetPosition(std::min<int>(info.XPScale, 200));
    eXPScale->SetText(plat::rtl::ToUString(std::to_string(info.XPScale)));

    for (int row = 0; row < kEventRows; ++row) {
        const int index = EventIndexOf(row);
        if (index >= 0) cbEvent[row]->SetText(Wide(ResRefText(info.EventScripts[index])));
    }

    lbCachedScripts->Items().Clear();
    for (const CExoString& script : info.CachedScripts) lbCachedScripts->Items().Add(Wide(script));
    // The size and the button states are derived from the lists, so they are refreshed after those
    // are filled.
    UpdateCachedSize();
    UpdateCachedButtons();
    UpdateHakButtons();

    // The dialog edits its own copy of the variables. The module's table changes only when Update
    // assigns the copy back.
    variables->Assign(info.VarTable);
}

// The reverse of LoadFromModuleInfo, called by RunOk after its checks have passed. It overwrites
// the module information without asking, including the old hak list that ConfirmHakChange compares
// with, so it has to run after that question.
void TfrmIFOProp::Update() {
    if (!moduleInfo) return;
    TIFO& info = *moduleInfo;
    info.ModuleName = nameEdit->LocString;
    info.Tag = Narrow(eTag->Text());
    info.Description = descriptionEdit->LocString;
    // The description is passed on to the open module only if this dialog edits that module's own
    // information; the information may belong to something else, or no module may be open.
    if (TModule* module = frmFrame ? frmFrame->Module : nullptr)
        if (module->ModuleInfo.get() == moduleInfo) module->SetStringsFromLocString(info.Description);
    info.Haks.clear();
    for (int i = 0; i < lbHakFiles->Items().Count(); ++i) info.Haks.push_back(Narrow(lbHakFiles->Items()[i]));
    info.StartMovie = CResRef(Narrow(cbMovieStart->Text()));
    info.CustomTlk = Narrow(cbCustomTlkFile->Text());
    // The limits set in the constructor reach at most 240 for these fields, so the positions fit
    // into a byte.
    info.MinutesPerHour = static_cast<uint8_t>(udMinutesPerHour->Position());
    info.DawnHour = static_cast<uint8_t>(udDawnHour->Position());
    info.DuskHour = static_cast<uint8_t>(udDuskHour->Position());
    info.StartMonth = static_cast<uint8_t>(udStartMonth->Position());
    info.StartDay = static_cast<uint8_t>(udStartDay->Position());
    info.StartHour = static_cast<uint8_t>(udStartHour->Position());
    // StartYear is unsigned, so a negative position would wrap round to a huge year. It is raised
    // to 0 first.
    info.StartYear = static_cast<uint32_t>(std::max<int>(0, udStartYear->Position()));
    // The box is read directly, because OK can come before its exit handler has passed the number
    // on to the slider. A whole number from 0 to 200 wins, and anything else falls back to the
    // slider: "150" stores 150, while "250" or an empty box stores the slider's position. The
    // limit of five digits keeps std::stoi within the range of an int.
    const std::string scale = plat::rtl::ToAnsi(eXPScale->Text());
    int number = -1;
    if (!scale.empty() && scale.size() < 6 && std::all_of(scale.begin(), scale.end(), ::isdigit))
        number = std::stoi(scale);
    info.XPScale = static_cast<uint8_t>(number >= 0 && number <= 200 ? number : tbXPScale->Position());
    for (int row = 0; row < kEventRows; ++row) {
        const int index = EventIndexOf(row);
        if (index >= 0) info.EventScripts[index] = CResRef(Narrow(cbEvent[row]->Text()));
    }
    info.CachedScripts.clear();
    for (int i = 0; i < lbCachedScripts->Items().Count(); ++i)
        info.CachedScripts.push_back(Narrow(lbCachedScripts->Items()[i]));
    info.VarTable.Assign(*variables);
}

// ---- OK and closing.

void TfrmIFOProp::m_bOKClick(TObject*) { RunOk(0); }

// Pressing Space on the button goes through here to pass on the shift state. Holding Shift then
// leaves out the build check after a hak change, while a mouse click passes no shift state and
// does not skip it.
void TfrmIFOProp::m_bOKKeyDown(TObject*, uint16_t& key, TShiftState shift) {
    if (key != VK_SPACE) return;
    RunOk(shift);
}

// Returns whether OK may go on, and reports through changed whether the haks have to be reloaded.
// An unchanged list passes without a question. No is the default button, and declining leaves the
// dialog open with nothing stored.
bool TfrmIFOProp::ConfirmHakChange(bool& changed) {
    changed = moduleInfo && !SameHakList(moduleInfo->Haks, lbHakFiles->Items());
    if (!changed) return true;
    return ShowMessageBox(this, GetTlkString(kStrRefHakChange).Text(), GetTlkString(kStrRefWarningCaption).Text(),
                          MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING, nullptr) == IDYES;
}

void TfrmIFOProp::RunOk(TShiftState shift) {
    // After a commit a second call does nothing, so a key press and a click that both arrive
    // cannot store the data and reload the haks twice.
    if (committed || !moduleInfo) return;
    SetModalResult(mrNone);
    // An empty name is refused before anything is stored, so that a following Cancel leaves
    // the module information as it was.
    if (nameEdit->GetText().IsEmpty() && eName->Text().empty()) {
        ShowMessageBox(this, GetTlkString(kStrRefEmptyName).Text(), GetTlkString(kStrRefErrorCaption).Text(),
                       MB_OK | MB_ICONWARNING, nullptr);
        return;
    }
    bool changed = false;
    // This has to come before Update, which replaces the stored hak list and would make the
    // comparison find no difference.
    if (!ConfirmHakChange(changed)) return;
    Update();
    // The talk table follows the name Update has just stored. An empty name, or one that is not a
    // plain file name, closes the current custom table; any other name is opened through the TLK
    // alias.
    if (g_pTlkTable) {
        if (moduleInfo->CustomTlk.IsEmpty() || !IsPlainFileName(moduleInfo->CustomTlk))
            g_pTlkTable->CloseCustomFile();
        else
            g_pTlkTable->OpenCustomFile(CExoString("TLK:") + moduleInfo->CustomTlk);
    }
    if (changed) {
        std::vector<CExoString> failed;
        // RegisteredHaks is brought up to date by the call itself, so a later swap detaches what
        // is really attached. The names that failed are kept in MissingHaks.
        const bool attached = ReloadHaks(moduleInfo->RegisteredHaks, moduleInfo->Haks, &failed);
        moduleInfo->MissingHaks = failed;
        if (!attached) {
            CExoString names;
            // Joins the names with commas for the message: a and b become "a, b", and the first
            // name gets no separator.
            for (const CExoString& name : failed) names = names.IsEmpty() ? name : names + CExoString(", ") + name;
            ShowMessageBox(this, FormatTlkString(kStrRefHaksNotAttached, names).Text(),
                           GetTlkString(kStrRefErrorCaption).Text(), MB_OK | MB_ICONWARNING, nullptr);
        }
        // The haks that did attach are read now, as the next open would read them, whether or
        // not another one failed: what the tables hold follows from the files alone.
        if (frmFrame) {
            // The viewer and the palette are put away before the game data is reloaded, so that
            // neither is showing while the data behind them is replaced.
            frmFrame->CloseAreaViewer(false);
            frmFrame->HidePaletteWithoutViewer();
            frmFrame->ReloadGameData();
            // The build check runs only when all the haks attached and Shift was not held.
            if (attached && (shift & ssShift) == 0) frmFrame->RunBuildCheck(false);
        }
        // The exchange of haks cannot be taken back by cancelling, so Cancel is switched off.
        // FormCloseQuery reads that state and then lets the form close only with mrOk.
        if (attached) m_bCancel->SetEnabled(false);
    }
    // Reached even when some haks failed to attach, since the new values are already stored by
    // then. The user has been told about the failures by the message above.
    SetModalResult(mrOk);
    committed = true;
}

void TfrmIFOProp::FormShow(TObject*) { RecreateHelpWindow(); }

void TfrmIFOProp::FormCloseQuery(TObject*, bool& canClose) {
    // Closing is allowed after a successful OK, or for as long as Cancel is still enabled. This
    // also covers closing by the window's own button.
    canClose = ModalResult() == mrOk || m_bCancel->Enabled();
}

// ---- Script rows.

void TfrmIFOProp::cbOnScriptEnter(TObject* sender) {
    auto* combo = dynamic_cast<TComboBox*>(sender);
    // A box that already has items is left alone, so the script list is not fetched again each
    // time the user returns to it.
    if (!combo || combo->Items().Count() > 0) return;
    FillResRefComboIfEmpty(combo, kScriptType, CExoString());
}

void TfrmIFOProp::cbOnScriptChange(TObject* sender) { FilterEditResRefText(sender); }

// The handler is shared by the browse buttons, and the row is found by comparing the sender with
// them. The callback passes the names it receives to the other script lists, so they stay in step
// with what was browsed.
void TfrmIFOProp::bBrowseScriptClick(TObject* sender) {
    for (int row = 0; row < kEventRows; ++row) {
        if (bBrowseEvent[row] != sender) continue;
        BrowseForResRef(this, cbEvent[row], kScriptType, CExoString(),
                        [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); });
    }
}

void TfrmIFOProp::bEditScriptClick(TObject* sender) {
    for (int row = 0; row < kEventRows; ++row) {
        if (bEditEvent[row] != sender) continue;
        // The editor starts from the script named in the row's box and gets the box itself as
        // well. The callback refreshes the script lists with the names it is given.
        EditScriptForCombo(this, Narrow(cbEvent[row]->Text()), cbEvent[row],
                           [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, true, false);
    }
}

void TfrmIFOProp::RefreshScriptLists(plat::rtl::TStrings& names) {
    for (TComboBox* combo : cbEvent) RefreshComboItemsIfFilled(combo, names);
    // Assign replaces the items, so the chosen text is remembered and looked up again afterwards.
    // A script that is no longer in the list gives -1, and the choice is cleared.
    const UString selected = cbCachedScripts->Text();
    cbCachedScripts->Items().Assign(names);
    cbCachedScripts->SetItemIndex(cbCachedScripts->Items().IndexOf(selected));
}

// ---- Number boxes.

bool TfrmIFOProp::NumberRange(TObject* sender, int32_t& min, int32_t& max) const {
    // The same limits as the up-downs have in the constructor. The experience scale is missing on
    // purpose from NumberExit's point of view: for a box that is not listed the result is false
    // and min and max are left unchanged.
    const struct {
        TEdit* box;
        int32_t min, max;
    } ranges[] = {{eMinPerHour, 1, 240}, {eDawnHour, 0, 23}, {eDuskHour, 0, 23},     {eStartMonth, 1, 12},
                  {eStartDay, 1, 28},    {eStartHour, 0, 23}, {eStartYear, 0, 30000}};
    for (const auto& r : ranges)
        if (r.box == sender) {
            min = r.min;
            max = r.max;
            return true;
        }
    return false;
}

// Remembers the number the box held on entry, which NumberExit falls back on. One field serves all
// the number boxes, because it is written anew each time one of them is entered.
void TfrmIFOProp::OnEditUpDownEnter(TObject* sender) {
    if (auto* box = dynamic_cast<TEdit*>(sender)) enteredNumber = LeadingInteger(Narrow(box->Text()));
}

void TfrmIFOProp::NumberExit(TObject* sender) {
    auto* box = dynamic_cast<TEdit*>(sender);
    int32_t min = 0, max = 0;
    if (!box || !NumberRange(sender, min, max)) return;
    const std::string text = plat::rtl::ToAnsi(box->Text());
    int32_t number = LeadingInteger(CExoString(text.c_str()));
    // LeadingInteger's 0 can mean a real zero or no number at all, so it is believed only if the
    // text is exactly "0". With minutes per hour at 2, an emptied box goes back to 2, a typed 300
    // becomes 240, and a typed 0 is accepted here but raised to 1 by the clamp.
    if (number == 0 && text != "0") number = enteredNumber;
    number = std::clamp(number, min, max);
    box->SetText(plat::rtl::ToUString(std::to_string(number)));
}

// The slider and the box keep each other in step: this copies the slider into the box, and
// eXPScaleExit copies a valid number from the box to the slider.
void TfrmIFOProp::tbXPScaleChange(TObject*) {
    eXPScale->SetText(plat::rtl::ToUString(std::to_string(tbXPScale->Position())));
}

void TfrmIFOProp::eXPScaleExit(TObject*) {
    const std::string text = plat::rtl::ToAnsi(eXPScale->Text());
    // The length limit comes before the conversion, so std::stoi gets at most five digits and
    // cannot throw for a number out of range.
    const bool digits = !text.empty() && text.size() < 6 && std::all_of(text.begin(), text.end(), ::isdigit);
    const int number = digits ? std::stoi(text) : -1;
    if (number < 0 || number > 200) {
        ShowAppMessageBox(GetTlkString(kStrRefBadXPScale).Text(), GetTlkString(kStrRefErrorCaption).Text(),
                          MB_OK | MB_ICONWARNING, nullptr);
        // The slider still holds the last accepted value, so it is the source for restoring the
        // box after a bad entry.
        eXPScale->SetText(plat::rtl::ToUString(std::to_string(tbXPScale->Position())));
        return;
    }
    tbXPScale->SetPosition(number);
}

void TfrmIFOProp::bBrowseMovieStartClick(TObject*) {
    if (!g_pExoResMan) return;
    const CExoString movies("MOVIES:");
    // As in FillMovies, the folder is added for the duration of the browsing and taken away only
    // if this call added it. The removal stands after the dialog, so it happens on cancel too.
    const bool added = g_pExoResMan->AddResourceDirectory(movies);
    CExoString chosen;
    if (BrowseForResRefInto(this, Narrow(cbMovieStart->Text()), chosen, kMovieType, CExoString(), nullptr) == mrOk) {
        int index = IndexOfNoCase(cbMovieStart->Items(), chosen);
        if (index < 0) index = cbMovieStart->Items().Add(Wide(chosen));
        cbMovieStart->SetItemIndex(index);
    }
    if (added) g_pExoResMan->RemoveResourceDirectory(movies);
}

void TfrmIFOProp::bVariablesEditClick(TObject*) {
    // The variable dialog works on this dialog's own copy, so its changes reach the module only
    // through OK here and are dropped by Cancel.
    TdlgVarTable dialog(this, variables.get());
    dialog.ShowModal();
}

// ---- Haks.

void TfrmIFOProp::UpdateHakButtons() {
    const int chosen = cbHakFile->ItemIndex();
    bHakAdd->SetEnabled(chosen >= 0 && !cbHakFile->Items()[chosen].empty());
    const int selected = lbHakFiles->ItemIndex();
    const int count = lbHakFiles->Items().Count();
    // With three haks in the list, the first can only move down, the last only up and the middle
    // one both ways. With no selection the index is -1, and the move and remove buttons are
    // disabled.
    bHakMoveUp->SetEnabled(selected > 0 && selected < count);
    bHakMoveDown->SetEnabled(selected >= 0 && selected < count - 1);
    bHakRemove->SetEnabled(selected >= 0 && selected < count);
}

void TfrmIFOProp::bHakAddClick(TObject*) {
    const int chosen = cbHakFile->ItemIndex();
    // The same test that enables the button, repeated here because the index is used to read the
    // item.
    if (chosen < 0 || cbHakFile->Items()[chosen].empty()) return;
    const UString name = cbHakFile->Items()[chosen];
    // A file with a hak's signature that cannot be read would only fail to attach.
    if (!IsReadableHakFile(Narrow(name))) {
        ShowMessageBox(this, FormatTlkString(kStrRefHakUnreadable, Narrow(name)).Text(),
                       GetTlkString(kStrRefErrorCaption).Text(), MB_OK | MB_ICONWARNING, nullptr);
        return;
    }
    // A hak already in the list is not added twice, whatever its case; its row is selected
    // instead.
    const int existing = IndexOfNoCase(lbHakFiles->Items(), Narrow(name));
    if (existing >= 0) {
        lbHakFiles->SetItemIndex(existing);
    } else {
        // The new hak goes right below the selected one, or to the top when nothing is selected:
        // selection 2 gives position 3, and -1 gives 0.
        const int at = lbHakFiles->ItemIndex() < 0 ? 0 : lbHakFiles->ItemIndex() + 1;
        lbHakFiles->Items().Insert(at, name);
        lbHakFiles->SetItemIndex(at);
    }
    UpdateHakButtons();
}

void TfrmIFOProp::bHakRemoveClick(TObject*) {
    const int selected = lbHakFiles->ItemIndex();
    if (selected >= 0 && selected < lbHakFiles->Items().Count()) lbHakFiles->Items().Delete(selected);
    // The selection is cleared, because the same index would now point at the hak that moved up
    // into the gap.
    lbHakFiles->SetItemIndex(-1);
    UpdateHakButtons();
}

void TfrmIFOProp::bHakMoveUpClick(TObject*) {
    const int selected = lbHakFiles->ItemIndex();
    if (selected > 0) {
        lbHakFiles->Items().Exchange(selected, selected - 1);
        // The selection moves with the hak, so repeated clicks carry the same one further up.
        lbHakFiles->SetItemIndex(selected - 1);
    }
    UpdateHakButtons();
}

void TfrmIFOProp::bHakMoveDownClick(TObject*) {
    const int selected = lbHakFiles->ItemIndex();
    if (selected >= 0 && selected < lbHakFiles->Items().Count() - 1) {
        lbHakFiles->Items().Exchange(selected, selected + 1);
        lbHakFiles->SetItemIndex(selected + 1);
    }
    UpdateHakButtons();
}

void TfrmIFOProp::bHakConflictsClick(TObject*) {
    // The check compares the haks' resources with the module's names and changes nothing the
    // view holds: the open area stays open, with whatever it has unsaved.
    TdlgHakPak dialog(this);
    dialog.SetHakList(lbHakFiles->Items());
    plat::rtl::TStringList attached;
    // The dialog gets two lists: the one being edited on this page, and the haks as stored in the
    // module information, which stay the same until OK.
    if (moduleInfo)
        for (const CExoString& hak : moduleInfo->Haks) attached.Add(Wide(hak));
    dialog.SetAttachedHaks(attached);
    if (dialog.ShowModal() != mrOk) return;
    plat::rtl::TStringList edited;
    dialog.GetHakList(edited);
    // The result replaces the page's list in the order the dialog returns it. Nothing is attached
    // yet: RunOk compares the new list with the stored one and does the exchange.
    lbHakFiles->Items().Clear();
    for (int i = 0; i < edited.Count(); ++i)
        if (IsPlainFileName(Narrow(edited[i]))) lbHakFiles->Items().Add(edited[i]);
    UpdateHakButtons();
}

// ---- Cached scripts.

void TfrmIFOProp::UpdateCachedButtons() {
    const int chosen = cbCachedScripts->ItemIndex();
    bCachedScriptsAdd->SetEnabled(chosen >= 0 && !cbCachedScripts->Items()[chosen].empty());
    // Counts the selected rows, since the list allows several. Add depends on the choice in the
    // box and needs an entry that is not blank.
    bCachedScriptsRemove->SetEnabled(lbCachedScripts->SelCount() > 0);
}

void TfrmIFOProp::bCachedScriptsAddClick(TObject*) {
    const int chosen = cbCachedScripts->ItemIndex();
    if (chosen < 0 || cbCachedScripts->Items()[chosen].empty()) return;
    const UString name = cbCachedScripts->Items()[chosen];
    int index = IndexOfNoCase(lbCachedScripts->Items(), Narrow(name));
    // The list is sorted, so the new row can land anywhere, and the index returned by Add is used
    // for the selection.
    if (index < 0) index = lbCachedScripts->Items().Add(name);
    // In a list with multiple selection, the old selection would otherwise remain. Selecting just
    // this row keeps a following Remove from taking other scripts with it.
    for (int i = 0; i < lbCachedScripts->Items().Count(); ++i) lbCachedScripts->SetSelected(i, i == index);
    lbCachedScripts->SetItemIndex(index);
    UpdateCachedSize();
    UpdateCachedButtons();
}

void TfrmIFOProp::bCachedScriptsRemoveClick(TObject*) {
    bool removed = false;
    // Runs from the end to the start, because deleting a row shifts the ones after it. Going
    // forwards, the row after a deleted one would be skipped.
    for (int i = lbCachedScripts->Items().Count() - 1; i >= 0; --i)
        if (lbCachedScripts->Selected(i)) {
            lbCachedScripts->Items().Delete(i);
            removed = true;
        }
    if (removed) UpdateCachedSize();
    UpdateCachedButtons();
}

void TfrmIFOProp::UpdateCachedSize() {
    // The sum is 64 bits wide, so adding up many 32-bit sizes does not overflow. A script without
    // a compiled form counts as 0.
    uint64_t total = 0;
    for (int i = 0; i < lbCachedScripts->Items().Count(); ++i)
        total += CompiledScriptSize(Narrow(lbCachedScripts->Items()[i]));
    // The division rounds down to whole kilobytes: 2560 bytes show as 2, and anything below 1024
    // as 0.
    eCachedSizeKilobytes->SetText(plat::rtl::ToUString(std::to_string(total / 1024)));
}
