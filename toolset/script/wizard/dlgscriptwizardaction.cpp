// The action pages (rewards, take, actions) and the text of an action script.
#include <cstdlib>

#include "build/resourceselection.h"
#include "dlgscriptwizard.h"
#include "dlgscriptwizard_internal.h"
#include "plat/ui/dialogs.h"
#include "services/resrefrules.h"
#include "services/textconversion.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace scriptwizard;

namespace {

// Builds the wizard's action pages and turns their final state into the text of a script with a
// void main() body. BuildActionPages creates the controls and wires their events. The handlers
// then keep buttons, lists and the reputation slider in step with what the user picks, and no
// script text exists until BuildActionScript runs. That method appends to the shared scriptText in
// a fixed order: header, include lines, then one block per ticked option through the Write
// methods. Those blocks read the controls directly, so the enabled and checked states set by the
// handlers are part of the input.
constexpr uint16_t kResTypeItemBlueprint = 2025;

// The digits of a number box as an integer; the boxes keep at most seven digits.
int32_t BoxNumber(TEdit* edit) { return static_cast<int32_t>(std::atol(Narrow(edit->Text()).c_str())); }

}  // namespace

// Creates the controls of the option, reward, take and action pages. The sheets in Pages must
// already exist, since each control is placed on one of them, and the handlers and Write methods
// below use the pointers stored here without a null test.
void TdlgScriptWizard::BuildActionPages() {
    TTabSheet* options = Pages[kActionOptions];
    NewLabel(this, options, "lActionOptionsTitle", 71, 16, 12, 500);
    xbActionOptions_Rewards = NewCheck(this, options, "xbActionOptions_Rewards", 72, 32, 44, 460);
    xbActionOptions_Take = NewCheck(this, options, "xbActionOptions_Take", 89, 32, 72, 460);
    xbActionOptions_Variables = NewCheck(this, options, "xbActionOptions_Variables", 73, 32, 100, 460);
    xbActionOptions_Actions = NewCheck(this, options, "xbActionOptions_Actions", 74, 32, 128, 460);

    TTabSheet* reward = Pages[kActionReward];
    NewLabel(this, reward, "lActionRewardsTitle", 59, 16, 12, 500);
    NewLabel(this, reward, "lActionRewards_Gold", 60, 16, 44, 140);
    // The limit of seven characters caps the amount at 9999999, which fits the int32_t that
    // BoxNumber returns.
    eActionRewards_Gold = NewEdit(this, reward, "eActionRewards_Gold", 7, 160, 42, 90);
    xbActionRewards_GoldParty = NewCheck(this, reward, "xbActionRewards_GoldParty", 63, 262, 43, 200);
    NewLabel(this, reward, "lActionRewards_XP", 61, 16, 76, 140);
    eActionRewards_XP = NewEdit(this, reward, "eActionRewards_XP", 7, 160, 74, 90);
    xbActionRewards_XPParty = NewCheck(this, reward, "xbActionRewards_XPParty", 63, 262, 75, 200);
    NewLabel(this, reward, "lActionRewards_Item", 62, 16, 108, 140);
    eActionRewards_Item = NewEdit(this, reward, "eActionRewards_Item", 16, 160, 106, 150);
    bActionRewards_Items = NewButton(this, reward, "bActionRewards_Items", 64, 316, 104, 30);
    bActionRewards_Add = NewButton(this, reward, "bActionRewards_Add", 44, 352, 104);
    lbActionRewards = NewList(this, reward, "lbActionRewards", true, false, 160, 138, 186, 190);
    bActionRewards_Remove = NewButton(this, reward, "bActionRewards_Remove", 45, 352, 138);
    // Both buttons start disabled because the box and the list start empty.
    // eActionRewards_ItemChange enables Add once the name has a usable length.
    bActionRewards_Add->SetEnabled(false);
    bActionRewards_Remove->SetEnabled(false);
    eActionRewards_Gold->OnChange = [this](TObject* s) { eNumberOnlyChange(s); };
    eActionRewards_XP->OnChange = [this](TObject* s) { eNumberOnlyChange(s); };
    eActionRewards_Item->OnChange = [this](TObject* s) { eActionRewards_ItemChange(s); };
    bActionRewards_Items->OnClick = [this](TObject* s) { bAction_ItemsClick(s); };
    bActionRewards_Add->OnClick = [this](TObject* s) { bActionRewards_AddClick(s); };
    bActionRewards_Remove->OnClick = [this](TObject* s) { bRemoveFromListBoxClick(s); };
    lbActionRewards->OnClick = [this](TObject* s) { lbClick(s); };

    TTabSheet* take = Pages[kActionTake];
    NewLabel(this, take, "lActionTakeTitle", 84, 16, 12, 500);
    NewLabel(this, take, "lActionTake_Gold", 85, 16, 44, 140);
    eActionTake_Gold = NewEdit(this, take, "eActionTake_Gold", 7, 160, 42, 90);
    // Radio buttons exclude each other within one parent. The gold pair and the item pair
    // therefore get a panel each; placed straight on the page, all four would form one group and
    // only one could be chosen.
    auto* goldChoice = New<TPanel>(this, take, "pActionTake_Gold");
    goldChoice->SetTag(1);
    goldChoice->SetBevelOuter(bvNone);
    goldChoice->SetBounds(262, 40, 260, 24);
    rbActionTake_GoldDestroy = NewRadio(this, goldChoice, "rbActionTake_GoldDestroy", 96, 0, 2, 120);
    rbActionTake_GoldKeep = NewRadio(this, goldChoice, "rbActionTake_GoldKeep", 97, 130, 2, 120);
    rbActionTake_GoldDestroy->SetChecked(true);
    NewLabel(this, take, "lActionTake_XP", 86, 16, 76, 140);
    eActionTake_XP = NewEdit(this, take, "eActionTake_XP", 7, 160, 74, 90);
    NewLabel(this, take, "lActionTake_Item", 87, 16, 108, 140);
    // This box takes 32 characters, not the 16 of the reward box: the text is written as the tag
    // argument of GetItemPossessedBy, while a reward is named by its resource name.
    eActionTake_Item = NewEdit(this, take, "eActionTake_Item", 32, 160, 106, 186);
    bActionTake_Add = NewButton(this, take, "bActionTake_Add", 44, 352, 104);
    lbActionTake_Item = NewList(this, take, "lbActionTake_Item", true, false, 160, 138, 186, 160);
    bActionTake_Remove = NewButton(this, take, "bActionTake_Remove", 45, 352, 138);
    auto* itemChoice = New<TPanel>(this, take, "pActionTake_Item");
    itemChoice->SetTag(1);
    itemChoice->SetBevelOuter(bvNone);
    itemChoice->SetBounds(160, 304, 260, 24);
    rbActionTake_ItemDestroy = NewRadio(this, itemChoice, "rbActionTake_ItemDestroy", 96, 0, 2, 120);
    rbActionTake_ItemKeep = NewRadio(this, itemChoice, "rbActionTake_ItemKeep", 97, 130, 2, 120);
    rbActionTake_ItemDestroy->SetChecked(true);
    bActionTake_Add->SetEnabled(false);
    bActionTake_Remove->SetEnabled(false);
    eActionTake_Gold->OnChange = [this](TObject* s) { eNumberOnlyChange(s); };
    eActionTake_XP->OnChange = [this](TObject* s) { eNumberOnlyChange(s); };
    eActionTake_Item->OnChange = [this](TObject* s) { eActionTake_ItemChange(s); };
    bActionTake_Add->OnClick = [this](TObject* s) { bListBox_AddClick(s); };
    bActionTake_Remove->OnClick = [this](TObject* s) { bRemoveFromListBoxClick(s); };
    lbActionTake_Item->OnClick = [this](TObject* s) { lbClick(s); };

    TTabSheet* actions = Pages[kActionActions];
    NewLabel(this, actions, "lActionActionsTitle", 75, 16, 12, 500);
    rbActionActions_NoAction = NewRadio(this, actions, "rbActionActions_NoAction", 76, 32, 44, 200);
    rbActionActions_Attack = NewRadio(this, actions, "rbActionActions_Attack", 77, 32, 72, 200);
    rbActionActions_OpenStore = NewRadio(this, actions, "rbActionActions_OpenStore", 78, 32, 100, 200);
    rbActionActions_NoAction->SetChecked(true);
    lActionActions_StoreTag = NewLabel(this, actions, "lActionActions_StoreTag", 79, 250, 100, 100);
    eActionActions_StoreTag = NewEdit(this, actions, "eActionActions_StoreTag", 32, 350, 98, 160);
    xbActionActions_UseAppraise = NewCheck(this, actions, "xbActionActions_UseAppraise", 105, 250, 128, 260);
    // Ticked from the start although it is disabled below. WriteActions tests Enabled as well as
    // Checked, so the tick changes the store call only once the store choice has enabled the box.
    xbActionActions_UseAppraise->SetChecked(true);
    // Matches the initial choice of no action. From then on actActionActionButtonPressExecute
    // switches these three controls with the store radio button.
    for (TControl* control : std::initializer_list<TControl*>{lActionActions_StoreTag, eActionActions_StoreTag,
                                                              xbActionActions_UseAppraise})
        control->SetEnabled(false);
    lActionActions_ModFaction = NewLabel(this, actions, "lActionActions_ModFaction", 80, 32, 176, 300);
    tbActionActions_ModFaction = New<TTrackBar>(this, actions, "tbActionActions_ModFaction");
    tbActionActions_ModFaction->SetTag(1);
    tbActionActions_ModFaction->SetBounds(32, 200, 400, 32);
    // The slider works in steps of ten points: positions -10 to 10 stand for adjustments of -100
    // to 100, and both the display box and the script multiply the position by 10.
    tbActionActions_ModFaction->SetMin(-10);
    tbActionActions_ModFaction->SetMax(10);
    tbActionActions_ModFaction->SetPageSize(3);
    tbActionActions_ModFaction->SetPosition(0);
    eActionActions_ModFaction = NewEdit(this, actions, "eActionActions_ModFaction", 4, 444, 204, 50);
    eActionActions_ModFaction->SetReadOnly(true);
    // Set by hand because the slider's change handler, which normally fills this box, is attached
    // only at the end of this method.
    eActionActions_ModFaction->SetText(u"0");
    // The scale shows fixed numbers, so it is not localised.
    lActionActions_BottomRange = NewLabel(this, actions, "lActionActions_BottomRange", -1, 32, 234, 60);
    lActionActions_MidRange = NewLabel(this, actions, "lActionActions_MidRange", -1, 222, 234, 40);
    lActionActions_TopRange = NewLabel(this, actions, "lActionActions_TopRange", -1, 406, 234, 40);
    lActionActions_BottomRange->SetCaption(u"-100");
    lActionActions_MidRange->SetCaption(u"0");
    lActionActions_TopRange->SetCaption(u"100");
    for (TRadioButton* radio : {rbActionActions_NoAction, rbActionActions_Attack, rbActionActions_OpenStore})
        radio->OnClick = [this](TObject* s) { actActionActionButtonPressExecute(s); };
    tbActionActions_ModFaction->OnChange = [this](TObject* s) { tbActionActions_ModFactionChange(s); };
}

