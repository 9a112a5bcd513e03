// The generated plot scripts: their texts for each kind of step and cast member, their names,
// string literals built from outside tags, the temporary custom script and reading its parts back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plot/plotscripts.h"
#include "plot/plotsummary.h"
#include "services/tlkstrings.h"
#include "support/locstrings.h"
#include "support/modulefixture.h"
#include "support/plot/plotbuilder.h"

namespace {

using krtest::Loc;

// Plot 7 with a creature giver "merchant" (cast 0), a door "kr_gate" (cast 1) and a placeable
// lever (cast 2); props: a gem (tag kr_gem) and a ring (resref kr_ring001, tag KR_RING). Step 1
// is a start step of the giver; the cases configure step 2, which needs step 1 by default.
struct Scene {
    // The order of the calls matters: a member's place in the cast ends up in its script names, so
    // swapping the door and the lever would turn p007c001onopen into p007c002onopen and break the
    // expected names.
    Scene() {
        // The plot number 7 is the source of the prefix p007, which begins the script names and
        // the local variables in the expected texts.
        builder.Id(7);
        plot().JournalTag = CExoString("p007_quest");
        giver = builder.Cast(kPlotGiver, krtest::NewCreature("kr_merchant", "merchant"));
        door = builder.Cast(kPlotVillain, krtest::NewDoor("kr_gate001", "kr_gate"));
        lever = builder.Cast(kPlotExtra, krtest::NewPlaceable("kr_lever001", "kr_lever"));
        gem = builder.Prop(krtest::NewItem("kr_gem001", "kr_gem"));
        ring = builder.Prop(krtest::NewItem("kr_ring001", "KR_RING"));
        // This step takes ID 1, so the step a case adds has ID 2. That is where q002 in the names
        // and the state value 2 in the texts come from.
        first = builder.Node(giver);
        first->HasConv = true;
    }
    TPlotSummary& plot() { return builder.Plot(); }
    // A null prerequisite gives a start step, whose greeting tests p007began on the speaker's own
    // object. With a prerequisite the greeting compares the player's plot state with that step's
    // ID instead.
    TPlotNode* Step(TPlotCastMember* member, TPlotNode* prerequisite) { return builder.Node(member, prerequisite); }

