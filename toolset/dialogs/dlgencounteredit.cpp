/*
 * Builds and runs one form with two modes: editing a placed encounter, or editing, copying or
 * creating an encounter blueprint. The constructor creates the controls, loads the lists they
 * offer, and then has EncounterToControls copy the encounter into the controls and into the
 * dialog's own creature list and variable table. Event handlers keep dependent controls consistent
 * while the user works. ControlsToEncounter carries everything back, either when bOKClick accepts
 * or when UpdateInstancesInArea fills a temporary encounter. EditedInstance decides the mode: when
 * it is null, the work goes to EditedBlueprint and ends in SaveBlueprint.
 */
#include "dialogs/dlgencounteredit.h"

#include <algorithm>

#include "build/reseditor.h"
#include "dialogs/blueprintresref.h"
#include "dialogs/dialoghost.h"
#include "dialogs/dlgvartable.h"
#include "dialogs/fraencountercreaturelist.h"
#include "dialogs/propertyset.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "palette/dlgpalettechooser.h"
#include "module/scriptvariables.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/instancelinks.h"
#include "plat/sys/file.h"
#include "module/factionsystem.h"
#include "script/editor/editscript.h"
#include "services/helpwindow.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "services/numberentry.h"
#include "services/resrefrules.h"
#include "services/messagequeue.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// String refs for the refusal messages. The caption is shared; kNoCategoryText is shown by
// bOKClick, the other three texts by Validate.
constexpr uint32_t kRefusalCaption = 63838;
constexpr uint32_t kNoCreaturesText = 67135;
constexpr uint32_t kNoResRefText = 67127;
constexpr uint32_t kNoNameText = 67126;
constexpr uint32_t kNoCategoryText = 67083;

// One event script row. The suffix completes the names of the row's controls (st, cb, bBrowse,
// bEdit), while setKey and setKeyStrRef identify the same event in a script set file.
struct ScriptRow {
    const char* suffix;
    uint32_t captionStrRef;
    const char* setKey;
    int32_t setKeyStrRef;
};
// The row order is a contract: index i here must mean the same event as index i in cbScripts and
// in the scripts arrays of EncounterToControls and ControlsToEncounter. Reordering one alone would
// store scripts under the wrong event. The set key ref can differ from the caption ref, as
// OnUserDefined shows with 2314 against 7233.
const ScriptRow kScriptRows[TdlgEncounterEdit::kScriptCount] = {
    {"OnEnter", 7229, "OnEnter", 7229},         {"OnExhausted", 7230, "OnExhausted", 7230},
    {"OnExit", 7231, "OnExit", 7231},           {"OnHeartbeat", 7232, "OnHeartbeat", 7232},
    {"OnUserDefined", 7233, "OnUserDefined", 2314},
};

struct NamedEntry {
    const char* name;
    LocalizationEntry entry;
};
// Keyed by control name, so renaming a control in the constructor means renaming its row here too.
// cbScript, bBrowse and bEdit match no single control; each serves all five event rows.
const NamedEntry kEncounterTexts[] = {
    {"bOK", {5197, 7205, 7206}}, {"bCancel", {67, 7207, 7208}}, {"tsBasic", {7119, -1, -1}},
    {"tsCreatureList", {7211, -1, -1}}, {"tsEvents", {2302, -1, -1}}, {"tsAdvanced", {7120, -1, -1}},
    {"tsComments", {7094, -1, -1}}, {"lLocName", {154, -1, -1}}, {"lTag", {7123, -1, -1}},
    {"lDifficulty", {7212, -1, -1}}, {"lMaxCreatures", {7213, -1, -1}}, {"lRecCreatures", {7214, -1, -1}},
    {"lSpawnOption", {7215, -1, -1}}, {"lPaletteCategory", {7210, -1, -1}}, {"eLocName", {-1, -1, 7122}},
    {"bLocName", {7304, 7118, 7117}}, {"eTag", {-1, 7124, 7134}}, {"bPaletteCategory", {7304, -1, 7113}},
    {"stOnEnter", {7229, -1, -1}}, {"stOnExhausted", {7230, -1, -1}}, {"stOnExit", {7231, -1, -1}},
    {"stOnHeartbeat", {7232, -1, -1}}, {"stOnUserDefined", {7233, -1, -1}}, {"cbScript", {-1, 7276, 7277}},
    {"bBrowse", {7304, 7276, 7278}}, {"bEdit", {7183, 7279, 7280}}, {"bLoadScriptSet", {3748, -1, -1}},
    {"bSaveScriptSet", {3747, -1, -1}}, {"lFaction", {7224, -1, -1}}, {"lActive", {7225, -1, -1}},
    {"lReset", {7226, -1, -1}}, {"lResetTime", {7223, -1, -1}}, {"lRespawns", {7227, -1, -1}},
    {"lPlayerTriggeredOnly", {7228, -1, -1}}, {"lRespawnInfinite", {57991, -1, -1}}, {"lTemplate", {7128, 7129, -1}},
    {"eTemplate", {-1, 7129, -1}}, {"bUpdateInstancesInArea", {7188, 7188, 7201}}, {"bVariables", {7922, 83315, 83314}},
};

// An exact, case-sensitive search. A name without a row, such as eMaxCreatures, yields three -1
// values, so a control may be tagged before anyone gives it texts.
LocalizationEntry TextsOf(const std::string& name) {
    for (const auto& e : kEncounterTexts)
        if (name == e.name) return e.entry;
    return {-1, -1, -1};
}

}  // namespace

