// The Build dialog: checks the open module before play and lists every finding as a line of
// its result list. Up to four passes run, chosen by the option boxes (unused resources,
// missing resources, compilation with the recalculation of ratings and costs, spell check),
// then one walk over every area's instance file serves the per-area stages of those passes.
// A double click on a line opens the editor in which the finding is fixed; the list can be
// exported to a text file. The calls up into the main window go through g_pBuildHost.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "verify/objectdependencies.h"
#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"

class CExoStringList;
class CResGFF;
struct CResStruct;
class TdlgProgress;
class TGITFile;
class TIFO;
class TKRContainer;

// One line of the result list: what it is about. Kind 0 an unused resource, 1 a missing
// resource or the module state, 2 a compile failure or a spelling finding. For a placed object
// the name is its area, the type the blueprint type of its kind and the index its position in
// the area's list of that kind; -1 otherwise.
struct VerifyReport {
    int32_t Kind = 0;
    CExoString Name;
    int32_t Type = 0;
    int32_t Index = -1;
    // A spelling line's failing text: the label of its localized-string field, so the jump can
    // show the page that holds it.
    CExoString Field;
};

// The option boxes, in the order the settings file keeps them; the nine kinds of each
// group in kVerifyKinds order.
enum VerifyBox : int {
    kBoxUnused,
    kBoxUnusedScripts,
    kBoxUnusedConversations,
    kBoxUnusedBlueprints,
    kBoxMissing,
    kBoxMissingAreas,
    kBoxMissingConversations,
    kBoxMissingCreatures,
    kBoxMissingDoors,
    kBoxMissingEncounters,
    kBoxMissingItems,
    kBoxMissingPlaceables,
    kBoxMissingSounds,
    kBoxMissingStores,
    kBoxMissingTriggers,
    kBoxMissingWaypoints,
    kBoxCompile,
    kBoxCompileScripts,
    kBoxCompileCreatureCR,
    kBoxCompileEncounter,
    kBoxCompilePalettes,
    kBoxSpellCheck,
    kBoxSpellCheckAreas,
    kBoxSpellCheckConversations,
    kBoxSpellCheckBlueprints,
    kBoxSpellCheckCreatures,
    kBoxSpellCheckDoors,
    kBoxSpellCheckEncounters,
    kBoxSpellCheckItems,
    kBoxSpellCheckPlaceables,
    kBoxSpellCheckSounds,
    kBoxSpellCheckStores,
    kBoxSpellCheckTriggers,
    kBoxSpellCheckWaypoints,
    kBoxAdvanced,
    kVerifyBoxCount
};

struct VerifyBoxInfo {
    const char* name;
    int32_t tag;         // localisation tag
    bool defaultState;   // the built-in default
    const char* key;     // under "Build Module"
    VerifyBox mainBox;   // its own index for a main box and for Advanced
};
extern const VerifyBoxInfo kVerifyBoxes[kVerifyBoxCount];
inline constexpr const char* kVerifySettingsSection = "Build Module";
inline constexpr const char* kVerifyHeightKey = "Build Module Height";

// The nine blueprint kinds, in the order of their boxes: creature, door, encounter, item,
// placeable, sound, store, trigger, waypoint.
inline constexpr int kVerifyKindCount = 9;
inline constexpr uint16_t kVerifyKinds[kVerifyKindCount] = {2027, 2042, 2040, 2025, 2044, 2035, 2051, 2032, 2058};

using VerifyBoxStates = std::array<bool, kVerifyBoxCount>;
VerifyBoxStates DefaultVerifyBoxStates();

// What each pass does, from the box states: a sub-option counts when its main box is checked
// and either Advanced is off or the sub-box is checked. Encounters bring creature ratings with
// them, and either brings item costs.
struct VerifyOptions {
    bool unused = false, unusedScripts = false, unusedConversations = false, unusedBlueprints = false;
    bool missing = false, missingAreas = false, missingConversations = false;
    std::array<bool, kVerifyKindCount> missingKinds{};
    bool compile = false, compileScripts = false, creatureRating = false, encounters = false, palettes = false,
         itemCost = false;
    bool spellCheck = false, spellAreas = false, spellConversations = false, spellBlueprints = false;
    std::array<bool, kVerifyKindCount> spellKinds{};
    // Kind-in-files and kind-in-areas of the spell check.
    bool SpellKindInFiles(int kind) const { return spellBlueprints && spellKinds[kind]; }
    bool SpellKindInAreas(int kind) const { return spellAreas && spellKinds[kind]; }
    // Whether the area walk has anything to do.
    bool WalksAreas() const { return unused || missingAreas || creatureRating || encounters || spellAreas; }
};
VerifyOptions EffectiveVerifyOptions(const VerifyBoxStates& boxes);