// Clears the pages on the first call only. The flag drops before the resets, and later calls
// return at once, so entries already made on these pages survive another call.
void TdlgScriptWizard::SetUpActionPages() {
    if (!actionPagesPending) return;
    actionPagesPending = false;
    ResetRewardsPage();
    ResetTakePage();
    ResetActionLocalPage();
    ResetActionsPage();
}

// Empties the typed values and the item list; the two party check boxes keep their state.
void TdlgScriptWizard::ResetRewardsPage() {
    for (TEdit* edit : {eActionRewards_Gold, eActionRewards_XP, eActionRewards_Item}) edit->Clear();
    lbActionRewards->Clear();
}

// Empties the boxes and the list but leaves both destroy-or-keep choices as they are.
void TdlgScriptWizard::ResetTakePage() {
    for (TEdit* edit : {eActionTake_Gold, eActionTake_XP, eActionTake_Item}) edit->Clear();
    lbActionTake_Item->Clear();
}

// Clears the store tag and sets the scale captions again. The chosen radio button and the slider
// position are not touched.
void TdlgScriptWizard::ResetActionsPage() {
    eActionActions_StoreTag->Clear();
    lActionActions_BottomRange->SetCaption(u"-100");
    lActionActions_MidRange->SetCaption(u"0");
    lActionActions_TopRange->SetCaption(u"100");
}