// The order of the steps matters: controls first, then their texts, then the lists they offer, and
// the encounter last. EncounterToControls checks stored values against the difficulty and faction
// lists, so these must be filled by then. A non-null instance takes precedence over resRef; with
// neither, a new blueprint is started.
TdlgEncounterEdit::TdlgEncounterEdit(plat::rtl::TComponent* owner, DialogHost* mainFrame, bool copyMode,
                                     TKREncounterInstance* instance, const CResRef& resRef)
    : TForm(owner), VariableTable(std::make_unique<TKRScriptVariableTable>()), LocNameEdit(std::make_unique<TKRTLocEdit>()),
      MainFrame(mainFrame) {
    SetName("dlgEncounterEdit");
    SetPosition(poOwnerFormCenter);
    SetClientWidth(600);
    SetClientHeight(420);
    // Two seed rows come before any control. Row 0 is blank and row 1 belongs to the form itself,
    // which has tag 1, so the first control tagged, bOK, gets tag 2.
    locTable_.push_back({-1, -1, -1});
    locTable_.push_back({7256, -1, -1});
    SetTag(1);
    // A control's tag is the index of its row in locTable_. The size is read before the push, so
    // tag and row agree only while both happen together here.
    auto tag = [this](TControl* c, const std::string& key) {
        c->SetTag(static_cast<int>(locTable_.size()));
        locTable_.push_back(TextsOf(key));
    };
    auto next = [&tag](TControl* c) { tag(c, c->Name()); };

    TPanel* pButtons = New<TPanel>(this, this, "pButtons");
    // Tag -1 names no row of locTable_. It is given to controls whose content is set elsewhere or
    // which show no text of their own.
    pButtons->SetTag(-1);
    pButtons->SetCaption(u"");
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(40);
    pButtons->SetBevelOuter(bvNone);
    bOK = New<TButton>(this, pButtons, "bOK");
    next(bOK);
    bOK->SetDefault(true);
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel = New<TButton>(this, pButtons, "bCancel");
    next(bCancel);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
    bCancel->SetFlowJoin(true);

    pcEncounter = New<TPageControl>(this, this, "pcEncounter");
    pcEncounter->SetTag(-1);
    pcEncounter->SetAlign(alClient);
    // Adds a tab sheet. The calls below fix the order of the tabs.
    auto page = [&](const char* name) {
        TTabSheet* p = New<TTabSheet>(this, pcEncounter, name);
        p->SetPageControl(pcEncounter);
        next(p);
        return p;
    };
    tsBasic = page("tsBasic");
    tsCreatureList = page("tsCreatureList");
    tsEvents = page("tsEvents");
    tsAdvanced = page("tsAdvanced");
    tsComments = page("tsComments");
    auto label = [&](TWinControl* parent, const char* name) {
        TLabel* l = New<TLabel>(this, parent, name);
        next(l);
        return l;
    };
    auto edit = [&](TWinControl* parent, const char* name, int maxLength, bool join) {
        TEdit* e = New<TEdit>(this, parent, name);
        next(e);
        e->SetMaxLength(maxLength);
        e->SetFlowJoin(join);
        return e;
    };
    // Limits and positions are 16-bit, which is why the largest upper bound used in this dialog,
    // 32000, still fits.
    auto updown = [&](TWinControl* parent, const char* name, int lo, int hi) {
        TUpDown* u = New<TUpDown>(this, parent, name);
        u->SetTag(-1);
        u->SetMin(static_cast<int16_t>(lo));
        u->SetMax(static_cast<int16_t>(hi));
        u->SetFlowJoin(true);
        return u;
    };
    // Shared handlers for boxes that accept whole numbers. Range checks are not part of them; each
    // box gets its own OnExit for that.
    auto integerBox = [](TEdit* e) {
        e->OnEnter = [](TObject* s) { GetMaskEditInteger(s); };
        e->OnChange = [](TObject* s) { FilterEditIntegerText(s); };
        e->OnKeyDown = [](TObject* s, uint16_t& key, TShiftState shift) { EditEnterKeyDown(s, key, shift); };
    };

    // Basic page.
    lLocName = label(tsBasic, "lLocName");
    eLocName = edit(tsBasic, "eLocName", 0, true);
    bLocName = New<TButton>(this, tsBasic, "bLocName");
    next(bLocName);
    bLocName->SetWidth(25);
    bLocName->SetFlowJoin(true);
    lTag = label(tsBasic, "lTag");
    eTag = edit(tsBasic, "eTag", kMaxTagLength, true);
    eTag->OnChange = [](TObject* s) { FilterEditTagText(s); };
    lDifficulty = label(tsBasic, "lDifficulty");
    cbDifficulty = New<TComboBox>(this, tsBasic, "cbDifficulty");
    cbDifficulty->SetTag(-1);
    cbDifficulty->SetStyle(csDropDownList);
    cbDifficulty->SetFlowJoin(true);
    cbDifficulty->OnChange = [this](TObject* s) { cbDifficultyChange(s); };
    lMaxCreatures = label(tsBasic, "lMaxCreatures");
    eMaxCreatures = edit(tsBasic, "eMaxCreatures", 8, true);
    udMaxCreatures = updown(tsBasic, "udMaxCreatures", 1, 8);
    lRecCreatures = label(tsBasic, "lRecCreatures");
    eRecCreatures = edit(tsBasic, "eRecCreatures", 8, true);
    udRecCreatures = updown(tsBasic, "udRecCreatures", 1, 8);
    integerBox(eMaxCreatures);
    integerBox(eRecCreatures);
    // Leaving either count box, or clicking either arrow pair, also adjusts the other count, so
    // that the recommended number does not exceed the maximum.
    eMaxCreatures->OnExit = [this](TObject* s) { eMaxCreaturesExit(s); };
    eRecCreatures->OnExit = [this](TObject* s) { eRecCreaturesExit(s); };
    udMaxCreatures->OnClick = [this](TObject* s, TUDBtnType b) { udMaxCreaturesClick(s, b); };
    udRecCreatures->OnClick = [this](TObject* s, TUDBtnType b) { udRecCreaturesClick(s, b); };
    lSpawnOption = label(tsBasic, "lSpawnOption");
    cbSpawnOption = New<TComboBox>(this, tsBasic, "cbSpawnOption");
    cbSpawnOption->SetTag(-1);
    cbSpawnOption->SetStyle(csDropDownList);
    cbSpawnOption->SetFlowJoin(true);
    cbSpawnOption->OnChange = [this](TObject*) { ApplySpawnControl(); };
    lPaletteCategory = label(tsBasic, "lPaletteCategory");
    ePaletteCategory = edit(tsBasic, "ePaletteCategory", 0, true);
    // edit() has already given this box a tag and a row. The tag is replaced, but the row stays in
    // locTable_, so the indexes of later controls are unaffected. eResetTime and eRespawns are
    // treated the same way.
    ePaletteCategory->SetTag(-1);
    ePaletteCategory->SetReadOnly(true);
    bPaletteCategory = New<TButton>(this, tsBasic, "bPaletteCategory");
    next(bPaletteCategory);
    bPaletteCategory->SetWidth(25);
    bPaletteCategory->SetFlowJoin(true);
    bPaletteCategory->OnClick = [this](TObject* s) { bPaletteCategoryClick(s); };

    // Creature list page.
    pCreatureListFrame = New<TPanel>(this, tsCreatureList, "pCreatureListFrame");
    pCreatureListFrame->SetTag(-1);
    pCreatureListFrame->SetCaption(u"");
    pCreatureListFrame->SetBevelOuter(bvNone);
    pCreatureListFrame->SetAlign(alClient);

    // Events page.
    for (int i = 0; i < kScriptCount; ++i) {
        // Each pass builds one event's label, combo, browse button and edit button, named from the
        // suffix: OnEnter gives stOnEnter, cbOnEnter, bBrowseOnEnter and bEditOnEnter.
        const std::string suffix = kScriptRows[i].suffix;
        stScripts[static_cast<size_t>(i)] = label(tsEvents, ("st" + suffix).c_str());
        TComboBox* box = New<TComboBox>(this, tsEvents, "cb" + suffix);
        tag(box, "cbScript");
        box->SetMaxLength(CResRef::kMaxLength);
        box->SetFlowJoin(true);
        // The handlers capture box by value, because the local pointer is gone once the pass ends
        // while the combo lives on. Names are filled in when the combo is first entered, not while
        // the dialog is being built.
        box->OnEnter = [box](TObject*) { FillResRefComboIfEmpty(box, kScriptType, CExoString()); };
        box->OnChange = [](TObject* s) { FilterComboResRefText(s); };
        cbScripts[static_cast<size_t>(i)] = box;
        TButton* browse = New<TButton>(this, tsEvents, "bBrowse" + suffix);
        tag(browse, "bBrowse");
        browse->SetWidth(25);
        browse->SetFlowJoin(true);
        browse->OnClick = [this, box](TObject*) {
            const CExoString chosen = BrowseForResRef(this, box, kScriptType, CExoString(),
                                                      [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); });
            // An empty result means nothing was chosen, and the script already in the box stays.
            if (!chosen.IsEmpty()) box->SetText(Wide(chosen));
        };
        bBrowseScripts[static_cast<size_t>(i)] = browse;
        TButton* editButton = New<TButton>(this, tsEvents, "bEdit" + suffix);
        tag(editButton, "bEdit");
        editButton->SetFlowJoin(true);
        editButton->OnClick = [this, box](TObject*) {
            EditScriptForCombo(this, TextOf(box), box, [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); },
                               true, false);
        };
        bEditScripts[static_cast<size_t>(i)] = editButton;
    }
    bLoadScriptSet = New<TButton>(this, tsEvents, "bLoadScriptSet");
    next(bLoadScriptSet);
    bLoadScriptSet->OnClick = [this](TObject* s) { bLoadScriptSetClick(s); };
    bSaveScriptSet = New<TButton>(this, tsEvents, "bSaveScriptSet");
    next(bSaveScriptSet);
    bSaveScriptSet->SetFlowJoin(true);
    bSaveScriptSet->OnClick = [this](TObject* s) { bSaveScriptSetClick(s); };
    dlgOpen = new TOpenDialog(this);
    dlgSave = new TSaveDialog(this);

    // Advanced page.
    lFaction = label(tsAdvanced, "lFaction");
    cbFaction = New<TComboBox>(this, tsAdvanced, "cbFaction");
    cbFaction->SetTag(-1);
    cbFaction->SetStyle(csDropDownList);
    cbFaction->SetFlowJoin(true);
    cbFaction->OnChange = [this](TObject* s) { cbFactionChange(s); };
    // Makes a label and checkbox pair but returns the checkbox alone, which is why the callers
    // fetch the label back by name with FindComponent. The names given here and there must match.
    auto check = [&](const char* labelName, const char* name) {
        TLabel* l = label(tsAdvanced, labelName);
        TCheckBox* x = New<TCheckBox>(this, tsAdvanced, name);
        x->SetTag(-1);
        x->SetCaption(u"");
        x->SetFlowJoin(true);
        (void)l;
        return x;
    };
    xbActive = check("lActive", "xbActive");
    lActive = static_cast<TLabel*>(FindComponent("lActive"));
    xbPlayerTriggeredOnly = check("lPlayerTriggeredOnly", "xbPlayerTriggeredOnly");
    lPlayerTriggeredOnly = static_cast<TLabel*>(FindComponent("lPlayerTriggeredOnly"));
    xbReset = check("lReset", "xbReset");
    lReset = static_cast<TLabel*>(FindComponent("lReset"));
    xbReset->OnClick = [this](TObject* s) { xbResetClick(s); };
    lResetTime = label(tsAdvanced, "lResetTime");
    eResetTime = edit(tsAdvanced, "eResetTime", 8, true);
    eResetTime->SetTag(-1);
    udResetTime = updown(tsAdvanced, "udResetTime", 1, 32000);
    integerBox(eResetTime);
    // Uses the same limits as the up-down above, so typed numbers and arrow clicks obey one range.
    // The respawn box does likewise from 0, since zero respawns is a valid count.
    eResetTime->OnExit = [](TObject* s) { ClampEditInteger(s, 1, 32000); };
    xbRespawnInfinite = check("lRespawnInfinite", "xbRespawnInfinite");
    lRespawnInfinite = static_cast<TLabel*>(FindComponent("lRespawnInfinite"));
    xbRespawnInfinite->OnClick = [this](TObject* s) { xbRespawnInfiniteClick(s); };
    lRespawns = label(tsAdvanced, "lRespawns");
    eRespawns = edit(tsAdvanced, "eRespawns", 8, true);
    eRespawns->SetTag(-1);
    udRespawns = updown(tsAdvanced, "udRespawns", 0, 32000);
    integerBox(eRespawns);
    eRespawns->OnExit = [](TObject* s) { ClampEditInteger(s, 0, 32000); };
    lTemplate = label(tsAdvanced, "lTemplate");
    eTemplate = edit(tsAdvanced, "eTemplate", CResRef::kMaxLength, true);
    eTemplate->SetReadOnly(true);
    eTemplate->OnChange = [this](TObject* s) { eTemplateChange(s); };
    bUpdateInstancesInArea = New<TButton>(this, tsAdvanced, "bUpdateInstancesInArea");
    next(bUpdateInstancesInArea);
    bUpdateInstancesInArea->OnClick = [this](TObject*) { UpdateInstancesInArea(); };
    bVariables = New<TButton>(this, tsAdvanced, "bVariables");
    next(bVariables);
    bVariables->SetFlowJoin(true);
    bVariables->OnClick = [this](TObject* s) { bVariablesClick(s); };

    // Comments page.
    mComments = New<TMemo>(this, tsComments, "mComments");
    mComments->SetTag(-1);
    mComments->SetAlign(alClient);

    OnShow = [](TObject*) { RecreateHelpWindow(); };
    // 1. The creature list frame fills its panel.
    CreatureListFrame = new TfraEncounterCreatureList(this);
    CreatureListFrame->SetParent(pCreatureListFrame);
    CreatureListFrame->SetAlign(alClient);
    // Must follow the creation of the last tagged control. The table is passed as a raw pointer,
    // and a later push_back could move the vector's storage.
    LocalizeControls(this, locTable_.data());
    CreatureListFrame->Localize();
    // 3.
    udMaxCreatures->SetAssociate(eMaxCreatures);
    udRecCreatures->SetAssociate(eRecCreatures);
    udResetTime->SetAssociate(eResetTime);
    udRespawns->SetAssociate(eRespawns);
    // These starting positions match the initial values of maxCreatures_ and recCreatures_, 4 and
    // 2. Loading an encounter replaces them.
    udMaxCreatures->SetPosition(4);
    udRecCreatures->SetPosition(2);
    udResetTime->SetPosition(60);
    // 4.
    pcEncounter->SetActivePage(tsBasic);
    LocNameEdit->BindEdit(eLocName);
    LocNameEdit->SetLanguageButton(bLocName);
    // The chooser needs its palette before SetPaletteCategory runs, since the category's name is
    // asked of it. 255 stands for no category chosen, and bOKClick refuses to save a blueprint
    // with it.
    PaletteChooser = new TdlgPaletteChooser(this);
    PaletteChooser->LoadPalette(kEncounterPalette);
    SetPaletteCategory(255);
    // 5.
    ListResRefsToCallback([this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, kScriptType, CExoString());
    // 6.
    cbSpawnOption->Items().Add(Tlk(7216));
    cbSpawnOption->Items().Add(Tlk(67134));
    // 7.
    LoadDifficulties();
    // Needed before any encounter is shown: EncounterToControls compares the stored faction with
    // the number of items in this box.
    LoadFactions();
    // 8.
    CreatureListFrame->SetCreatureList(&CreatureList);
    CreatureListFrame->SetMainFrame(MainFrame);
    bUpdateInstancesInArea->SetVisible(false);
    CopyMode = copyMode;
    ResultResRef = resRef;
    // Assigned before the encounter is loaded, because eTemplateChange reads it to decide whether
    // the template name controls the OK button.
    EditedInstance = instance;

    // 9. A failure while loading leaves what was filled so far.
    TMousePtr wait;
    // The creature entries are rebuilt from their blueprints without stopping for questions.
    TQuietMissingBlueprints quiet;
    try {
        if (instance != nullptr) {
            // A placed encounter has no palette category to choose and does not need a resref, so
            // OK is available at once and the category row is hidden.
            bOK->SetEnabled(true);
            bPaletteCategory->SetVisible(false);
            ePaletteCategory->SetVisible(false);
            lPaletteCategory->SetVisible(false);
            EncounterToControls(*instance);
            return;
        }
        EditedBlueprint = std::make_unique<TKREncounterTemplate>();
        // An empty resref selects the new blueprint path further down; any other is loaded, either
        // to be edited or to serve as the source of a copy.
        const CExoString name = resRef.CopyToString();
        if (!name.IsEmpty()) {
            EditedBlueprint->Load(name.Text(), -1);
            SetPaletteCategory(EditedBlueprint->PaletteID);
            EncounterToControls(*EditedBlueprint);
            if (CopyMode) {
                // A copy gets a proposed name of its own, while ResultResRef still holds the
                // source's name. This runs after EncounterToControls, which has just written the
                // source's resref into eTemplate.
                EditedBlueprint->TemplateResRef = blueprint_resref::CopyProposal(name, kEncounterType);
                blueprint_resref::OfferForEdit(eTemplate, EditedBlueprint->TemplateResRef);
            } else {
                // Pushing changes to placed instances is offered for an existing blueprint only,
                // not for a new one or a copy.
                bUpdateInstancesInArea->SetVisible(true);
            }
            return;
        }
        // A new blueprint starts on the second difficulty row. If the table has fewer than two
        // rows the value falls back to 0, and EncounterToControls then selects no item.
        EditedBlueprint->SetDefaults();
        EditedBlueprint->DifficultyIndex = 1;
        EditedBlueprint->Difficulty = DifficultyValues.size() > 1 ? DifficultyValues[1] : 0;
        EncounterToControls(*EditedBlueprint);
        // The proposal comes after EncounterToControls, which would otherwise overwrite both the
        // template box and the name box with the blank blueprint's values. The proposed resref
        // also serves as the first display name.
        const CResRef unique = blueprint_resref::NewProposal("ENCOUNTER", kEncounterType);
        EditedBlueprint->TemplateResRef = unique;
        SetPaletteCategory(255);
        blueprint_resref::OfferForEdit(eTemplate, unique);
        LocNameEdit->SetText(unique.CopyToString());
    } catch (...) {
        // Kept: the dialog opens with what was filled so far.
    }
}

