// The Build dialog: its form, options and settings, the order of a Build, the area walk,
// progress and Cancel, and the rules for adding result lines.
#include "verify/verifymodule.h"

#include <algorithm>
#include <cctype>

#include "build/buildhost.h"
#include "verify/verifymodule_internal.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "exobase/resgff.h"
#include "module/areafile.h"
#include "module/ifo.h"
#include "module/module.h"
#include "objects/gitfile.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/changedwrite.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "services/fileservices.h"
#include "services/dlgprogress.h"
#include "services/krtoptions.h"
#include "services/localize.h"
#include "services/messagequeue.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

using namespace plat::ui;
using plat::rtl::TObject;
using plat::rtl::ToUString;

namespace {

constexpr uint16_t kTypeModuleInfo = 2014;
constexpr uint16_t kTypeInstances = 2023;

constexpr uint32_t kStrRefBuilding = 67113;
constexpr uint32_t kStrRefBuildDone = 67114;
constexpr uint32_t kStrRefBuildCancelled = 40049;
constexpr uint32_t kStrRefNothingFound = 67112;
constexpr uint32_t kStrRefNoAreas = 67115;
constexpr uint32_t kStrRefNoEntryArea = 67116;
constexpr uint32_t kStrRefLeftOutAtSave = 113318;
constexpr uint32_t kStrRefPlacedObjects = 67107;

// By tag; 1 and 10 to 12 carry none, 7 no control.
const LocalizationEntry kLocalization[] = {
    {-1, -1, -1},    {-1, -1, -1},    {7961, -1, -1},  {7962, -1, -1},      {7355, -1, -1},  {2302, -1, -1},
    {7367, -1, -1},  {7964, -1, -1},  {7965, -1, -1},  {7963, -1, -1},      {-1, -1, -1},    {-1, -1, -1},
    {-1, -1, -1},    {61632, 61633, 61633}, {7908, -1, -1}, {7818, 61634, 61634}, {61635, -1, -1}, {7366, -1, -1},
    {7368, -1, -1},  {7369, -1, -1},  {7370, -1, -1},  {10318, -1, -1},     {7371, -1, -1},  {6798, -1, -1},
    {61636, -1, -1}, {61637, -1, -1}, {61638, -1, -1}, {7930, -1, -1},      {7907, -1, -1},  {7965, -1, -1},
    {65994, -1, -1}, {83467, -1, -1},
};

// Height of the option group folded and unfolded; the step between them is 255 pixels.
constexpr int kFilterHeight = 45;
constexpr int kFilterAdvancedHeight = 300;
// The spelling column's panel: its main box alone, folded; every box, unfolded.
constexpr int kSpellCheckFoldedHeight = 25;
constexpr int kSpellCheckHeight = 280;
constexpr int kDesignedClientHeight = 559;
// Serves twice: as the form's width without a spelling column and as the least width it can be
// dragged to.
constexpr int kWidthWithoutSpellCheck = 424;
constexpr int kDesignedWidth = 582;

// A line's text with what its record says, the record's name in lower case: two lines with one
// key are one finding.
std::string LineKey(const CExoString& text, const VerifyReport* record) {
    // NUL bytes keep the parts apart, so a text cannot run into the fields behind it. A line
    // without a record is known by its text alone.
    std::string key = text.Text() ? text.Text() : "";
    key += '\0';
    if (!record) return key;
    std::string name = record->Name.Text() ? record->Name.Text() : "";
    // The cast matters: tolower is undefined for a negative char other than EOF. Lower case makes
    // two spellings of one resource name the same finding.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    key += std::to_string(record->Kind) + ' ' + std::to_string(record->Type) + ' ' + std::to_string(record->Index) +
           ' ' + name + '\0' + (record->Field.Text() ? record->Field.Text() : "");
    return key;
}

// Whether a file the Build wrote is one of the work folder's: only those change the module.
bool InWorkFolder(const std::string& path) {
    const CExoString work = verify::WorkFolder();
    std::string folder = plat::sys::ToHost(work.Text() ? work.Text() : "");
    if (folder.empty()) return false;
    // The closing slash keeps a neighbour out: with /work alone, /work2/a.ncs would match too.
    // Both paths go through ToHost first, so they are compared in one form.
    if (folder.back() != '/') folder += '/';
    const std::string host = plat::sys::ToHost(path);
    return host.size() > folder.size() && host.compare(0, folder.size(), folder) == 0;
}

}  // namespace