// Passes the typed name through MakeResRefFromName and puts the result back into the box, so the
// user sees the name that will really be used. It also decides whether Add is available.
void TdlgScriptWizard::eActionRewards_ItemChange(TObject*) {
    // The SetText below raises this same event again; the flag makes that nested call return
    // instead of filtering a second time.
    if (updatingText) return;
    const CExoString filtered(
        MakeResRefFromName(CExoString(Narrow(eActionRewards_Item->Text()).c_str()), 0, CExoString()));
    const UString wide = NarrowToWide(filtered.Text());
    // The text is replaced only when filtering changed it, which spares a needless change event.
    if (wide != eActionRewards_Item->Text()) {
        updatingText = true;
        eActionRewards_Item->SetText(wide);
        updatingText = false;
    }
    // Replacing the text can move the caret, so it is put at the end, where typing goes on.
    eActionRewards_Item->SetSelStart(static_cast<int>(wide.size()));
    // A resource name has 1 to 16 characters. An empty result, for instance when filtering leaves
    // nothing, disables Add.
    bActionRewards_Add->SetEnabled(filtered.GetLength() >= 1 && filtered.GetLength() <= 16);
}

// Lets the user pick an item blueprint instead of typing its name. Setting the text raises the
// change event, so a picked name goes through the same filter and enables Add just like a typed
// one. On cancel the box stays as it was.
void TdlgScriptWizard::bAction_ItemsClick(TObject*) {
    auto* chooser = new TdlgResourceSelection(this);
    chooser->ShowObjectType(kResTypeItemBlueprint, true);
    if (chooser->ShowModal() == mrOk) eActionRewards_Item->SetText(NarrowToWide(chooser->GetSelected().Text()));
    // The form is the chooser's owner and would otherwise keep it until the wizard itself is
    // destroyed, one more for each click.
    chooser->Free();
}