// Members are destroyed before the TForm base, which owns the controls and the creature list
// frame. The frame is therefore detached before CreatureList goes, or it would be left pointing at
// a dead list. LocNameEdit is released while the edit and button bound to it still exist.
TdlgEncounterEdit::~TdlgEncounterEdit() {
    CreatureListFrame->SetCreatureList(nullptr);
    CreatureList.clear();
    LocNameEdit.reset();
}

// Fills the combo and DifficultyValues in step, so item i and value i come from the same table
// row. A row with no usable text still adds a blank item, and one with no VALUE adds 0; skipping
// either would shift every later row. If the table cannot be loaded both stay empty.
void TdlgEncounterEdit::LoadDifficulties() {
    C2DA table(CResRef(CExoString("EncDifficulty")));
    cbDifficulty->Items().Clear();
    DifficultyValues.clear();
    if (!table.Load()) return;
    for (int row = 0; row < table.m_nNumRows; ++row) {
        int32_t strRef = -1, value = 0;
        table.GetInteger(row, CExoString("STRREF"), strRef);
        if (!table.GetInteger(row, CExoString("VALUE"), value)) value = 0;
        cbDifficulty->Items().Add(strRef >= 0 ? Tlk(static_cast<uint32_t>(strRef)) : UString());
        DifficultyValues.push_back(value);
    }
}