// Each row holds a control name, the tag its caption is found by, the first state, the settings
// key and the main box it hangs on; a main box names itself. Row order must match the box numbers,
// as both index the same arrays, and the kind boxes must stay in one run per group because loops
// reach them as first box plus k. A changed key loses the saved choice.
const VerifyBoxInfo kVerifyBoxes[kVerifyBoxCount] = {
    {"xbUnused", 13, false, "Build Unused", kBoxUnused},
    {"xbUnusedScripts", 5, true, "Build Unused Scripts", kBoxUnused},
    {"xbUnusedConversations", 14, true, "Build Unused Conversations", kBoxUnused},
    {"xbUnusedBlueprints", 8, true, "Build Unused Blueprints", kBoxUnused},
    {"xbMissing", 15, true, "Build Missing", kBoxMissing},
    {"xbMissingAreas", 28, true, "Build Missing Areas", kBoxMissing},
    {"xbMissingConversations", 14, true, "Build Missing Conversations", kBoxMissing},
    {"xbMissingCreatures", 16, true, "Build Missing Creatures", kBoxMissing},
    {"xbMissingDoors", 17, true, "Build Missing Doors", kBoxMissing},
    {"xbMissingEncounters", 6, true, "Build Missing Encounters", kBoxMissing},
    {"xbMissingItems", 18, true, "Build Missing Items", kBoxMissing},
    {"xbMissingPlaceables", 19, true, "Build Missing Placeables", kBoxMissing},
    {"xbMissingSounds", 20, true, "Build Missing Sounds", kBoxMissing},
    {"xbMissingStores", 21, true, "Build Missing Stores", kBoxMissing},
    {"xbMissingTriggers", 22, true, "Build Missing Triggers", kBoxMissing},
    {"xbMissingWaypoints", 23, true, "Build Missing Waypoints", kBoxMissing},
    {"xbCompile", 27, true, "Build Compile", kBoxCompile},
    {"xbCompileScripts", 5, true, "Build Compile Scripts", kBoxCompile},
    {"xbCompileCreatureCR", 24, true, "Build Compile Creatures", kBoxCompile},
    {"xbCompileEncounter", 6, true, "Build Compile Encounters", kBoxCompile},
    {"xbCompilePalettes", 25, true, "Build Compile Palettes", kBoxCompile},
    {"xbSpellCheck", 31, false, "Spell Check", kBoxSpellCheck},
    {"xbSpellCheckAreas", 28, true, "Spellcheck Areas", kBoxSpellCheck},
    {"xbSpellCheckConversations", 14, true, "Spellcheck Conversations", kBoxSpellCheck},
    {"xbSpellCheckBlueprints", 29, true, "Spellcheck Blueprints", kBoxSpellCheck},
    {"xbSpellCheckCreatures", 16, true, "Spellcheck Creatures", kBoxSpellCheck},
    {"xbSpellCheckDoors", 17, true, "Spellcheck Doors", kBoxSpellCheck},
    {"xbSpellCheckEncounters", 6, true, "Spellcheck Encounters", kBoxSpellCheck},
    {"xbSpellCheckItems", 18, true, "Spellcheck Items", kBoxSpellCheck},
    {"xbSpellCheckPlaceables", 19, true, "Spellcheck Placeables", kBoxSpellCheck},
    {"xbSpellCheckSounds", 20, true, "Spellcheck Sounds", kBoxSpellCheck},
    {"xbSpellCheckStores", 21, true, "Spellcheck Stores", kBoxSpellCheck},
    {"xbSpellCheckTriggers", 22, true, "Spellcheck Triggers", kBoxSpellCheck},
    {"xbSpellCheckWaypoints", 23, true, "Spellcheck Waypoints", kBoxSpellCheck},
    {"xbAdvanced", 26, false, "Build Module Advanced", kBoxAdvanced},
};

VerifyBoxStates DefaultVerifyBoxStates() {
    VerifyBoxStates states{};
    for (int i = 0; i < kVerifyBoxCount; ++i) states[i] = kVerifyBoxes[i].defaultState;
    return states;
}

