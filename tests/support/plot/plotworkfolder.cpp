/*
 * Holds the script texts a plot generation test needs and writes them, with a small journal, into
 * a work folder. The three texts lean on each other: the acquire script includes the plot helpers,
 * and the helpers call functions declared in the specification. WritePlotWorkFolder puts the
 * scripts on disk first and saves the journal last. The tag "p017_ring" appears in both the
 * acquire script and the journal and has to stay the same in both.
 */
#include "support/plot/plotworkfolder.h"

#include <fstream>

#include "exobase/exolocstring.h"
#include "plot/journal.h"

namespace krtest {

// Functions are declared by signature alone, without bodies. TRUE and FALSE stand ahead of the
// functions because several parameter defaults use them. A helper in the include text that calls
// another engine function needs a declaration here too.
const char* const kPlotTestSpecification = R"(// Identifier specification of the plot generation tests.
#define ENGINE_NUM_STRUCTURES 3
#define ENGINE_STRUCTURE_0 effect
#define ENGINE_STRUCTURE_1 location
#define ENGINE_STRUCTURE_2 talent

int TRUE = 1;
int FALSE = 0;
int STANDARD_FACTION_HOSTILE = 0;

object GetPCSpeaker();
int GetLocalInt(object oObject, string sName);
void SetLocalInt(object oObject, string sName, int nValue);
object GetItemPossessedBy(object oCreature, string sItemTag);
void DestroyObject(object oDestroy, float fDelay = 0.0);
object CreateItemOnObject(string sItemTemplate, object oTarget = OBJECT_SELF, int nStackSize = 1);
void ActionGiveItem(object oItem, object oGiveTo);
void TakeGoldFromCreature(int nAmount, object oCreatureToTakeFrom, int bDestroy = FALSE);
void GiveGoldToCreature(object oCreature, int nGP);
int GetGold(object oCreature = OBJECT_SELF);
void GiveXPToCreature(object oCreature, int nXpAmount);
void ChangeToStandardFaction(object oCreatureToChange, int nStandardFaction);
void ActionAttack(object oAttackee, int bPassive = FALSE);
void AddJournalQuestEntry(string sPlotID, int nState, object oCreature, int bAllPartyMembers = TRUE, int bAllPlayers = FALSE, int bAllowOverrideHigher = FALSE);
object GetLastKiller();
object GetNearestObjectByTag(string sTag, object oTarget = OBJECT_SELF, int nNth = 1);
void SetLocked(object oTarget, int bLocked);
void ActionStartConversation(object oObjectToConverseWith, string sDialogResRef = "", int bPrivateConversation = FALSE);
object GetLastUsedBy();
object GetLastOpenedBy();
object GetModuleItemAcquired();
object GetModuleItemAcquiredBy();
string GetTag(object oObject);
)";

// The state helpers only raise a value: with 2 stored, a call with 1 changes nothing. The two
// journal helpers also return early when the state is already reached, so repeating a call adds
// neither a second entry nor more experience. An empty journal name or an experience of 0 skips
// that part alone. PWSetMinLocalIntParty and PWGiveExperienceParty act on just the creature passed
// in, with no loop over a party.
const char* const kPlotWizardIncludeText = R"(// Plot helpers the generated plot scripts call.
void PWSetMinLocalIntParty(object oPC, string sName, int nValue)
{
    if (GetLocalInt(oPC, sName) < nValue)
        SetLocalInt(oPC, sName, nValue);
}

void PWSetMinLocalIntPartyPCSpeaker(string sName, int nValue)
{
    PWSetMinLocalIntParty(GetPCSpeaker(), sName, nValue);
}

void PWGiveExperienceParty(object oPC, int nXP)
{
    GiveXPToCreature(oPC, nXP);
}

void PWSetMinLocalIntAndJournalForOpenerParty(string sName, string sJournal, int nValue, int nXP)
{
    object oPC = GetLastOpenedBy();
    if (GetLocalInt(oPC, sName) >= nValue)
        return;
    PWSetMinLocalIntParty(oPC, sName, nValue);
    if (sJournal != "")
        AddJournalQuestEntry(sJournal, nValue, oPC);
    if (nXP != 0)
        PWGiveExperienceParty(oPC, nXP);
}

void PWSetMinLocalIntAndJournalForItemAcquired(string sName, string sJournal, int nValue, string sItemTag, int nXP)
{
    if (GetTag(GetModuleItemAcquired()) != sItemTag)
        return;
    object oPC = GetModuleItemAcquiredBy();
    if (GetLocalInt(oPC, sName) >= nValue)
        return;
    PWSetMinLocalIntParty(oPC, sName, nValue);
    if (sJournal != "")
        AddJournalQuestEntry(sJournal, nValue, oPC);
    if (nXP != 0)
        PWGiveExperienceParty(oPC, nXP);
}
)";

// The managed region sits between a comment above and a declaration below, so there is text
// outside the markers on both sides. The managed call passes 0 experience, which makes the helper
// skip that reward.
const char* const kFixtureAcquireText = R"(#include "kr_i0_plotwizard"
// The module's item-acquired script.
void main()
{
	// PLOT WIZARD MANAGED CODE BEGINS
	PWSetMinLocalIntAndJournalForItemAcquired("p017state", "p017_ring", 1, "kr_ring", 0);
	// PLOT WIZARD MANAGED CODE ENDS
	object oItem = GetModuleItemAcquired();
}
)";

namespace {

// Binary mode keeps line ends as they are in the literal on every platform. The folder must exist
// already, since opening a stream creates no directories.
void WriteText(const std::string& path, const char* text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

CExoLocString Text(const char* text) {
    CExoLocString result;
    result.AddString(0, CExoString(text), 0);
    return result;
}

}  // namespace

void WritePlotWorkFolder(const std::string& folder) {
    WriteText(folder + "/krscript.kss", kPlotTestSpecification);
    WriteText(folder + "/kr_i0_plotwizard.kss", kPlotWizardIncludeText);
    WriteText(folder + "/" + kFixtureAcquireScript + ".kss", kFixtureAcquireText);
    // The journal comes last because its save rescans the alias, and the scripts above were
    // written straight to the host path; saved earlier, the rescan would come before those files
    // exist.
    TJournalFile journal;
    TJournalCategory* category = journal.AddCategory();
    category->Name = Text("The lost ring");
    // Matches the journal name the acquire script passes to its helper.
    category->Tag = CExoString("p017_ring");
    TJournalEntry* entry = category->AddEntry();
    entry->Text = Text("A ring was lost.");
    journal.Save();
}

}  // namespace krtest