// The first faction of the module's list is never offered; position p stands for faction p + 1.
void TdlgEncounterEdit::LoadFactions() {
    FactionSystem factions;
    factions.Load();
    std::vector<int32_t> ids;
    factions.GetFactionIds(&ids);
    cbFaction->Items().Clear();
    // Starting at 1 drops the first id: a list of five factions gives four items.
    for (size_t i = 1; i < ids.size(); ++i) cbFaction->Items().Add(plat::rtl::ToUString(factions.GetFactionName(ids[i])));
}

// Sets the category and its displayed name together. Changing PaletteCategory directly would leave
// the box showing the old name.
void TdlgEncounterEdit::SetPaletteCategory(uint8_t category) {
    PaletteCategory = category;
    ePaletteCategory->SetText(Wide(PaletteChooser->GetCategoryName(category)));
}

// Passed as a callback to the script listing, browsing and editing calls, so a new list of names
// reaches all five event combos and not just the one in use.
void TdlgEncounterEdit::RefreshScriptLists(plat::rtl::TStrings& names) {
    for (TComboBox* box : cbScripts) RefreshComboItemsIfFilled(box, names);
}

// Copies an encounter into the controls without changing it. Values outside a control's range are
// clamped or leave nothing selected; those that cannot be shown are remembered where
// ControlsToEncounter needs them.
void TdlgEncounterEdit::EncounterToControls(const TKREncounter& e) {
    LocNameEdit->SetLocString(e.LocName);
    eTag->SetText(Wide(e.Tag));
    eTemplate->SetText(Wide(e.TemplateResRef));
    mComments->SetText(Wide(e.Comment));
    xbActive->SetChecked(e.Active != 0);
    // A stored index that names no row selects nothing and keeps the stored value.
    storedDifficultyIndex_ = e.DifficultyIndex;
    if (e.DifficultyIndex >= 0 && static_cast<size_t>(e.DifficultyIndex) < DifficultyValues.size()) {
        cbDifficulty->SetItemIndex(e.DifficultyIndex);
        // For a valid row the value comes from the table, not from the encounter, so a changed
        // table takes effect at the next save. With no matching row the stored value is kept:
        // index 7 in a five-row table selects nothing and DifficultyValue becomes e.Difficulty.
        DifficultyValue = DifficultyValues[static_cast<size_t>(e.DifficultyIndex)];
    } else {
        cbDifficulty->SetItemIndex(-1);
        DifficultyValue = e.Difficulty;
    }
    // A faction the box cannot show selects nothing and is kept unless the designer picks one.
    storedFaction_ = e.Faction;
    factionChanged_ = false;
    // Computed in 64 bits because the faction is unsigned: faction 0 gives -1 and selects nothing
    // instead of wrapping to a huge position. Faction 3 gives position 2.
    const int64_t position = static_cast<int64_t>(e.Faction) - 1;
    cbFaction->SetItemIndex(position >= 0 && position < cbFaction->Items().Count() ? static_cast<int>(position) : -1);
    // Counts are forced into the range of the up-downs, so a stored 0 becomes 1 and a stored 20
    // becomes 8.
    maxCreatures_ = std::clamp(e.MaxCreatures, 1, 8);
    recCreatures_ = std::clamp(e.RecCreatures, 1, 8);
    udMaxCreatures->SetPosition(static_cast<int16_t>(maxCreatures_));
    const CResRef* scripts[kScriptCount] = {&e.OnEntered, &e.OnExhausted, &e.OnExit, &e.OnHeartbeat, &e.OnUserDefined};
    for (int i = 0; i < kScriptCount; ++i) cbScripts[static_cast<size_t>(i)]->SetText(Wide(*scripts[i]));
    xbPlayerTriggeredOnly->SetChecked(e.PlayerOnly != 0);
    xbReset->SetChecked(e.Reset != 0);
    udResetTime->SetPosition(static_cast<int16_t>(std::clamp(e.ResetTime, 1, 32000)));
    // -1 is the stored form of unlimited respawns. The up-down cannot hold it, so it shows 0 and
    // the checkbox carries the meaning; ControlsToEncounter turns the checkbox back into -1.
    if (e.Respawns == -1) {
        udRespawns->SetPosition(0);
        xbRespawnInfinite->SetChecked(true);
    } else {
        udRespawns->SetPosition(static_cast<int16_t>(std::clamp(e.Respawns, 0, 32000)));
        xbRespawnInfinite->SetChecked(false);
    }
    // A value other than 0 or 1 selects nothing, and ControlsToEncounter then leaves the target's
    // own value alone.
    cbSpawnOption->SetItemIndex(e.SpawnOption == 0 ? 0 : (e.SpawnOption == 1 ? 1 : -1));
    // Called once the spawn option, reset and infinite boxes are all set, since the enabled states
    // depend on the three together.
    ApplySpawnControl();
    udRecCreatures->SetPosition(static_cast<int16_t>(recCreatures_));
    // The dialog edits its own list and, below, its own variable table. The encounter's are
    // replaced in ControlsToEncounter, so cancelling leaves them as they were.
    AssignEncounterCreatureList(CreatureList, e.CreatureList);
    CreatureListFrame->RefreshGrid(&CreatureList);
    VariableTable->Assign(*e.VarTable);
}