// Turns ticks into what the Build does. Folded sub-boxes are not consulted: with Missing on,
// Advanced off and Doors cleared earlier, doors are still checked. With Advanced on, a part needs
// both its main box and its own.
VerifyOptions EffectiveVerifyOptions(const VerifyBoxStates& b) {
    const bool advanced = b[kBoxAdvanced];
    auto sub = [&](VerifyBox main, int box) { return b[main] && (!advanced || b[box]); };
    VerifyOptions o;
    o.unused = b[kBoxUnused];
    o.unusedScripts = sub(kBoxUnused, kBoxUnusedScripts);
    o.unusedConversations = sub(kBoxUnused, kBoxUnusedConversations);
    o.unusedBlueprints = sub(kBoxUnused, kBoxUnusedBlueprints);
    o.missing = b[kBoxMissing];
    o.missingAreas = sub(kBoxMissing, kBoxMissingAreas);
    o.missingConversations = sub(kBoxMissing, kBoxMissingConversations);
    for (int k = 0; k < kVerifyKindCount; ++k) {
        o.missingKinds[k] = sub(kBoxMissing, kBoxMissingCreatures + k);
        o.spellKinds[k] = sub(kBoxSpellCheck, kBoxSpellCheckCreatures + k);
    }
    o.compile = b[kBoxCompile];
    o.compileScripts = sub(kBoxCompile, kBoxCompileScripts);
    o.encounters = sub(kBoxCompile, kBoxCompileEncounter);
    // Encounters take their creatures' ratings, so asking for encounters brings the ratings along
    // even when the creature box is clear.
    o.creatureRating = b[kBoxCompile] && (!advanced || b[kBoxCompileCreatureCR] || o.encounters);
    // Item costs have no box and follow the other two. With Advanced on and only Encounters ticked
    // under Compile, encounters, creatureRating and itemCost are all true while scripts and
    // palettes are false.
    o.itemCost = o.creatureRating || o.encounters;
    o.palettes = sub(kBoxCompile, kBoxCompilePalettes);
    o.spellCheck = b[kBoxSpellCheck];
    o.spellAreas = sub(kBoxSpellCheck, kBoxSpellCheckAreas);
    o.spellConversations = sub(kBoxSpellCheck, kBoxSpellCheckConversations);
    o.spellBlueprints = sub(kBoxSpellCheck, kBoxSpellCheckBlueprints);
    return o;
}

// ---- The form.

TdlgVerifyModule::TdlgVerifyModule(plat::rtl::TComponent* owner, bool useSettingsFlag, TIFO* info)
    : TForm(owner), moduleInfo(info), useSettings(useSettingsFlag) {
    BuildForm();
    LocalizeControls(this, kLocalization);
    SetBorderStyle(bsSizeable);
    // Without a spell checker the column goes and the form shrinks to the width left of it;
    // ReadSettings also keeps the box clear then.
    if (!KRTOptions || !KRTOptions->SpellCheckAvailable) {
        pSpellCheck->SetVisible(false);
        SetWidth(kWidthWithoutSpellCheck);
    }
    actEnableFiltersExecute(nullptr);
    autoRun = false;
    progress = nullptr;

    dependencies = std::make_unique<TKRObjectDependencies>();
    dependencies->SetReportEveryReference(true);
    dependencies->SetSorted(false);
    // The collector fills these two members directly, so they must outlive its use of them; the
    // destructor detaches it before it empties them.
    dependencies->SetOutputLists(&foundResources, &missingEntries);
    dependencies->SetCallback([](void*) {}, this);

    // Last, because the states set so far serve as defaults for keys the settings file lacks.
    if (useSettings) ReadSettings();
}

TdlgVerifyModule::~TdlgVerifyModule() {
    // The options go back to the settings file when the dialog goes, built or not.
    if (useSettings) WriteSettings();
    ClearResults();
    FreeUnusedLists();
    // Detached first, so the collector holds no pointer to the lists while they are emptied.
    if (dependencies) dependencies->SetOutputLists(nullptr, nullptr);
    dependencies.reset();
    foundResources.Clear();
    DeleteListItems(&missingEntries);
}