    // The pointers below are borrowed from the plot inside this builder. They must not outlive the
    // Scene, and a case that removed a member or prop would leave them dangling.
    krtest::PlotBuilder builder;
    TPlotCastMember* giver = nullptr;
    TPlotCastMember* door = nullptr;
    TPlotCastMember* lever = nullptr;
    TPlotProp* gem = nullptr;
    TPlotProp* ring = nullptr;
    TPlotNode* first = nullptr;
};

// Selects a builder in Build and the matching text in TextOf, so a new value needs a branch in
// both switches. The first three texts are kept with the step, Death and Open with its cast
// member, and Used with the step's unlocker.
enum class Script { Show, ShowY, Action, Death, Open, Used };

// One row of the table. A row holds a function instead of a finished step because the step lives
// in a Scene, and the test makes a new Scene for each row.
struct GoldenCase {
    const char* what;
    // Configures the given Scene and returns the step to build from. It may also change shared
    // parts, as the enemy case does with step 1 and the unlocker case with the lever.
    std::function<TPlotNode*(Scene&)> make;
    Script script;
    const char* name;      // "" when there is no such script
    const char* expected;  // the script's text
};

// Runs the builder and returns the script's name, which is empty when the step needs no such
// script. The text is not returned: the builder stores it, and TextOf fetches it afterwards.
CResRef Build(Script script, TPlotNode* node) {
    switch (script) {
        case Script::Show: return BuildShowScript(node);
        case Script::ShowY: return BuildShowYScript(node);
        case Script::Action: return BuildActionScript(node);
        case Script::Death: return BuildDeathScript(node);
        case Script::Open: return BuildOpenScript(node);
        case Script::Used: return BuildUsedScript(node);
    }
    // Reached only with a value outside the enumeration. The empty name reads like "no script", so
    // a forgotten branch shows up as a wrong name in the test.
    return CResRef();
}

// Reads what Build has stored, so it has to be called after it. The step's own PrewriteData must
// exist already; the test creates it before building, because some cases produce no script at all.
std::string TextOf(Script script, TPlotNode* node) {
    switch (script) {
        case Script::Show: return node->PrewriteData->ShowScript;
        case Script::ShowY: return node->PrewriteData->ShowYScript;
        case Script::Action: return node->PrewriteData->ActionScript;
        // The member's data can still be null when no script was written for it, as when loot
        // completes an enemy step. That counts as an empty text.
        case Script::Death: return node->CastMember->PrewriteData ? node->CastMember->PrewriteData->DeathScript : "";
        case Script::Open: return node->CastMember->PrewriteData ? node->CastMember->PrewriteData->OpenScript : "";
        // Only the unlocker's data is checked for null here, not the unlocker itself. The caller
        // has to keep steps without an unlocker away from this branch.
        case Script::Used: return node->Unlocker->PrewriteData ? node->Unlocker->PrewriteData->UsedScript : "";
    }
    return std::string();
}

// The texts are compared character by character, so tabs, the order of lines and the last line end
// all count. Each raw string starts directly after its opening parenthesis; a line break there
// would become part of the expected script.
const GoldenCase kGoldenCases[] = {
    {"start step greeting", [](Scene& s) { auto* n = s.Step(s.giver, nullptr); n->HasConv = true; return n; },
     Script::Show, "p007q002_show",
     R"(int StartingConditional()
{
	int nShow = !GetLocalInt(OBJECT_SELF, "p007began");
	return nShow;
}
)"},
    {"start step action", [](Scene& s) { auto* n = s.Step(s.giver, nullptr); n->HasConv = true; return n; },
     Script::Action, "p007q002_action",
     R"(#include "kr_i0_plotwizard"
void main()
{
	SetLocalInt(OBJECT_SELF, "p007began", 2);
	PWSetMinLocalIntPartyPCSpeaker("p007state_merchant", 2);
	PWSetMinLocalIntPartyPCSpeaker("p007state", 2);
}
)"},
    {"start step without accept condition", [](Scene& s) { return s.Step(s.giver, nullptr); }, Script::ShowY, "", ""},
    {"start step taking an item", [](Scene& s) { auto* n = s.Step(s.giver, nullptr); n->SetItemTake(s.gem); return n; },
     Script::ShowY, "p007q002_show_y",
     R"(int StartingConditional()
{
	int nShow = OBJECT_INVALID != GetItemPossessedBy(GetPCSpeaker(), "kr_gem");
	return nShow;
}
)"},
    {"prerequisite in any conversation", [](Scene& s) { return s.Step(s.giver, s.first); }, Script::Show,
     "p007q002_show",
     R"(int StartingConditional()
{
	int nShow = GetLocalInt(GetPCSpeaker(), "p007state") >= 1;
	return nShow;
}
)"},
    {"prerequisite in its own conversation",
     [](Scene& s) { auto* n = s.Step(s.lever, s.first); n->PreReqIsConv = true; return n; }, Script::Show,
     "p007q002_show",
     R"(int StartingConditional()
{
	int nShow = GetLocalInt(GetPCSpeaker(), "p007state_merchant") >= 1;
	return nShow;
}
)"},
    {"gold taken", [](Scene& s) { auto* n = s.Step(s.giver, s.first); n->GoldTake = 25; return n; }, Script::ShowY,
     "p007q002_show_y",
     R"(int StartingConditional()
{
	int nShow = GetGold(GetPCSpeaker()) >= 25;
	return nShow;
}
)"},
    {"item and gold taken",
     [](Scene& s) { auto* n = s.Step(s.giver, s.first); n->GoldTake = 25; n->SetItemTake(s.gem); return n; },
     Script::ShowY, "p007q002_show_y",
     R"(int StartingConditional()
{
	int nShow = OBJECT_INVALID != GetItemPossessedBy(GetPCSpeaker(), "kr_gem");
	nShow = nShow && (GetGold(GetPCSpeaker()) >= 25);
	return nShow;
}
)"},
    {"negative gold takes the other branch",
     [](Scene& s) { auto* n = s.Step(s.giver, s.first); n->GoldTake = -5; return n; }, Script::ShowY,
     "p007q002_show_y",
     R"(int StartingConditional()
{
	int nShow = TRUE;
	return nShow;
}
)"},
    {"after an enemy step", [](Scene& s) { s.first->Enemy = true; return s.Step(s.giver, s.first); }, Script::ShowY,
     "p007q002_show_y",
     R"(int StartingConditional()
{
	int nShow = GetLocalInt(GetPCSpeaker(), "p007state") >= 1;
	return nShow;
}
)"},
    {"items and gold exchanged",
     [](Scene& s) {
         // Step 2 uses every kind of exchange at once to fix the order of the lines: items first,
         // then gold, then the two state variables, and experience last.
         auto* n = s.Step(s.giver, s.first);
         n->SetItemTake(s.gem);
         // An ordinary gift is created on the player from the blueprint's resref, kr_ring001. The
         // taken gem is looked up by its tag instead, because it is an existing object in the
         // player's possession.
         n->SetItemGive(s.ring);
         // Both amounts are written out separately, 25 taken and then 10 given. They are not
         // offset into a single payment of 15.
         n->GoldTake = 25;
         n->GoldGive = 10;
         n->XP = 100;
         return n;
     },
     Script::Action, "p007q002_action",
     R"(#include "kr_i0_plotwizard"
void main()
{
	object oItemToTake = GetItemPossessedBy(GetPCSpeaker(), "kr_gem");
	DestroyObject(oItemToTake);
	CreateItemOnObject("kr_ring001", GetPCSpeaker());
	TakeGoldFromCreature(25, GetPCSpeaker());
	GiveGoldToCreature(GetPCSpeaker(), 10);
	PWSetMinLocalIntPartyPCSpeaker("p007state_merchant", 2);
	PWSetMinLocalIntPartyPCSpeaker("p007state", 2);
	PWGiveExperienceParty(GetPCSpeaker(), 100);
}
)"},
    {"pickable give completes on acquiring",
     [](Scene& s) {
         auto* n = s.Step(s.giver, s.first);
         n->SetItemGive(s.ring);
         // A pickable item is already with the giver, so the script finds it there by its tag
         // KR_RING and hands it over instead of creating another one.
         n->ItemGivePickable = true;
         // The 100 points are set to show that they stay out of this script. Only the conversation
         // state p007state_merchant moves to 2 here; p007state and the reward wait until the item
         // is acquired, or the step would count twice.
         n->XP = 100;
         return n;
     },
     Script::Action, "p007q002_action",
     R"(#include "kr_i0_plotwizard"
void main()
{
	object oItemToGive = GetItemPossessedBy(OBJECT_SELF, "KR_RING");
	ActionGiveItem(oItemToGive, GetPCSpeaker());
	PWSetMinLocalIntPartyPCSpeaker("p007state_merchant", 2);
}
)"},
    {"killable giver hands the item over",
     [](Scene& s) {
         auto* n = s.Step(s.giver, s.first);
         n->SetItemGive(s.ring);
         // With a killable giver the item can also reach the player from the body. The script
         // therefore behaves as for a pickable item: it hands over the existing ring and leaves
         // p007state to the acquiring.
         n->Killable = true;
         return n;
     },
     Script::Action, "p007q002_action",
     R"(#include "kr_i0_plotwizard"
void main()
{
	object oItemToGive = GetItemPossessedBy(OBJECT_SELF, "KR_RING");
	ActionGiveItem(oItemToGive, GetPCSpeaker());
	PWSetMinLocalIntPartyPCSpeaker("p007state_merchant", 2);
}
)"},
    {"single line does the actions in the greeting",
     [](Scene& s) {
         auto* n = s.Step(s.giver, nullptr);
         // With a single line the actions move into the greeting's condition. They stand inside if
         // (nShow), because a StartingConditional also runs when the line is then refused, and the
         // step must not advance in that case.
         n->Conversation.ConvIsSingle = true;
         // The entry adds the AddJournalQuestEntry line, with the step's ID 2 as the journal
         // state. The other greeting cases set no entry and so have no such line.
         n->JournalEntry = Loc("Met the merchant.");
         return n;
     },
     Script::Show, "p007q002_show",
     R"(#include "kr_i0_plotwizard"
int StartingConditional()
{
	int nShow = !GetLocalInt(OBJECT_SELF, "p007began");
	if (nShow)
	{
		SetLocalInt(OBJECT_SELF, "p007began", 2);
		PWSetMinLocalIntPartyPCSpeaker("p007state_merchant", 2);
		PWSetMinLocalIntPartyPCSpeaker("p007state", 2);
		AddJournalQuestEntry("p007_quest", 2, GetPCSpeaker(), TRUE, FALSE, FALSE);
	}
	return nShow;
}
)"},
    {"single line with an unlocker",
     [](Scene& s) {
         auto* n = s.Step(s.door, nullptr);
         n->Conversation.ConvIsSingle = true;
         // With an unlocker the conversation does not complete the step, so the whole if block
         // disappears, even the one that would mark p007began. The include line remains although
         // nothing in the script uses it.
         n->Unlocker = s.lever;
         // An entry is set on purpose: it must not appear in the greeting, since a step with an
         // unlocker does not write its journal in the conversation.
         n->JournalEntry = Loc("The gate opened.");
         return n;
     },
     Script::Show, "p007q002_show",
     R"(#include "kr_i0_plotwizard"
int StartingConditional()
{
	int nShow = !GetLocalInt(OBJECT_SELF, "p007began");
	return nShow;
}
)"},
    {"single line enemy attacks",
     [](Scene& s) {
         auto* n = s.Step(s.giver, s.first);
         n->Conversation.ConvIsSingle = true;
         // There is no reply after a single line that could start the fight, so the greeting
         // itself changes the faction and then attacks. With an ordinary conversation the action
         // script only sets GoHostile and the fight waits for the end of the talk.
         n->Enemy = true;
         // The 40 points must not show up here. An enemy step is completed by the death script,
         // which also moves p007state, so the greeting only advances the conversation state of the
         // merchant.
         n->XP = 40;
         return n;
     },
     Script::Show, "p007q002_show",
     R"(#include "kr_i0_plotwizard"
int StartingConditional()
{
	int nShow = GetLocalInt(GetPCSpeaker(), "p007state") >= 1;
	if (nShow)
	{
		PWSetMinLocalIntPartyPCSpeaker("p007state_merchant", 2);
		ChangeToStandardFaction(OBJECT_SELF, STANDARD_FACTION_HOSTILE);
		ActionAttack(GetPCSpeaker());
	}
	return nShow;
}
)"},
    {"enemy turns hostile after the conversation",
     [](Scene& s) { auto* n = s.Step(s.giver, s.first); n->Enemy = true; return n; }, Script::Action,
     "p007q002_action",
     R"(#include "kr_i0_plotwizard"
void main()
{
	PWSetMinLocalIntPartyPCSpeaker("p007state_merchant", 2);
	SetLocalInt(OBJECT_SELF, "GoHostile", TRUE);
}
)"},
    {"custom greeting header and body",
     [](Scene& s) {
         auto* n = s.Step(s.giver, nullptr);
         // The header goes to the very top of the script, above the generated functions, so that
         // what it declares can be used by the body below it.
         n->Conversation.ScriptCHGreet = CExoString("// header\n");
         // The condition body gets a function of its own, PWAdditionalCondition, and may therefore
         // contain return statements. Its result is joined with && after the generated test, so it
         // can only narrow the condition and never widen it.
         n->Conversation.ScriptCondGreet = CExoString("return TRUE;\n");
         return n;
     },
     Script::Show, "p007q002_show",
     R"(// header
int PWAdditionalCondition()
{
return TRUE;
}
int StartingConditional()
{
	int nShow = !GetLocalInt(OBJECT_SELF, "p007began");
	nShow = nShow && PWAdditionalCondition();
	return nShow;
}
)"},
    {"custom parts without a last line end",
     [](Scene& s) {
         auto* n = s.Step(s.giver, nullptr);
         // Without a line end added by the builder, this comment would swallow the function head
         // that follows it and the script would no longer compile.
         n->Conversation.ScriptCHGreet = CExoString("// greeting");
         // The closing brace must again stand on a line of its own, so the expected text is the
         // same as for a body that ends with a line end.
         n->Conversation.ScriptCondGreet = CExoString("return TRUE;");
         return n;
     },
     Script::Show, "p007q002_show",
     R"(// greeting
int PWAdditionalCondition()
{
return TRUE;
}
int StartingConditional()
{
	int nShow = !GetLocalInt(OBJECT_SELF, "p007began");
	nShow = nShow && PWAdditionalCondition();
	return nShow;
}
)"},
    {"custom accept body",
     [](Scene& s) {
         auto* n = s.Step(s.giver, s.first);
         // The price gives the script a condition of its own, GetGold of at least 3, to which the
         // custom result is joined. No custom header is set, so the script begins directly with
         // PWAdditionalCondition.
         n->GoldTake = 3;
         n->Conversation.ScriptCondAccept = CExoString("	return FALSE;\n");
         return n;
     },
     Script::ShowY, "p007q002_show_y",
     R"(int PWAdditionalCondition()
{
	return FALSE;
}
int StartingConditional()
{
	int nShow = GetGold(GetPCSpeaker()) >= 3;
	nShow = nShow && PWAdditionalCondition();
	return nShow;
}
)"},
    {"custom action header and body",
     [](Scene& s) {
         auto* n = s.Step(s.giver, s.first);
         n->XP = 5;
         // In an action script the header follows the include line, so it can use what
         // kr_i0_plotwizard declares.
         n->Conversation.ScriptAHAction = CExoString("// action header\n");
         // The body comes last, after the state and the 5 experience points, and in braces of its
         // own. Variables declared in it thus stay in an inner scope and cannot collide with
         // generated ones such as oItemToTake.
         n->Conversation.ScriptActAction = CExoString("	SpeakString(\"Done\");\n");
         return n;
     },
     Script::Action, "p007q002_action",
     R"(#include "kr_i0_plotwizard"
// action header
void main()
{
	PWSetMinLocalIntPartyPCSpeaker("p007state_merchant", 2);
	PWSetMinLocalIntPartyPCSpeaker("p007state", 2);
	PWGiveExperienceParty(GetPCSpeaker(), 5);
	{
	SpeakString("Done");
	}
}
)"},
    {"on-death with experience",
     [](Scene& s) { auto* n = s.Step(s.giver, s.first); n->Enemy = true; n->XP = 30; return n; }, Script::Death,
     "p007c000ondeath",
     R"(#include "kr_i0_plotwizard"
void main()
{
	AddJournalQuestEntry("p007_quest", 2, GetLastKiller(), TRUE);
	PWSetMinLocalIntParty(GetLastKiller(), "p007state", 2);
	PWGiveExperienceParty(GetLastKiller(), 30);
}
)"},
    {"on-death without experience",
     [](Scene& s) { auto* n = s.Step(s.giver, s.first); n->Enemy = true; return n; }, Script::Death,
     "p007c000ondeath",
     R"(#include "kr_i0_plotwizard"
void main()
{
	AddJournalQuestEntry("p007_quest", 2, GetLastKiller(), TRUE);
	PWSetMinLocalIntParty(GetLastKiller(), "p007state", 2);
}
)"},
    {"no on-death when loot completes the step",
     [](Scene& s) {
         auto* n = s.Step(s.giver, s.first);
         n->Enemy = true;
         // Loot makes the step complete when the gem is acquired. A death script would complete it
         // too early, before the player has taken the item from the body, so neither name nor text
         // may come out.
         n->SetItemLoot(s.gem);
         return n;
     },
     Script::Death, "", ""},
    {"on-open", [](Scene& s) { auto* n = s.Step(s.door, s.first); n->XP = 15; return n; }, Script::Open,
     "p007c001onopen",
     R"(#include "kr_i0_plotwizard"
void main()
{
	PWSetMinLocalIntAndJournalForOpenerParty("p007state", "p007_quest", 2, 15);
}
)"},
    {"on-used of an unlocker that speaks",
     [](Scene& s) {
         auto* n = s.Step(s.door, s.first);
         // The script belongs to the lever, cast 2, and is named p007c002onused after it, while
         // the step's own member, the door with the tag kr_gate, is the object it unlocks.
         n->Unlocker = s.lever;
         // A count above zero means that the lever takes part in a conversation. Its on-used
         // script then has to start that conversation itself, after unlocking the door.
         s.lever->ConvNodeCount = 1;
         return n;
     },
     Script::Used, "p007c002onused",
     R"(void main()
{
	object oTarget = GetNearestObjectByTag("kr_gate");
	SetLocked(oTarget, FALSE);
	ActionStartConversation(GetLastUsedBy());
}
)"},
    {"on-used of a silent unlocker",
     [](Scene& s) {
         auto* n = s.Step(s.door, s.first);
         // The lever has no conversation steps here, so the script ends after SetLocked and must
         // not try to start a conversation.
         n->Unlocker = s.lever;
         return n;
     },
     Script::Used, "p007c002onused",
     R"(void main()
{
	object oTarget = GetNearestObjectByTag("kr_gate");
	SetLocked(oTarget, FALSE);
}
)"},
    {"no on-used without an unlocker", [](Scene& s) { return s.Step(s.door, s.first); }, Script::Used, "", ""},
};

TEST(PlotScriptTexts, GoldenTextsOverStepConfigurations) {
    for (const GoldenCase& golden : kGoldenCases) {
        SCOPED_TRACE(golden.what);
        // A new Scene for each row is necessary because the death and open scripts collect in the
        // member's data. A shared member would carry the lines of earlier rows into the next text.
        Scene scene;
        TPlotNode* node = golden.make(scene);
        // The creator is made here so that its indent can be checked at the end, even if the
        // builder returns early without writing anything.
        node->ScriptCreator = std::make_unique<TScriptCreator>();
        // TextOf reads through this pointer without a check. A row that expects no script, such as
        // the start step without accept condition, would otherwise fail on a null pointer instead
        // of comparing empty texts.
        node->PrewriteData = std::make_unique<TPlotNodePrewriteData>();
        // Without an unlocker there is no object whose text could be read, and TextOf would
        // dereference null. Only the empty name is checked for such a row.
        if (golden.script == Script::Used && !node->Unlocker) {
            EXPECT_TRUE(Build(golden.script, node).IsEmpty());
            continue;
        }
        // This line has to come before the text comparison, since calling Build is what produces
        // the text.
        EXPECT_EQ(std::string(Build(golden.script, node).CopyToString().Text()), golden.name);
        EXPECT_EQ(TextOf(golden.script, node), golden.expected);
        // Each block that was opened must be closed again. A leftover indent would shift the lines
        // of whatever the same creator writes next.
        EXPECT_EQ(node->ScriptCreator->GetIndent(), 0);
    }
}

// Two steps of one member share its one main function: a door opened by two steps, an enemy
// of two steps.
TEST(PlotScriptTexts, MemberScriptsFollowOneAnotherAndThePlotlessGreeting) {
    Scene scene;
    // The two door steps get the IDs 2 and 3, which is how their lines can be told apart in the
    // shared script.
    TPlotNode* second = scene.Step(scene.door, scene.first);
    TPlotNode* third = scene.Step(scene.door, second);
    for (TPlotNode* node : {second, third}) {
        // Each step has its own creator, so the joined text can only come from what is already
        // stored with the member. The second build must insert its line before the closing brace
        // instead of adding a second main, which would not compile.
        node->ScriptCreator = std::make_unique<TScriptCreator>();
        node->PrewriteData = std::make_unique<TPlotNodePrewriteData>();
        BuildOpenScript(node);
    }
    EXPECT_EQ(scene.door->PrewriteData->OpenScript, R"(#include "kr_i0_plotwizard"
void main()
{
	PWSetMinLocalIntAndJournalForOpenerParty("p007state", "p007_quest", 2, 0);
	PWSetMinLocalIntAndJournalForOpenerParty("p007state", "p007_quest", 3, 0);
}
)");
    // The IDs go on from the door steps: fight is 4 and again is 5. The expected death script
    // contains both pairs of lines in the order of building.
    TPlotNode* fight = scene.Step(scene.giver, scene.first);
    TPlotNode* again = scene.Step(scene.giver, fight);
    for (TPlotNode* node : {fight, again}) {
        node->Enemy = true;
        node->ScriptCreator = std::make_unique<TScriptCreator>();
        node->PrewriteData = std::make_unique<TPlotNodePrewriteData>();
        BuildDeathScript(node);
        // Checked after each build, because adding to a finished script goes another way than
        // starting a new one and must also end at indent 0.
        EXPECT_EQ(node->ScriptCreator->GetIndent(), 0);
    }
    EXPECT_EQ(scene.giver->PrewriteData->DeathScript, R"(#include "kr_i0_plotwizard"
void main()
{
	AddJournalQuestEntry("p007_quest", 4, GetLastKiller(), TRUE);
	PWSetMinLocalIntParty(GetLastKiller(), "p007state", 4);
	AddJournalQuestEntry("p007_quest", 5, GetLastKiller(), TRUE);
	PWSetMinLocalIntParty(GetLastKiller(), "p007state", 5);
}
)");

    // With a start step, the plotless line also requires p007began on the giver. Before the plot
    // has begun the start greeting is due; afterwards a player whose p007state is still 0 gets
    // this line.
    scene.giver->HasStartNode = true;
    EXPECT_EQ(std::string(BuildPlotlessScript(scene.giver).CopyToString().Text()), "p007c000plotless");
    EXPECT_EQ(scene.giver->PrewriteData->PlotlessScript, R"(int StartingConditional()
{
	return GetLocalInt(OBJECT_SELF, "p007began") && !GetLocalInt(GetPCSpeaker(), "p007state");
}
)");
    // The lever has no start step and so nothing that would set p007began on it. Only the player's
    // missing plot state is tested.
    EXPECT_EQ(std::string(BuildPlotlessScript(scene.lever).CopyToString().Text()), "p007c002plotless");
    EXPECT_EQ(scene.lever->PrewriteData->PlotlessScript, R"(int StartingConditional()
{
	return !GetLocalInt(GetPCSpeaker(), "p007state");
}
)");
}

TEST(PlotScriptTexts, ItemAcquiredLineGoesAboveEarlierLines) {
    Scene scene;
    TPlotSummary& plot = scene.plot();
    // Stands for the module's acquire script, already split into lines: function head, opening
    // brace, closing brace.
    plot.AcquireScriptLines = std::make_unique<std::vector<CExoString>>(
        std::vector<CExoString>{CExoString("void main()"), CExoString("{"), CExoString("}")});
    // Index 2 is the closing brace, so new lines land just above it and inside main. An index past
    // the brace would put the calls outside the function.
    plot.AcquireInsertLine = 2;
    TPlotNode* loot = scene.Step(scene.lever, scene.first);
    loot->SetItemLoot(scene.gem);
    loot->JournalEntry = Loc("Found the gem.");
    loot->XP = 20;
    // This step has no entry and no experience. Its line passes an empty journal tag and 0 points,
    // so that acquiring the ring only moves the state to 3.
    TPlotNode* pickable = scene.Step(scene.giver, loot);
    pickable->SetItemGive(scene.ring);
    pickable->ItemGivePickable = true;
    TPlotNode* plain = scene.Step(scene.giver, loot);
    plain->SetItemGive(scene.ring);
    // The order of building decides the order in the script: each line goes in at the same index
    // and pushes the earlier ones down.
    for (TPlotNode* node : {loot, pickable, plain}) BuildAcquireLine(node);

    EXPECT_EQ(loot->PrewriteData->AcquireLine,
              R"(PWSetMinLocalIntAndJournalForItemAcquired("p007state", "p007_quest", 2, "kr_gem", 20);)");
    EXPECT_EQ(pickable->PrewriteData->AcquireLine,
              R"(PWSetMinLocalIntAndJournalForItemAcquired("p007state", "", 3, "KR_RING", 0);)");
    EXPECT_EQ(plain->PrewriteData, nullptr);  // completes in its conversation
    // Three lines at the start plus two for loot and pickable. The plain gift adds none.
    ASSERT_EQ(plot.AcquireScriptLines->size(), 5u);
    // The step keeps its line without indent, while the copy in the script gets a leading tab. The
    // line built last stands on top, at index 2.
    EXPECT_EQ((*plot.AcquireScriptLines)[2], CExoString(("	" + pickable->PrewriteData->AcquireLine).c_str()));
    EXPECT_EQ((*plot.AcquireScriptLines)[3], CExoString(("	" + loot->PrewriteData->AcquireLine).c_str()));
    EXPECT_EQ((*plot.AcquireScriptLines)[4], CExoString("}"));
}

// Script names and state variables treat a tag differently. The name drops characters that do not
// fit a resource name and is cut at 16; the variable keeps the full tag and only escapes quotes
// and backslashes, as two cut tags could otherwise share one state.
TEST(PlotScriptNames, CutToSixteenAndMadeFromTheTagsNameForm) {
    struct NameCase {
        const char* tag;
        const char* conversation;
        const char* stateVariable;  // as it stands inside the action's string literal
    };
    // The prefix p007c000 takes 8 of the 16 characters, so kr_a_very_long_tag_x contributes only
    // kr_a_ver. In the last row the tag's one quote and one backslash each gain a backslash,
    // without which the generated literal would end too early.
    const NameCase cases[] = {
        {"merchant", "p007c000merchant", "p007state_merchant"},
        {"kr_a_very_long_tag_x", "p007c000kr_a_ver", "p007state_kr_a_very_long_tag_x"},
        {"old man", "p007c000oldman", "p007state_old man"},
        {"say\"hi\\", "p007c000sayhi", "p007state_say\\\"hi\\\\"},
    };
    for (const NameCase& name : cases) {
        SCOPED_TRACE(name.tag);
        // A new plot for each tag keeps the member at cast 0 and its step at ID 1, on which the
        // expected names and the value 1 in the action depend.
        krtest::PlotBuilder builder;
        builder.Id(7);
        TPlotCastMember* member = builder.Cast(kPlotGiver, krtest::NewCreature("kr_someone", name.tag));
        TPlotNode* node = builder.Node(member);
        EXPECT_EQ(std::string(MemberConversationName(member).CopyToString().Text()), name.conversation);
        BuildActionScript(node);
        const std::string expected = std::string("PWSetMinLocalIntPartyPCSpeaker(\"") + name.stateVariable + "\", 1);";
        // Only the one line is searched for, since the action script contains others around it.
        // The whole text is printed on failure to show how the tag was written.
        EXPECT_NE(node->PrewriteData->ActionScript.find(expected), std::string::npos) << node->PrewriteData->ActionScript;
    }
    krtest::PlotBuilder builder;
    builder.Id(123);
    TPlotCastMember* member = builder.Cast(kPlotGiver, krtest::NewCreature("kr_someone", "x"));
    // Numbers are padded to three digits: plot 123 and cast 45 give p123c045. Together with the 8
    // letters of plotless that is exactly 16 characters, so nothing is cut.
    member->CastID = 45;
    EXPECT_EQ(std::string(MemberScriptName(member, "plotless").CopyToString().Text()), "p123c045plotless");
}

// ---- custom parts ----

TEST(PlotCustomScript, ParsesHeaderAndBodyBetweenTheirMarkers) {
    struct ParseCase {
        const char* what;
        std::vector<std::string> lines;
        // True only if both parts were found with their end markers. A false result does not mean
        // empty parts: what was collected up to the end of the lines is still delivered.
        bool found;
        const char* header;
        const char* body;
    };
    // The start marker of the header has to stand in the first column, while both body markers may
    // be indented by blanks or tabs, as the generated stub does. The header is searched first, so
    // without it a well-formed body is not found either.
    const ParseCase cases[] = {
        {"both parts",
         {"// x", "// BEGIN CUSTOM HEADER", "int n;", "// END CUSTOM HEADER", "void main()", "{",
          "	// BEGIN CUSTOM BODY", "	n = 1;", "  // END CUSTOM BODY", "}"},
         true, "int n;\n", "	n = 1;\n"},
        {"indented header marker finds neither part",
         {" // BEGIN CUSTOM HEADER", "int n;", "// END CUSTOM HEADER", "// BEGIN CUSTOM BODY", "n = 1;",
          "// END CUSTOM BODY"},
         false, "", ""},
        {"indented body marker is found",
         {"// BEGIN CUSTOM HEADER", "// END CUSTOM HEADER", "    // BEGIN CUSTOM BODY", "n = 1;",
          "	// END CUSTOM BODY"},
         true, "", "n = 1;\n"},
        {"missing header end keeps what was collected",
         {"// BEGIN CUSTOM HEADER", "int n;", "int m;"}, false, "int n;\nint m;\n", ""},
        {"missing body end keeps what was collected",
         {"// BEGIN CUSTOM HEADER", "int n;", "// END CUSTOM HEADER", "// BEGIN CUSTOM BODY", "n = 1;"}, false,
         "int n;\n", "n = 1;\n"},
    };
    for (const ParseCase& parse : cases) {
        SCOPED_TRACE(parse.what);
        // The old values show that both texts are replaced in every case, even when nothing is
        // found and they have to come back empty.
        CExoString header("old"), body("old");
        EXPECT_EQ(ParseCustomScriptParts(parse.lines, header, body), parse.found);
        EXPECT_STREQ(header.Text(), parse.header);
        EXPECT_STREQ(body.Text(), parse.body);
    }
}

class PlotCustomScriptFiles : public krtest::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // A fatal assertion in the base only leaves the base's function. Without this check the
        // set-up would go on with a module that was never prepared.
        if (HasFatalFailure()) return;
        // The written scripts land in this directory. It must be known to the resource manager, or
        // ReadCustomScriptParts could not find them again by name.
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
        // The two entries supply the hint lines that the stub places above the custom header and
        // the custom body.
        g_pTlkTable = OpenTalkTable({{3773, "// Includes and functions of your own go here."},
                                     {3774, "// The lines of your own go here."}});
    }
    void TearDown() override {
        // The table is global, so it is taken away before the base closes the module; later tests
        // must not see the strings of this one.
        g_pTlkTable = nullptr;
        ModuleTest::TearDown();
    }
};