// The reverse of EncounterToControls, used for the placed encounter, the blueprint and the
// temporary encounter of UpdateInstancesInArea. It does not write the palette category or display
// name, which belong to the blueprint and are set by SaveBlueprint and bOKClick.
void TdlgEncounterEdit::ControlsToEncounter(TKREncounter& e) {
    e.LocName = LocNameEdit->LocString;
    e.Tag = TextOf(eTag);
    e.TemplateResRef = ResRefOf(eTemplate);
    e.Comment = TextOf(mComments);
    CResRef* scripts[kScriptCount] = {&e.OnEntered, &e.OnExhausted, &e.OnExit, &e.OnHeartbeat, &e.OnUserDefined};
    for (int i = 0; i < kScriptCount; ++i) *scripts[i] = ResRefOf(cbScripts[static_cast<size_t>(i)]);
    e.Active = xbActive->Checked() ? 1 : 0;
    e.PlayerOnly = xbPlayerTriggeredOnly->Checked() ? 1 : 0;
    e.Reset = xbReset->Checked() ? 1 : 0;
    e.Difficulty = DifficultyValue;
    // With nothing selected the loaded index is written back, matching DifficultyValue, which also
    // still holds the loaded value.
    e.DifficultyIndex = cbDifficulty->ItemIndex() >= 0 ? cbDifficulty->ItemIndex() : storedDifficultyIndex_;
    // Undoes the offset of the faction list: position 2 is written as faction 3. With nothing
    // selected and no change by the user, the faction loaded earlier is restored even if the box
    // could not show it.
    if (cbFaction->ItemIndex() >= 0)
        e.Faction = static_cast<uint32_t>(cbFaction->ItemIndex()) + 1;
    else if (!factionChanged_)
        e.Faction = storedFaction_;
    // Numbers are taken from the up-downs, not parsed from the text of the edit boxes.
    e.MaxCreatures = udMaxCreatures->Position();
    e.RecCreatures = udRecCreatures->Position();
    e.ResetTime = udResetTime->Position();
    e.Respawns = xbRespawnInfinite->Checked() ? -1 : udRespawns->Position();
    e.SpawnOption = cbSpawnOption->ItemIndex() >= 0 ? cbSpawnOption->ItemIndex() : e.SpawnOption;
    AssignEncounterCreatureList(e.CreatureList, CreatureList);
    e.VarTable->Assign(*VariableTable);
}