// The spelling test of one text in the editing language: the words it finds wrong, in order.
// There is no grammar engine, so a text fails by its spelling alone.
using SpellTest = std::function<std::vector<std::string>(const CExoString& text)>;
// A test that finds nothing.
std::vector<std::string> NoMisspeltWords(const CExoString& text);
// The editor's spell checker: its misspelt words; none while it is unavailable.
std::vector<std::string> MisspeltWords(const CExoString& text);

// The first failing text of a walk: its field's label and the words the test found wrong.
struct SpellFinding {
    CExoString Field;
    std::vector<std::string> Words;
};

// True when every designer text of the struct passes the test: localized strings whose label
// holds "Name" are skipped, as are texts equal to the talk-table text of their StrRef and the
// lists labelled "VarTable"; structs and list elements are walked in turn. The first failing
// text ends the walk and is described in `finding` when one is given. A null struct passes.
bool CheckGffTexts(CResGFF& gff, const CResStruct* top, const SpellTest& test, SpellFinding* finding = nullptr);

// The line text and record of a missing entry; a placed object (index 0 or more) is named by
// the current area.
CExoString MissingLineText(const TKRObjectDependencyMissing& entry, const CExoString& areaDisplayName,
                           const CExoString& areaResRef, VerifyReport& record);

// Every line of the list ended by carriage return and line feed, converted to the code page.
std::string ExportLinesText(const plat::rtl::TStrings& lines);

class TdlgVerifyModule : public plat::ui::TForm {
    PLAT_CLASS(TdlgVerifyModule, plat::ui::TForm)
public:
    // Neither the module information nor the owner is owned.
    TdlgVerifyModule(plat::rtl::TComponent* owner, bool useSettings, TIFO* moduleInfo);
    ~TdlgVerifyModule() override;

    // Silent: runs the Build with the dialog shown without modality, then hides it. Else
    // shows the dialog modally and the Build starts as it shows. The result flag.
    bool Run(bool silent);
    bool ResultFlag() const { return resultFlag; }
    bool WasCancelled() const { return cancelled; }

    void actVerifyExecute(plat::rtl::TObject* sender);
    void actExportExecute(plat::rtl::TObject* sender);
    void actSetAdvancedPanelExecute(plat::rtl::TObject* sender);
    void actEnableFiltersExecute(plat::rtl::TObject* sender);
    void FormShow(plat::rtl::TObject* sender);
    void lbResultsDblClick(plat::rtl::TObject* sender);
    // Writes the lines into the file; a warning names the file when it cannot be written.
    bool ExportToFile(const std::string& path);

    VerifyBoxStates BoxStates() const;
    VerifyOptions Options() const { return EffectiveVerifyOptions(BoxStates()); }
    plat::ui::TCheckBox* Box(VerifyBox box) const { return boxes[box]; }
    // The record of a line; null for a line without one.
    const VerifyReport* Report(int line) const;

    // The spelling test the spell-check pass uses.
    SpellTest SpellingTest = MisspeltWords;
    // Run at every message pump of a Build, for tests that press Cancel at a chosen point.
    std::function<void(TdlgVerifyModule&)> OnPump;
    // What the Build is doing: "unused", "missing", "compile", "spell", "areas" or "".
    const char* Stage() const { return stage; }
    TdlgProgress* Progress() const { return progress; }
    const CExoString& CurrentAreaResRef() const { return currentAreaResRef; }
    // Whether the unused candidate lists exist: only between their collection and the report.
    bool HoldsCandidateLists() const { return unusedScripts != nullptr; }

    plat::ui::TGroupBox* gbFilter;
    plat::ui::TLabel* lMissingBlueprints;
    plat::ui::TPanel* pSpellCheck;
    plat::ui::TPanel* pAdvanced;
    plat::ui::TGroupBox* gbResults;
    plat::ui::TListBox* lbResults;
    plat::ui::TPopupMenu* pmResults;
    plat::ui::TMenuItem* miExport;
    plat::ui::TPanel* pBase;
    plat::ui::TButton *bVerify, *bDone;
    plat::ui::TActionList* ActionList1;
    plat::ui::TAction *actVerify, *actExport, *actSetAdvancedPanel, *actEnableFilters;
    plat::ui::TSaveDialog* sdResults;
    plat::ui::TCheckBox *xbUnused, *xbMissing, *xbCompile, *xbSpellCheck, *xbAdvanced;

private:
    static bool CheckAreaCallback(void* dialog, TGITFile* instances, CExoStringList* list, bool& stop);
    void BuildForm();
    void ReadSettings();
    void WriteSettings();