TEST_F(PlotCustomScriptFiles, StubWritesAndReadsBackTheParts) {
    // The last argument chooses the function around the body: true writes int StartingConditional,
    // false writes void main.
    const CResRef condition = WriteCustomScriptStub(CExoString("int Twice(int n)\n{\n    return n * 2;\n}\n"),
                                                    CExoString("	return Twice(1) == 2;\n"), true);
    EXPECT_EQ(std::string(condition.CopyToString().Text()), "pw_temp001");
    const std::string written = temp.ReadFile("work/pw_temp001.kss");
    // Every line end becomes a carriage return and line feed. Each custom part is preceded by a
    // blank line and a hint, both inside the markers.
    EXPECT_EQ(written, "// This script has been auto-generated by the Plot Wizard.\r\n"
                       "// All user customizations must occur between the lines labelled BEGIN CUSTOM\r\n"
                       "// and END CUSTOM. The Plot Wizard will not remember any other changes.\r\n"
                       "// Note that there are two places in the file where custom scripting can\r\n"
                       "// be added: a custom header and a custom body.\r\n"
                       "// BEGIN CUSTOM HEADER\r\n"
                       "\r\n"
                       "// Includes and functions of your own go here.\r\n"
                       "int Twice(int n)\r\n{\r\n    return n * 2;\r\n}\r\n"
                       "// END CUSTOM HEADER\r\n"
                       "int StartingConditional()\r\n{\r\n"
                       "\t// BEGIN CUSTOM BODY\r\n"
                       "\t\r\n"
                       "\t// The lines of your own go here.\r\n"
                       "\treturn Twice(1) == 2;\r\n"
                       "\t// END CUSTOM BODY\r\n"
                       "}\r\n");
    CExoString header, body;
    ReadCustomScriptParts(condition, header, body);
    // The hint and the blank line above it are dropped on reading and the line ends are plain
    // again. Otherwise each round of editing would add one more hint to the stored text.
    EXPECT_STREQ(header.Text(), "int Twice(int n)\n{\n    return n * 2;\n}\n");
    EXPECT_STREQ(body.Text(), "	return Twice(1) == 2;\n");

    // Parts without a last line end keep their end markers on lines of their own.
    const CResRef action = WriteCustomScriptStub(CExoString("// mine"), CExoString("	SpeakString(\"x\");"), false);
    EXPECT_EQ(std::string(action.CopyToString().Text()), "pw_temp002");
    EXPECT_NE(temp.ReadFile("work/pw_temp002.kss").find("void main()\r\n{\r\n\t// BEGIN CUSTOM BODY"), std::string::npos);
    ReadCustomScriptParts(action, header, body);
    // The added line end stays in the text that is read back, so it differs from the input by that
    // one character.
    EXPECT_STREQ(header.Text(), "// mine\n");
    EXPECT_STREQ(body.Text(), "	SpeakString(\"x\");\n");

    // A script that does not exist leaves both texts as they were, unlike parsing a script without
    // markers, which empties them. The user's stored parts thus survive a missing temporary file.
    CExoString keptHeader("kept"), keptBody("kept");
    ReadCustomScriptParts(CResRef("pw_missing"), keptHeader, keptBody);
    EXPECT_STREQ(keptHeader.Text(), "kept");
    EXPECT_STREQ(keptBody.Text(), "kept");
}

TEST_F(PlotCustomScriptFiles, SourceWriteRefusesEmptyTextsAndUnsafeNames) {
    EXPECT_FALSE(WriteScriptSource(CResRef("p007q001_show"), ""));
    EXPECT_FALSE(WriteScriptSource(CResRef(), "void main() {}\n"));
    EXPECT_FALSE(WriteScriptSource(CResRef("..\\..\\evil"), "void main() {}\n"));
    EXPECT_FALSE(temp.Exists("evil.kss"));
    // The same name was refused above with an empty text, so that refusal came from the text
    // alone.
    EXPECT_TRUE(WriteScriptSource(CResRef("p007q001_show"), "a\nb\n"));
    EXPECT_EQ(temp.ReadFile("work/p007q001_show.kss"), "a\r\nb\r\n");
}

}  // namespace
