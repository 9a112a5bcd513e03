// The compile pass of the Build: every script of the module compiled in one batch, the item
// costs, creature ratings and encounter lists of the blueprints recalculated and saved, and the
// custom palettes rebuilt; in the area walk the same recalculation for the placed objects.
#include <cctype>

#include "build/buildhost.h"
#include "verify/verifymodule.h"
#include "verify/verifymodule_internal.h"
#include "compiler/scriptcompiler.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exostringlist.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "plat/sys/directory.h"
#include "services/dlgprogress.h"
#include "services/krtoptions.h"
#include "services/scriptservices.h"
#include "services/tlkstrings.h"

using namespace verify;

namespace {

constexpr uint32_t kStrRefCompilingModule = 67110;
constexpr uint32_t kStrRefCompilingScripts = 67108;
constexpr uint32_t kStrRefScriptFailed = 62334;
constexpr uint32_t kStrRefItemCosts = 67102;
constexpr uint32_t kStrRefCreatureRatings = 67101;
constexpr uint32_t kStrRefEncounterLists = 67103;
constexpr int32_t kNoActionEntryPoint = -623;
constexpr int32_t kNoConditionEntryPoint = -5182;

// The one recalculation of a blueprint or placed object of the kind; true when it changed a value.
bool Recalculate(TKRItem& item) {
    const int32_t before = item.Cost;
    return item.CalculateCost() != before;
}
bool Recalculate(TKRCreature& creature) {
    const float before = creature.ChallengeRating;
    creature.ComputeChallengeRating(nullptr, nullptr, nullptr);
    return creature.ChallengeRating != before;
}
// The creatures' ratings and appearances were taken afresh from their blueprints when it was read.
bool Recalculate(TKREncounter& encounter) {
    return encounter.PurgeInvalidCreatures() > 0 || encounter.CreaturesRefreshed != 0;
}

}  // namespace

void TdlgVerifyModule::CompilePass() {
    if (IsCancelled()) return;
    stage = "compile";
    const VerifyOptions options = Options();
    SetStatus(kStrRefCompilingModule);
    progress->TaskCount = int(options.compileScripts) + int(options.itemCost) + int(options.creatureRating) +
                          int(options.encounters) + int(options.palettes);
    progress->CurrentTask = 0;
    progress->UpdateTotal();
    if (options.compileScripts) CompileScripts();
    // Creatures and items before encounters, which take their creatures' ratings.
    if (options.itemCost) RecalcItemBlueprints();
    if (options.creatureRating) RecalcCreatureBlueprints();
    if (options.encounters) RecalcEncounterBlueprints();
    if (!IsCancelled() && options.palettes) {
        buildhost::ReloadCustomPalettes();
        buildhost::SaveCustomPalettes(WorkFolder());
        AdvanceTask();
    }
}

void TdlgVerifyModule::CompileScripts() {
    if (IsCancelled() || !EnsureLogDir(this)) return;
    std::unique_ptr<CExoStringList> scripts(ModuleResources(kTypeScript));
    if (!scripts) return;
    const CExoString extension = ExoExtensionOfType(kTypeScript);

    CExoString systemFolder;
    if (g_pExoBase && g_pExoBase->Aliases) systemFolder = g_pExoBase->Aliases->GetAliasPath(CExoString("HD0"));
    {
        CScriptCompiler compiler;
        compiler.SetIdentifierSpecification(CExoString("krscript"));
        compiler.SetGenerateDebugInfo(KRTOptions && KRTOptions->GenerateDebugInfo ? 1 : 0);
        compiler.SetOutputAlias(CExoString("WORKTEMP"));
        compiler.SetTalkTable(g_pTlkTable);

        SetStatus(kStrRefCompilingScripts);
        AdvanceTask();
        progress->SetTaskRange(0, scripts->GetCount());
        progress->SetTaskPosition(0);
        progress->UpdateTotal();
        Pump();

        // The compiler resolves relative paths against the system folder; the previous
        // directory comes back on every path out of this scope.
        plat::sys::ScopedCurrentDirectory inSystemFolder(systemFolder.Text());
        compiler.SetPerFileCleanup(0);
        for (int32_t i = 0; i < scripts->GetCount(); ++i) {
            const CExoString name = *scripts->GetString(i);
            SetTask(name);
            Pump();
            compiler.SetCompileConditional(0);
            int32_t result = compiler.CompileFile(name);
            bool failed = result != 0;
            if (result == kNoActionEntryPoint) {
                // A condition script, or an include file with neither entry point.
                compiler.SetCompileConditional(1);
                result = compiler.CompileFile(name);
                failed = result != 0 && result != kNoConditionEntryPoint;
            }
            if (failed) {
                auto record = std::make_unique<VerifyReport>();
                record->Kind = 2;
                record->Name = name;
                record->Type = kTypeScript;
                // The compiler's own message, with the file and line it names, says what to mend.
                std::string reason = compiler.GetLastErrorText().Text() ? compiler.GetLastErrorText().Text() : "";
                while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back()))) reason.pop_back();
                CExoString text = FormatTlkString(kStrRefScriptFailed, name, extension);
                if (!reason.empty()) text = text + CExoString(" ") + CExoString(reason.c_str());
                AddLine(text, std::move(record), true);
            }
            progress->StepTask();
            if (i % 4 == 0 && Pump()) break;
        }
        compiler.FinishBatch();
        compiler.SetPerFileCleanup(1);
    }
}