// Enables controls in three nested levels: spawn option 0 allows reset, a checked reset allows the
// time and infinite boxes, and an unchecked infinite box allows the count. With option 0, reset
// and infinite all on, the time can be edited but the count cannot. Checks and numbers are not
// altered, so switching the option back restores the earlier settings, and ControlsToEncounter
// writes them even while they are disabled.
void TdlgEncounterEdit::ApplySpawnControl() {
    const bool resetAllowed = cbSpawnOption->ItemIndex() == 0;
    lReset->SetEnabled(resetAllowed);
    xbReset->SetEnabled(resetAllowed);
    const bool timed = resetAllowed && xbReset->Checked();
    for (TControl* c : std::initializer_list<TControl*>{lResetTime, eResetTime, udResetTime, lRespawnInfinite, xbRespawnInfinite})
        c->SetEnabled(timed);
    const bool counted = timed && !xbRespawnInfinite->Checked();
    for (TControl* c : std::initializer_list<TControl*>{lRespawns, eRespawns, udRespawns}) c->SetEnabled(counted);
}

void TdlgEncounterEdit::xbResetClick(TObject*) { ApplySpawnControl(); }
void TdlgEncounterEdit::xbRespawnInfiniteClick(TObject*) { ApplySpawnControl(); }

// The maximum wins when its own box is left: entering 3 while the recommended count is 5 lowers
// that count to 3.
void TdlgEncounterEdit::eMaxCreaturesExit(TObject* sender) {
    const int32_t value = ClampEditInteger(sender, 1, 8);
    recCreatures_ = std::min(static_cast<int32_t>(udRecCreatures->Position()), value);
    udRecCreatures->SetPosition(static_cast<int16_t>(recCreatures_));
    maxCreatures_ = value;
    udMaxCreatures->SetPosition(static_cast<int16_t>(value));
}