// Gives the controls their names, tags, places and handlers but leaves their captions to the
// constructor, which looks them up by tag straight afterwards. It has to fill every slot of boxes,
// since BoxStates and the click handlers read them all without a test.
void TdlgVerifyModule::BuildForm() {
    SetName("dlgVerifyModule");
    SetTag(2);
    SetPosition(poOwnerFormCenter);
    SetWidth(kDesignedWidth);
    SetClientHeight(kDesignedClientHeight);
    // No greatest width: maximised, the dialog fills the screen and its results take the room.
    TSizeConstraints constraints;
    constraints.MinWidth = kWidthWithoutSpellCheck;
    SetConstraints(constraints);

    ActionList1 = new TActionList(this);
    ActionList1->SetName("ActionList1");
    auto action = [this](const char* name, int32_t tag, TNotifyEvent handler) {
        auto* a = new TAction(this);
        a->SetName(name);
        a->SetTag(tag);
        a->SetActionList(ActionList1);
        a->SetOnExecute(std::move(handler));
        return a;
    };
    actVerify = action("actVerify", 3, [this](TObject* s) { actVerifyExecute(s); });
    actExport = action("actExport", 30, [this](TObject* s) { actExportExecute(s); });
    actSetAdvancedPanel = action("actSetAdvancedPanel", -1, [this](TObject* s) { actSetAdvancedPanelExecute(s); });
    actEnableFilters = action("actEnableFilters", -1, [this](TObject* s) { actEnableFiltersExecute(s); });

    gbFilter = New<TGroupBox>(this, this, "gbFilter");
    gbFilter->SetTag(1);
    gbFilter->SetAlign(alTop);
    gbFilter->SetHeight(kFilterHeight);

    auto box = [this](TWinControl* parent, int index, int left, int top) {
        const VerifyBoxInfo& info = kVerifyBoxes[index];
        auto* b = New<TCheckBox>(this, parent, info.name);
        b->SetTag(info.tag);
        b->SetBounds(left, top, 116, 17);
        b->SetShowHint(true);
        b->SetChecked(info.defaultState);
        boxes[index] = b;
        return b;
    };
    // Rows are 20 apart from 44 on: the last missing kind, k = 8, lies at 44 + 11 * 20 = 264 and
    // ends at 281, inside the unfolded height of 300.
    constexpr int kTop = 18, kSubTop = 44, kStep = 20;
    xbUnused = box(gbFilter, kBoxUnused, 8, kTop);
    for (int i = 1; i <= 3; ++i) box(gbFilter, kBoxUnused + i, 20, kSubTop + (i - 1) * kStep);
    xbMissing = box(gbFilter, kBoxMissing, 126, kTop);
    box(gbFilter, kBoxMissingAreas, 138, kSubTop);
    box(gbFilter, kBoxMissingConversations, 138, kSubTop + kStep);
    lMissingBlueprints = New<TLabel>(this, gbFilter, "lMissingBlueprints");
    lMissingBlueprints->SetTag(29);
    lMissingBlueprints->SetBounds(138, kSubTop + 2 * kStep + 2, 104, 15);
    // Narrower than the others, so that the kinds indented under the label stay clear of the
    // compile column.
    for (int k = 0; k < kVerifyKindCount; ++k)
        box(gbFilter, kBoxMissingCreatures + k, 150, kSubTop + (3 + k) * kStep)->SetWidth(104);
    xbCompile = box(gbFilter, kBoxCompile, 244, kTop);
    // Wide enough for the longest caption, the creatures' challenge ratings.
    for (int i = 1; i <= 4; ++i) box(gbFilter, kBoxCompile + i, 256, kSubTop + (i - 1) * kStep)->SetWidth(164);

    pSpellCheck = New<TPanel>(this, gbFilter, "pSpellCheck");
    pSpellCheck->SetBevelOuter(bvNone);
    pSpellCheck->SetBounds(422, kTop - 4, 150, kSpellCheckHeight);
    xbSpellCheck = box(pSpellCheck, kBoxSpellCheck, 0, 4);
    // Positions are relative to the panel, whose top is 14. The first sub-box is at 44 - 18 + 4 =
    // 30, which is 44 in the group, level with the other columns.
    for (int i = 1; i <= 3; ++i) box(pSpellCheck, kBoxSpellCheck + i, 12, kSubTop - kTop + 4 + (i - 1) * kStep);
    for (int k = 0; k < kVerifyKindCount; ++k)
        box(pSpellCheck, kBoxSpellCheckCreatures + k, 24, kSubTop - kTop + 4 + (3 + k) * kStep);

    pAdvanced = New<TPanel>(this, this, "pAdvanced");
    pAdvanced->SetAlign(alTop);
    pAdvanced->SetHeight(26);
    pAdvanced->SetBevelOuter(bvNone);
    xbAdvanced = box(pAdvanced, kBoxAdvanced, 8, 4);
    xbAdvanced->SetWidth(200);

    pBase = New<TPanel>(this, this, "pBase");
    pBase->SetAlign(alBottom);
    pBase->SetHeight(37);
    pBase->SetBevelOuter(bvNone);
    bDone = New<TButton>(this, pBase, "bDone");
    bDone->SetTag(4);
    bDone->SetBounds(pBase->Width() - 88, 6, 80, 25);
    bDone->SetAnchors(akTop | akRight);
    bDone->SetCancel(true);
    bDone->SetModalResult(mrOk);
    bVerify = New<TButton>(this, pBase, "bVerify");
    bVerify->SetTag(3);
    bVerify->SetBounds(pBase->Width() - 176, 6, 80, 25);
    bVerify->SetAnchors(akTop | akRight);
    bVerify->SetAction(actVerify);
    bVerify->SetDefault(true);

    gbResults = New<TGroupBox>(this, this, "gbResults");
    gbResults->SetTag(9);
    gbResults->SetAlign(alClient);
    TSizeConstraints resultsConstraints;
    resultsConstraints.MinHeight = 90;
    gbResults->SetConstraints(resultsConstraints);
    lbResults = New<TListBox>(this, gbResults, "lbResults");
    lbResults->SetTag(-1);
    lbResults->SetAlign(alClient);
    lbResults->OnDblClick = [this](TObject* s) { lbResultsDblClick(s); };

    pmResults = new TPopupMenu(this);
    pmResults->SetName("pmResults");
    miExport = new TMenuItem(this);
    miExport->SetName("miExport");
    miExport->SetTag(30);
    pmResults->Items()->Add(miExport);
    miExport->SetAction(actExport);
    lbResults->SetPopupMenu(pmResults);

    sdResults = new TSaveDialog(this);
    sdResults->SetName("sdResults");
    sdResults->SetTitle(u"Export File");
    sdResults->SetDefaultExt(u"txt");
    sdResults->SetFilter(u"Text Files (*.txt)|*.txt|All Files|*.*");

    // Each main box switches its sub-boxes; Advanced resizes the option group.
    for (int i = 0; i < kVerifyBoxCount; ++i) {
        if (kVerifyBoxes[i].mainBox != i) continue;
        if (i == kBoxAdvanced) boxes[i]->OnClick = [this](TObject* s) { actSetAdvancedPanelExecute(s); };
        else boxes[i]->OnClick = [this](TObject* s) { actEnableFiltersExecute(s); };
    }
    OnShow = [this](TObject* s) { FormShow(s); };
}