// Adds the name in the box to the reward list. A name that does not start with a letter, or cannot
// stand in a script literal, is refused and the list stays unchanged.
void TdlgScriptWizard::bActionRewards_AddClick(TObject*) {
    const std::string text = Narrow(eActionRewards_Item->Text());
    if (!StartsWithLetter(text) || !IsLiteralText(text)) {
        Refuse(kStrRefNotALetter, eActionRewards_Item);
        return;
    }
    // A name already listed is skipped without a message, so each item is created once however
    // often Add is pressed.
    if (IndexOfText(lbActionRewards->Items(), eActionRewards_Item->Text()) < 0)
        lbActionRewards->Items().Add(eActionRewards_Item->Text());
}

// Only emptiness matters here: the text is a tag, so it is not rewritten the way the reward name
// is.
void TdlgScriptWizard::eActionTake_ItemChange(TObject*) {
    bActionTake_Add->SetEnabled(!eActionTake_Item->Text().empty());
}

// Shared by the three radio buttons. It reads their checked states rather than the sender, so it
// gives the same result whichever one raised the event.
void TdlgScriptWizard::actActionActionButtonPressExecute(TObject*) {
    const bool attack = rbActionActions_Attack->Checked();
    const bool store = rbActionActions_OpenStore->Checked();
    // Attack fixes the adjustment at -10 * 10 = -100, the value WriteActions writes for it. Either
    // other choice puts the slider back to 0, so an adjustment has to be set after the radio
    // button is chosen.
    tbActionActions_ModFaction->SetPosition(attack ? -10 : 0);
    // With attack chosen the adjustment is fixed, so the slider and its display are locked.
    for (TControl* control : std::initializer_list<TControl*>{lActionActions_ModFaction, tbActionActions_ModFaction,
                                                              eActionActions_ModFaction})
        control->SetEnabled(!attack);
    for (TControl* control : std::initializer_list<TControl*>{lActionActions_StoreTag, eActionActions_StoreTag,
                                                              xbActionActions_UseAppraise})
        control->SetEnabled(store);
}