    // Result lines.
    void AddLine(const CExoString& text, std::unique_ptr<VerifyReport> record, bool repaint);
    void ClearResults();
    void Post(const CExoString& text);
    // Pumps the message queue (at most once a frame: painting the progress costs more than the
    // checks between two calls); true when the Build was cancelled.
    bool Pump();
    std::chrono::steady_clock::time_point lastPump{};
    bool IsCancelled() const;
    void SetStatus(uint32_t strRef);
    void SetTask(const CExoString& text);
    void AdvanceTask();

    // The area walk.
    void WalkAreas();
    bool CheckArea(TGITFile* instances, bool& stop);

    // Unused resources.
    void CollectUnused();
    bool CheckAreaUnused(TGITFile* instances, bool& stop);
    void ReportUnused(bool notCancelled);
    void RemoveBlueprintScripts();
    void RemoveModuleScripts();
    void RemoveConversationScripts(const CExoString& name);
    void RemoveBlueprintConversations(int kind);
    void RemoveAreaConversations(TGITFile& instances, bool& stop);
    void RemoveAreaScripts(TGITFile& instances, bool& stop);
    void RemoveAreaEventScripts(TGITFile& instances);
    void RemoveAreaBlueprints(TGITFile& instances, bool& stop);
    void RemoveItems(const TKRContainer& container);
    void AddUnusedResult(const CExoString& name, int32_t type, uint32_t strRef);
    void FreeUnusedLists();

    // Missing resources.
    void CheckMissing();
    void CheckConversationsMissing();
    void CheckBlueprintsMissing(uint16_t type);
    bool CheckAreaMissing(TGITFile* instances, bool& stop);
    void ReportNewMissing();
    void AddMissingResult(const TKRObjectDependencyMissing& entry);
    // A line for each placed creature and placeable whose appearance row its table lacks.
    void ReportMissingAppearances(TGITFile& instances);

    // Compilation and recalculation.
    void CompilePass();
    void CompileScripts();
    void RecalcItemBlueprints();
    void RecalcCreatureBlueprints();
    void RecalcEncounterBlueprints();
    // The one loop of the three: every blueprint of the type loaded, recalculated and saved.
    void RecalcBlueprints(uint16_t type, uint32_t statusStrRef, int cancelInterval);
    bool RecalcPlacedObjects(TGITFile& instances, bool& stop);

    // Spell check.
    void SpellCheckPass();
    void SpellCheckAreaInstances(const CExoString& areaResRef);

    // The module's names of one type from its resource table; null when there is none.
    CExoStringList* ModuleResources(uint16_t type) const;

    std::array<plat::ui::TCheckBox*, kVerifyBoxCount> boxes{};
    std::vector<std::unique_ptr<VerifyReport>> records;  // parallel to the lines; null for none
    std::unordered_set<std::string> lineKeys;            // each line's text with its record (LineKey)
    TIFO* moduleInfo;  // not owned
    std::unique_ptr<TKRObjectDependencies> dependencies;
    plat::rtl::TStringList foundResources;
    TMissingList missingEntries;
    CExoString currentAreaName, currentAreaResRef;
    // Unused candidates, present only during a Build: the nine kinds, conversations, scripts.
    std::array<std::unique_ptr<plat::rtl::TStringList>, kVerifyKindCount> unusedBlueprints;
    std::unique_ptr<plat::rtl::TStringList> unusedConversations, unusedScripts;
    size_t reportedMissing = 0;
    bool resultFlag = false;
    bool useSettings;
    bool autoRun = false;
    int grownForAdvanced = 0;  // what unfolding the option group added to the form's height
    bool building = false;
    bool silentRun = false;
    // The open area's view holds changes the designer keeps unsaved: the Build reads its file.
    bool buildFromSavedCopy = false;
    bool cancelled = false;
    TdlgProgress* progress = nullptr;  // during a Build
    const char* stage = "";
};