// The mirror case, where the recommended count wins: entering 6 while the maximum is 4 raises the
// maximum to 6.
void TdlgEncounterEdit::eRecCreaturesExit(TObject* sender) {
    const int32_t value = ClampEditInteger(sender, 1, 8);
    maxCreatures_ = std::max(static_cast<int32_t>(udMaxCreatures->Position()), value);
    udMaxCreatures->SetPosition(static_cast<int16_t>(maxCreatures_));
    recCreatures_ = value;
    udRecCreatures->SetPosition(static_cast<int16_t>(value));
}

// Arrow clicks follow the same rule as the exit handlers: the control just used keeps its number
// and the other gives way. Lowering the maximum from 4 to 3 pulls a recommended 4 down to 3.
void TdlgEncounterEdit::udMaxCreaturesClick(TObject*, TUDBtnType) {
    udRecCreatures->SetPosition(std::min(udMaxCreatures->Position(), udRecCreatures->Position()));
}

void TdlgEncounterEdit::udRecCreaturesClick(TObject*, TUDBtnType) {
    udMaxCreatures->SetPosition(std::max(udMaxCreatures->Position(), udRecCreatures->Position()));
}

// Keeps DifficultyValue in step with the selected item. Without a valid selection the previous
// value stands.
void TdlgEncounterEdit::cbDifficultyChange(TObject*) {
    const int i = cbDifficulty->ItemIndex();
    if (i >= 0 && static_cast<size_t>(i) < DifficultyValues.size()) DifficultyValue = DifficultyValues[static_cast<size_t>(i)];
}

// Records that the user has touched the box, after which ControlsToEncounter no longer falls back
// on storedFaction_.
void TdlgEncounterEdit::cbFactionChange(TObject*) { factionChanged_ = true; }

// The text is filtered first, so the length test sees only what remains. For a blueprint OK needs
// 1 to CResRef::kMaxLength characters; a placed encounter skips the test because it is not saved
// under this name.
void TdlgEncounterEdit::eTemplateChange(TObject* sender) {
    FilterEditResRefText(sender);
    if (EditedInstance == nullptr) {
        const int n = static_cast<int>(eTemplate->Text().size());
        bOK->SetEnabled(n >= 1 && n <= CResRef::kMaxLength);
    }
}

// Virtual, like ShowVariables, so a subclass can supply the modal result without opening the
// window.
int TdlgEncounterEdit::ShowChooser() { return PaletteChooser->ShowModal(); }

int TdlgEncounterEdit::ShowVariables() {
    // The variable dialog gets the dialog's own table by pointer, not the encounter's. It is freed
    // as soon as the modal loop ends, and VariableTable must outlive it.
    auto* dlg = new TdlgVarTable(this, VariableTable.get());
    const int result = dlg->ShowModal();
    dlg->Free();
    return result;
}

// The chooser is created once and reused, so the old selection is cleared and the current category
// handed over before each showing. Any result but mrOk leaves the category unchanged.
void TdlgEncounterEdit::bPaletteCategoryClick(TObject*) {
    PaletteChooser->ClearSelection();
    PaletteChooser->ChosenId = PaletteCategory;
    if (ShowChooser() == mrOk) SetPaletteCategory(PaletteChooser->ChosenId);
    PaletteChooser->Hide();
}

void TdlgEncounterEdit::bVariablesClick(TObject*) { ShowVariables(); }

// Returns false if the file does not exist, before any box is touched. An event that cannot be
// read from the set keeps its present script, so a partial set changes only the events it names.
// Longer values are cut to the resref limit.
bool TdlgEncounterEdit::LoadScriptSet(const std::string& fileName) {
    if (!plat::sys::FileExists(fileName)) return false;
    TPropertySet set(fileName);
    for (int i = 0; i < kScriptCount; ++i) {
        CExoString value;
        if (set.ReadResRef(value, CExoString(kScriptRows[i].setKey), kScriptRows[i].setKeyStrRef))
            cbScripts[static_cast<size_t>(i)]->SetText(Wide(value.Left(CResRef::kMaxLength)));
    }
    return true;
}