// Shows the adjustment in points: position 4 gives "40", position -10 gives "-100". The box is
// display only; the script is built from the slider position.
void TdlgScriptWizard::tbActionActions_ModFactionChange(TObject*) {
    eActionActions_ModFaction->SetText(NarrowToWide(std::to_string(tbActionActions_ModFaction->Position() * 10)));
}

// ---- The action text ------------------------------------------------------------

void TdlgScriptWizard::BuildActionScript() {
    // Starts from empty text, so building again after a change on a page replaces the earlier
    // script rather than adding to it.
    scriptText.clear();
    AppendHeader(GetScriptName());
    const bool rewards = xbActionOptions_Rewards->Checked();
    const bool actions = xbActionOptions_Actions->Checked();
    // Include lines have to stand before main. With a party box ticked, WriteRewards writes
    // RewardPartyGP or RewardPartyXP in place of the single-creature calls, and this include goes
    // with them.
    if (rewards && (xbActionRewards_GoldParty->Checked() || xbActionRewards_XPParty->Checked()))
        scriptText += "#include \"kr_i0_tool\"\n\n";
    // Goes with the DetermineCombatRound call that WriteActions adds for an attack.
    if (actions && rbActionActions_Attack->Checked()) scriptText += "#include \"kr_i0_generic\"\n\n";
    if (xbActionActions_UseAppraise->Enabled() && xbActionActions_UseAppraise->Checked())
        scriptText += "#include \"kr_i0_plot\"\n\n";
    scriptText += "void main()\n{\n";
    // The blocks run in this order in the finished script: rewards, takes, variables, actions. An
    // unticked option contributes nothing, even if its page still holds values.
    if (rewards) WriteRewards();
    if (xbActionOptions_Take->Checked()) WriteTakes();
    if (xbActionOptions_Variables->Checked()) WriteLocalAssignments();
    if (actions) WriteActions();
    scriptText += "}\n";
}

// Writes up to three parts, for gold, experience and items, and skips a part whose box or list is
// empty. A gold box with 50 and no party tick gives GiveGoldToCreature(GetPCSpeaker(), 50); with
// the tick it gives RewardPartyGP(50, GetPCSpeaker()).
void TdlgScriptWizard::WriteRewards() {
    bool written = false;
    // Opens a part with its comment and puts a blank line before it unless it is the first, so the
    // spacing is right whichever parts are present.
    const auto startPart = [this, &written](int32_t comment) {
        if (written) scriptText += "\n";
        written = true;
        AppendComment(comment);
    };
    if (!eActionRewards_Gold->Text().empty()) {
        startPart(10608);
        // Going through a number normalises the digits: "007" is written as 7.
        const std::string gold = std::to_string(BoxNumber(eActionRewards_Gold));
        scriptText += xbActionRewards_GoldParty->Checked() ? "\tRewardPartyGP(" + gold + ", GetPCSpeaker());\n"
                                                           : "\tGiveGoldToCreature(GetPCSpeaker(), " + gold + ");\n";
    }
    if (!eActionRewards_XP->Text().empty()) {
        startPart(10609);
        const std::string xp = std::to_string(BoxNumber(eActionRewards_XP));
        scriptText += xbActionRewards_XPParty->Checked() ? "\tRewardPartyXP(" + xp + ", GetPCSpeaker());\n"
                                                         : "\tGiveXPToCreature(GetPCSpeaker(), " + xp + ");\n";
    }
    if (lbActionRewards->Count() > 0) {
        startPart(10610);
        // One call per list entry, each creating a single item. The name is escaped because it is
        // placed inside a string literal.
        for (int i = 0; i < lbActionRewards->Count(); ++i)
            scriptText += "\tCreateItemOnObject(\"" + EscapeLiteral(Narrow(lbActionRewards->Items()[i])) +
                          "\", GetPCSpeaker(), 1);\n";
    }
    if (written) scriptText += "\n";
}