// Cancel is tested on every eighth item and creature, on every encounter.
void TdlgVerifyModule::RecalcItemBlueprints() { RecalcBlueprints(kTypeItem, kStrRefItemCosts, 8); }
void TdlgVerifyModule::RecalcCreatureBlueprints() { RecalcBlueprints(kTypeCreature, kStrRefCreatureRatings, 8); }
void TdlgVerifyModule::RecalcEncounterBlueprints() { RecalcBlueprints(kTypeEncounter, kStrRefEncounterLists, 1); }

void TdlgVerifyModule::RecalcBlueprints(uint16_t type, uint32_t statusStrRef, int cancelInterval) {
    if (IsCancelled()) return;
    std::unique_ptr<CExoStringList> names(ModuleResources(type));
    if (!names) return;
    AdvanceTask();
    progress->SetTaskRange(0, names->GetCount());
    SetStatus(statusStrRef);
    progress->SetTaskPosition(0);
    progress->UpdateTotal();
    Pump();
    const CExoString folder = WorkFolder();
    for (int32_t i = 0; i < names->GetCount(); ++i) {
        const CExoString name = *names->GetString(i);
        SetTask(name);
        std::unique_ptr<TKRTemplate> blueprint = MakeBlueprint(type);
        // One that does not load is left as it is, and so is one whose values did not move:
        // writing it would drop what this editor does not read, for no change.
        if (blueprint && blueprint->Load(name.Text(), -1)) {
            bool moved = false;
            if (TKRItemTemplate* item = blueprint->AsItem()) moved = Recalculate(*item);
            else if (TKRCreatureTemplate* creature = blueprint->AsCreature()) moved = Recalculate(*creature);
            else if (TKREncounterTemplate* encounter = blueprint->AsEncounter()) moved = Recalculate(*encounter);
            if (moved) blueprint->SaveToFile((folder + name + CExoString(".") + ExoExtensionOfType(type)).Text());
        }
        blueprint.reset();
        progress->StepTask();
        if (i % cancelInterval == 0 && Pump()) break;
    }
}

bool TdlgVerifyModule::RecalcPlacedObjects(TGITFile& instances, bool& stop) {
    const VerifyOptions options = Options();
    // Only an area whose values moved is written back: writing an unchanged one would change
    // nothing the designer made, yet rewrite the file and leave the module marked as changed.
    auto recalc = [&](TInstanceList& list, auto cast) {
        bool moved = false;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i])
                if (auto* object = cast(*list[i])) moved |= Recalculate(*object);
            if (i % 8 == 0 && Pump()) {
                stop = true;
                break;
            }
        }
        return moved;
    };
    bool changed = false;
    if (options.itemCost) changed |= recalc(instances.ItemList, [](TKRBase& b) -> TKRItem* { return b.AsItem(); });
    if (options.creatureRating)
        changed |= recalc(instances.CreatureList, [](TKRBase& b) -> TKRCreature* { return b.AsCreature(); });
    if (options.encounters)
        changed |= recalc(instances.EncounterList, [](TKRBase& b) -> TKREncounter* { return b.AsEncounter(); });
    return changed;
}