VerifyBoxStates TdlgVerifyModule::BoxStates() const {
    VerifyBoxStates states{};
    for (int i = 0; i < kVerifyBoxCount; ++i) states[i] = boxes[i]->Checked();
    return states;
}

// Line numbers and records match because AddLine adds to both together. Null means a number out of
// range or a line without a record, such as the one saying nothing was found.
const VerifyReport* TdlgVerifyModule::Report(int line) const {
    if (line < 0 || line >= static_cast<int>(records.size())) return nullptr;
    return records[static_cast<size_t>(line)].get();
}

// Only enabling changes here, not the ticks, so a choice of sub-boxes is still there when the main
// box is ticked again.
void TdlgVerifyModule::actEnableFiltersExecute(TObject*) {
    for (int i = 0; i < kVerifyBoxCount; ++i) {
        const VerifyBox main = kVerifyBoxes[i].mainBox;
        if (main != i) boxes[i]->SetEnabled(boxes[main]->Checked());
    }
    lMissingBlueprints->SetEnabled(xbMissing->Checked());
}

// Folds or unfolds the group to suit the Advanced box and fits the form to it. It also runs on
// each show; with the group already at the right height the difference is 0 and the form does not
// grow again.
void TdlgVerifyModule::actSetAdvancedPanelExecute(TObject*) {
    const bool advanced = xbAdvanced->Checked();
    // Folded, the group shows its main boxes alone: the sub-boxes would lie cut off below its
    // edge, and Tab would still reach them there.
    for (int i = 0; i < kVerifyBoxCount; ++i)
        if (kVerifyBoxes[i].mainBox != i) boxes[i]->SetVisible(advanced);
    lMissingBlueprints->SetVisible(advanced);
    pSpellCheck->SetHeight(advanced ? kSpellCheckHeight : kSpellCheckFoldedHeight);
    const int height = advanced ? kFilterAdvancedHeight : kFilterHeight;
    const int difference = height - gbFilter->Height();
    gbFilter->SetHeight(height);
    // Unfolding grows the form unless that would make it 550 or more; folding gives back what
    // unfolding added, no more, so that folding after an unfolding that did not grow it leaves
    // the results their room.
    if (difference > 0 && ClientHeight() + difference < 550) {
        // A client height of 280 grows by 255 to 535; the designed 559 would reach 814 and stays
        // as it is.
        SetClientHeight(ClientHeight() + difference);
        grownForAdvanced = difference;
    } else if (difference < 0) {
        SetClientHeight(ClientHeight() - grownForAdvanced);
        grownForAdvanced = 0;
    }
    // Never lower than the bands and the results' least height: a form too low for the group
    // once it opens again would keep its lower boxes under the buttons where no click reaches them.
    const int least = height + pAdvanced->Height() + pBase->Height() + gbResults->Constraints().MinHeight;
    // With the designed sizes the least height is 45 + 26 + 37 + 90 = 198 folded and 453 unfolded.
    if (ClientHeight() < least) SetClientHeight(least);
    // One pixel up and down again, so that the aligned panels are laid out anew.
    pBase->SetHeight(pBase->Height() + 1);
    pBase->SetHeight(pBase->Height() - 1);
}