// Writes what the player loses. Unlike the rewards, each part starts with its own blank line, so
// no separator has to be tracked between parts.
void TdlgScriptWizard::WriteTakes() {
    // An empty box converts to 0, so the test for a positive amount covers both an empty box and a
    // typed zero.
    const int32_t gold = BoxNumber(eActionTake_Gold);
    if (gold > 0) {
        scriptText += "\n";
        AppendComment(66425);
        scriptText += "\tTakeGoldFromCreature(" + std::to_string(gold) + ", GetPCSpeaker(), " +
                      (rbActionTake_GoldKeep->Checked() ? "FALSE" : "TRUE") + ");\n";
    }
    const int32_t xp = BoxNumber(eActionTake_XP);
    if (xp > 0) {
        scriptText += "\n";
        AppendComment(66426);
        // The minus sign is added in the text because the box yields a positive number: 250 is
        // written as -250.
        scriptText += "\tGiveXPToCreature(GetPCSpeaker(), -" + std::to_string(xp) + ");\n";
    }
    if (lbActionTake_Item->Count() > 0) {
        scriptText += "\n";
        AppendComment(66746);
        // Declared once ahead of the loop and assigned again for each item. A declaration per item
        // would repeat the same variable in the scope of main.
        scriptText += "\tobject oItemToTake;\n";
        for (int i = 0; i < lbActionTake_Item->Count(); ++i) {
            scriptText += "\toItemToTake = GetItemPossessedBy(GetPCSpeaker(), \"" +
                          EscapeLiteral(Narrow(lbActionTake_Item->Items()[i])) + "\");\n";
            // The player may not carry the item, so the script tests the lookup result first. The
            // test has no braces and guards just the one statement that follows.
            scriptText += "\tif(GetIsObjectValid(oItemToTake) != 0)\n";
            // Keep hands the item to the object running the script, by way of an action; destroy
            // removes it from the game.
            scriptText += rbActionTake_ItemKeep->Checked() ? "\t\tActionTakeItem(oItemToTake, GetPCSpeaker());\n"
                                                           : "\t\tDestroyObject(oItemToTake);\n";
        }
    }
}

// Writes the store block and then either the attack or the reputation change. The store choice can
// be combined with an adjustment, since the slider stays enabled for it.
void TdlgScriptWizard::WriteActions() {
    const std::string tag = Narrow(eActionActions_StoreTag->Text());
    // Without a tag there is nothing to look up, so the whole store block is left out.
    if (rbActionActions_OpenStore->Checked() && !tag.empty()) {
        scriptText += "\n";
        AppendComment(53089);
        scriptText += "\tobject oStore = GetNearestObjectByTag(\"" + EscapeLiteral(tag) + "\");\n";
        // Another kind of object could carry the same tag, or none could be found; in both cases
        // the script speaks a line instead of opening a store. Exactly one statement may stand
        // between this test and the else, as neither branch has braces.
        scriptText += "\tif(GetObjectType(oStore) == OBJECT_TYPE_STORE)\n";
        scriptText += xbActionActions_UseAppraise->Enabled() && xbActionActions_UseAppraise->Checked()
                          ? "\t\tgplotAppraiseOpenStore(oStore, GetPCSpeaker());\n"
                          : "\t\tOpenStore(oStore, GetPCSpeaker());\n";
        scriptText += "\telse\n";
        scriptText += "\t\tActionSpeakStringByStrRef(53090, TALKVOLUME_TALK);\n";
    }
    // The slider also stands at -10 after attack is chosen, so the adjustment below is an else
    // branch; otherwise the reputation would be lowered twice.
    if (rbActionActions_Attack->Checked()) {
        scriptText += "\n";
        AppendComment(63404);
        scriptText += "\tAdjustReputation(GetPCSpeaker(), OBJECT_SELF, -100);\n";
        scriptText += "\tDetermineCombatRound(GetPCSpeaker());\n";
    } else if (tbActionActions_ModFaction->Position() != 0) {
        scriptText += "\n";
        AppendComment(63405);
        // Position 3 is written as 30. Position 0 never gets here, so an untouched slider adds no
        // call.
        scriptText += "\tAdjustReputation(GetPCSpeaker(), OBJECT_SELF, " +
                      std::to_string(tbActionActions_ModFaction->Position() * 10) + ");\n";
    }
}