// Writes all five events, blank ones included, from the text now in the boxes. The keys are the
// ones LoadScriptSet reads, so both must keep using kScriptRows.
void TdlgEncounterEdit::SaveScriptSet(const std::string& fileName) {
    TPropertySet set(fileName);
    for (int i = 0; i < kScriptCount; ++i)
        set.WriteResRef(CExoString(kScriptRows[i].setKey), TextOf(cbScripts[static_cast<size_t>(i)]),
                        kScriptRows[i].setKeyStrRef);
    set.Flush();
}

void TdlgEncounterEdit::bLoadScriptSetClick(TObject*) {
    if (!ChooseScriptSetToLoad(*dlgOpen)) return;
    LoadScriptSet(dlgOpen->FileName());
}

void TdlgEncounterEdit::bSaveScriptSetClick(TObject*) {
    if (!ChooseScriptSetToSave(*dlgSave)) return;
    SaveScriptSet(dlgSave->FileName());
}

// Works from what the controls show now, saved or not, by way of a temporary encounter, so
// EditedBlueprint is not changed. That temporary must stay alive until Run returns, because the
// updater is given its address. With no current viewer, Run receives a null instance file.
void TdlgEncounterEdit::UpdateInstancesInArea() {
    TKREncounterInstance scratch;
    ControlsToEncounter(scratch);
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    TKRInstanceUpdater updater(this);
    updater.SetEncounter(&scratch);
    updater.Run(viewer ? viewer->GetInstanceFile() : nullptr);
    // The viewer's mark also marks the module.
    if (viewer) viewer->SetModified(true);
    else if (g_pInstanceFrame) g_pInstanceFrame->MarkModuleModified();
}

// Runs every check without stopping at the first failure, so an encounter lacking creatures,
// resref and name brings up three messages in turn. The resref matters for blueprints alone. The
// palette category is checked later, in bOKClick.
bool TdlgEncounterEdit::Validate() {
    bool valid = true;
    auto refuse = [this, &valid](uint32_t text) {
        ShowMessageBox(this, GetTlkString(text).Text(), GetTlkString(kRefusalCaption).Text(), MB_ICONWARNING, this);
        valid = false;
    };
    if (CreatureList.empty()) refuse(kNoCreaturesText);
    if (EditedInstance == nullptr && eTemplate->Text().empty()) refuse(kNoResRefText);
    if (LocNameEdit->GetText().IsEmpty()) refuse(kNoNameText);
    return valid;
}

// Reports failure in two ways: false with cancelled set means MakeSafe did not go through, and
// false alone means the file was not saved. bOKClick shows its file warning for the second case
// only.
bool TdlgEncounterEdit::SaveBlueprint(TKREncounterTemplate& blueprint, bool& cancelled) {
    cancelled = false;
    if (!blueprint_resref::MakeSafe(this, blueprint.TemplateResRef, "encounter", kEncounterType, eTemplate)) {
        cancelled = true;
        return false;
    }
    CExoString folder;
    if (g_pExoBase && g_pExoBase->Aliases) folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    // The path is built after MakeSafe, which works on the same resref, so that the file name
    // follows the name finally accepted.
    const std::string path = blueprint_resref::WorkFilePath(folder, blueprint.TemplateResRef, ".UTE");
    blueprint.SetResourceType(kEncounterType);
    // A copy removes a work file already standing at its target path before writing its own.
    if (CopyMode && plat::sys::FileExists(path)) plat::sys::DeleteFile(path);
    blueprint.PaletteID = PaletteCategory;
    const bool written = blueprint.SaveToFile(path.c_str());
    // The outcome of the write goes through TakeSaved along with ResultResRef, and its answer, not
    // the write flag alone, decides success.
    return blueprint_resref::TakeSaved(written, path, blueprint.TemplateResRef, ResultResRef);
}

// Handles OK for both modes. The modal result is cleared first and set to mrOk only on success, so
// each early return keeps the dialog open with the user's input intact.
void TdlgEncounterEdit::bOKClick(TObject*) {
    SetModalResult(mrNone);
    if (!Validate()) return;
    if (EditedInstance != nullptr) {
        // A placed encounter is written in place, with no file involved; saving it is left to the
        // caller.
        ControlsToEncounter(*EditedInstance);
        SetModalResult(mrOk);
        return;
    }
    TKREncounterTemplate& blueprint = *EditedBlueprint;
    if (PaletteCategory == 255) {
        ShowMessageBox(this, GetTlkString(kNoCategoryText).Text(), GetTlkString(kRefusalCaption).Text(), MB_ICONERROR, this);
        return;
    }
    // Must come before the name check below, because it copies the resref from eTemplate into the
    // blueprint. If that check refuses, the blueprint already holds the new values, and the next
    // OK simply writes them again.
    ControlsToEncounter(blueprint);
    blueprint.DisplayName = LocNameEdit->GetText();
    // A new blueprint and a copy both refuse a resref that already exists; only an existing
    // blueprint saves over its own.
    const bool mayOverwrite = !CopyMode && !ResultResRef.CopyToString().IsEmpty() && ResultResRef == blueprint.TemplateResRef;
    // Opening enc_a and saving it as enc_a skips the check. A copy, a new blueprint with an empty
    // ResultResRef, or a different name must first pass RefuseTaken.
    if (!mayOverwrite && blueprint_resref::RefuseTaken(this, blueprint.TemplateResRef, kEncounterType)) return;
    bool cancelled = false;
    if (SaveBlueprint(blueprint, cancelled)) {
        SetModalResult(mrOk);
        return;
    }
    if (!cancelled) WarnResourceFileProblem(this, blueprint.TemplateResRef, kEncounterType, false);
}