void TdlgVerifyModule::FormShow(TObject*) {
    // The settings may have changed the box or the height since the form was built, so the layout
    // is brought into line first.
    actSetAdvancedPanelExecute(nullptr);
    if (autoRun) {
        // Cleared before the Build, so that showing the dialog again does not start another.
        autoRun = false;
        actVerifyExecute(nullptr);
        // Run disabled the button before showing, and actVerifyExecute puts back the state it
        // found; without this line the button could not close the modal dialog.
        bDone->SetEnabled(true);
    }
}

// Starts the Build without a click. Silent, it runs to its end between Show and Hide; otherwise
// FormShow starts it inside ShowModal, and the call returns once the dialog is closed. After a
// finished Build the result is true when there was nothing to report.
bool TdlgVerifyModule::Run(bool silent) {
    actVerify->SetEnabled(false);
    bVerify->SetEnabled(false);
    bDone->SetEnabled(false);
    if (silent) {
        autoRun = false;
        silentRun = true;
        Show();
        actVerifyExecute(nullptr);
        Hide();
        silentRun = false;
    } else {
        autoRun = true;
        ShowModal();
    }
    actVerify->SetEnabled(true);
    bVerify->SetEnabled(true);
    bDone->SetEnabled(true);
    return resultFlag;
}

// ---- Settings.

void TdlgVerifyModule::ReadSettings() {
    plat::rtl::TIniFile ini(SettingsFilePath().Text());
    const bool spellCheckAvailable = KRTOptions && KRTOptions->SpellCheckAvailable;
    for (int i = 0; i < kVerifyBoxCount; ++i) {
        bool state = ini.ReadBool(kVerifySettingsSection, kVerifyBoxes[i].key, boxes[i]->Checked());
        // A saved tick has no effect where the spell checker is not available, as the box is
        // hidden and could not be cleared.
        if (i == kBoxSpellCheck) state = state && spellCheckAvailable;
        boxes[i]->SetChecked(state);
    }
    // May be too low for the folded or unfolded group; actSetAdvancedPanelExecute raises it when
    // the form shows.
    SetClientHeight(ini.ReadInteger(kVerifySettingsSection, kVerifyHeightKey, ClientHeight()));
}

void TdlgVerifyModule::WriteSettings() {
    plat::rtl::TIniFile ini(SettingsFilePath().Text());
    for (int i = 0; i < kVerifyBoxCount; ++i) ini.WriteBool(kVerifySettingsSection, kVerifyBoxes[i].key, boxes[i]->Checked());
    ini.WriteInteger(kVerifySettingsSection, kVerifyHeightKey, ClientHeight());
    ini.UpdateFile();
}

// ---- Result lines and progress.

void TdlgVerifyModule::AddLine(const CExoString& text, std::unique_ptr<VerifyReport> record, bool repaint) {
    // One finding, one line: the passes reach the same reference by several ways (a
    // conversation read for itself and again for each object that names it).
    if (!lineKeys.insert(LineKey(text, record.get())).second) return;
    // The list box holds a bare pointer while records owns the object. The pointer is taken before
    // the move below, and stays good when the vector grows, as only the owning pointers are moved.
    lbResults->Items().AddObject(ToUString(text.Text()), record.get());
    records.push_back(std::move(record));
    Post(text);
    if (repaint) lbResults->Repaint();
}

void TdlgVerifyModule::ClearResults() {
    // The lines go before the records they point at. The keys go too, or the next Build would drop
    // its repeated findings as already listed.
    lbResults->Items().Clear();
    records.clear();
    lineKeys.clear();
}

void TdlgVerifyModule::Post(const CExoString& text) {
    if (ToolsetGlobals.MessageQueue) ToolsetGlobals.MessageQueue->Post(text, false);
}

// During a Build the progress window holds the answer; afterwards it is the copy actVerifyExecute
// took before deleting that window.
bool TdlgVerifyModule::IsCancelled() const { return progress ? progress->Cancelled : cancelled; }

// Returns true once the Build is cancelled, which the loops take as the sign to break. Calls
// closer than 16 ms to the last pass over the messages skip them but still run OnPump and report
// Cancel.
bool TdlgVerifyModule::Pump() {
    // A Cancel click or a repaint waits at most a frame; the callers pump every few names.
    constexpr auto kFrame = std::chrono::milliseconds(16);
    const auto now = std::chrono::steady_clock::now();
    if (Application && now - lastPump >= kFrame) {
        Application->ProcessMessages();
        lastPump = std::chrono::steady_clock::now();
    }
    if (OnPump) OnPump(*this);
    return IsCancelled();
}

void TdlgVerifyModule::SetStatus(uint32_t strRef) {
    if (progress) progress->SetStatusText(GetTlkString(strRef));
}

void TdlgVerifyModule::SetTask(const CExoString& text) {
    if (!progress) return;
    progress->SetTaskText(text);
    progress->lTask->Repaint();
}

void TdlgVerifyModule::AdvanceTask() {
    if (!progress) return;
    ++progress->CurrentTask;
    progress->UpdateTotal();
}

CExoStringList* TdlgVerifyModule::ModuleResources(uint16_t type) const {
    // The list belongs to the caller, who has to delete it; null comes back without a resource
    // manager or module information.
    if (!g_pExoResMan || !moduleInfo) return nullptr;
    return g_pExoResMan->GetResOfTypeInTable(type, moduleInfo->GetRes());
}

// ---- The Build.

void TdlgVerifyModule::actVerifyExecute(TObject*) {
    // Pump handles messages in the middle of a Build, so a second request can arrive while the
    // first still runs.
    if (building) return;
    const VerifyOptions options = Options();
    // The designer asked for a Build, not for the area to close: an open area with unsaved
    // changes is saved on Yes, or left open with its changes while the Build reads its saved
    // copy. The save path's silent run saves the views right after, and asks nothing.
    buildFromSavedCopy = false;
    if (!silentRun && options.WalksAreas()) {
        const BuildAreaChoice choice = buildhost::AskSaveOpenArea();
        if (choice == BuildAreaChoice::kStop) return;
        buildFromSavedCopy = choice == BuildAreaChoice::kBuildFromSavedCopy;
    }
    buildhost::UpdatePalettePane();

    building = true;
    cancelled = false;
    // Remembered, not assumed to be true: Run has disabled them beforehand, and the end of the
    // Build must leave them that way for Run to restore.
    const bool verifyEnabled = bVerify->Enabled(), doneEnabled = bDone->Enabled(), actionEnabled = actVerify->Enabled();
    bVerify->SetEnabled(false);
    actVerify->SetEnabled(false);
    bDone->SetEnabled(false);

    Post(GetTlkString(kStrRefBuilding));
    ClearResults();
    // Every writer the passes call leaves a file that already holds its bytes alone, so what it
    // lets through is what the Build made or recalculated.
    const plat::sys::ChangedFiles written;

    // 1 stands for no areas, 2 for no entry area; other values add no line. The open module is
    // asked first, and without one the module information is examined, where having none counts as
    // no areas.
    int entryState = 0;
    if (TModule* module = buildhost::CurrentModule()) entryState = module->GetEntryState();
    else if (!moduleInfo || moduleInfo->Areas.empty()) entryState = 1;
    else if (moduleInfo->EntryArea.IsEmpty()) entryState = 2;
    if (entryState == 1 || entryState == 2) {
        auto record = std::make_unique<VerifyReport>();
        record->Kind = 1;
        record->Name = CExoString("Module");
        record->Type = kTypeModuleInfo;
        AddLine(GetTlkString(entryState == 1 ? kStrRefNoAreas : kStrRefNoEntryArea), std::move(record), false);
    }
    // A save would drop these without a word the designer is likely to see: the Build names them.
    if (TModule* module = buildhost::CurrentModule())
        for (const CExoString& path : module->ResourcesLeftOut()) {
            const std::string file = plat::rtl::ExtractFileName(path.Text());
            // For door.utd the record gets the name door and the type of utd. Without a dot,
            // substr takes the whole name and the type is 0xFFFF.
            const size_t dot = file.find_last_of('.');
            auto record = std::make_unique<VerifyReport>();
            record->Kind = 1;
            record->Name = CExoString(file.substr(0, dot).c_str());
            record->Type = dot == std::string::npos ? 0xFFFF : ExoTypeOfExtension(CExoString(file.substr(dot + 1).c_str()));
            AddLine(FormatTlkString(kStrRefLeftOutAtSave, file.c_str()), std::move(record), false);
        }

    // Made only now, after the first lines are added; the passes below use it without a test, so
    // it has to exist until the walk and the closing steps are done.
    progress = new TdlgProgress(this, true);
    progress->ShowCancel(true);
    progress->SetTitle(FormatTlkString(kStrRefBuilding));
    progress->Show();

    // Unused resources are collected before the other passes but reported after the area walk,
    // since CheckAreaUnused still has each area to look at.
    if (xbUnused->Checked()) CollectUnused();
    if (xbMissing->Checked()) CheckMissing();
    if (xbCompile->Checked()) CompilePass();
    if (xbSpellCheck->Checked()) SpellCheckPass();
    WalkAreas();
    stage = "";

    // The closing steps run also after Cancel.
    if (xbUnused->Checked()) ReportUnused(!IsCancelled());
    if (xbMissing->Checked()) {
        foundResources.Clear();
        DeleteListItems(&missingEntries);
    }
    // Copied before the window is deleted, because IsCancelled turns to this member once progress
    // is null.
    cancelled = progress->Cancelled;
    progress->Hide();
    delete progress;
    progress = nullptr;
    const std::vector<std::string> paths = written.Paths();
    if (std::any_of(paths.begin(), paths.end(), InWorkFolder)) buildhost::MarkModuleModified();

    // Counted before the closing line is added, as that line would itself make the list non-empty.
    if (lbResults->Items().Count() == 0) {
        AddLine(GetTlkString(kStrRefNothingFound), nullptr, false);
        resultFlag = true;
    } else {
        resultFlag = false;
    }
    Post(GetTlkString(cancelled ? kStrRefBuildCancelled : kStrRefBuildDone));

    actVerify->SetEnabled(actionEnabled);
    bVerify->SetEnabled(verifyEnabled);
    bDone->SetEnabled(doneEnabled);
    building = false;
}

// ---- The area walk.

void TdlgVerifyModule::WalkAreas() {
    if (IsCancelled() || !Options().WalksAreas()) return;
    stage = "areas";
    std::unique_ptr<CExoStringList> areas(ModuleResources(kTypeInstances));
    progress->TaskCount = areas ? areas->GetCount() : 0;
    SetStatus(kStrRefPlacedObjects);
    progress->CurrentTask = 0;
    progress->UpdateTotal();
    Pump();
    // Each area comes back through CheckAreaCallback with this dialog as its context. The last
    // argument is false when the designer chose to build from the saved copy of the open area.
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, xbCompile->Checked(), &TdlgVerifyModule::CheckAreaCallback, this,
                              !buildFromSavedCopy);
}

bool TdlgVerifyModule::CheckAreaCallback(void* dialog, TGITFile* instances, CExoStringList*, bool& stop) {
    return static_cast<TdlgVerifyModule*>(dialog)->CheckArea(instances, stop);
}

// Takes one area through four steps, the unused, missing, recalculation and spelling checks, with
// a Cancel test after each. The return value says whether the instances were changed; stop ends
// the walk.
bool TdlgVerifyModule::CheckArea(TGITFile* instances, bool& stop) {
    if (Pump()) {
        stop = true;
        return false;
    }
    const VerifyOptions options = Options();
    CResRef areaResRef;
    if (instances) instances->GetAreaResRef(areaResRef);
    currentAreaResRef = ResRefToString(areaResRef);
    SetTask(currentAreaResRef);
    progress->SetTaskRange(0, 4);
    progress->SetTaskPosition(0);
    Pump();

    auto stepAndTest = [&]() {
        progress->StepTask();
        if (Pump()) {
            stop = true;
            return true;
        }
        return false;
    };
    if (xbUnused->Checked()) CheckAreaUnused(instances, stop);
    if (stepAndTest()) return false;

    // Read before the checks, whose lines name the area; CheckAreaMissing may replace it with the
    // name from the area it loads.
    if (options.missingAreas || options.spellAreas) ReadAreaName(currentAreaResRef, EditingLanguage, currentAreaName);
    if (options.missingAreas) CheckAreaMissing(instances, stop);
    if (stepAndTest()) return false;

    bool changed = false;
    // itemCost needs no test of its own, because it is true only together with one of these two.
    if ((options.creatureRating || options.encounters) && instances) changed = RecalcPlacedObjects(*instances, stop);
    // From here on a cancelled area returns changed instead of false, so values already
    // recalculated are still passed on to the walk.
    if (stepAndTest()) return changed;

    if (options.spellAreas) SpellCheckAreaInstances(currentAreaResRef);
    progress->StepTask();
    // Unlike the earlier steps the last one also advances the count of areas, but only when not
    // cancelled.
    if (!Pump()) {
        AdvanceTask();
        Pump();
    } else {
        stop = true;
    }
    return changed;
}
