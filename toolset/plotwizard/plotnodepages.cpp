// The plot node wizard's content pages: Lock, Items, Conversation, Conversation Condition,
// Other Conversation and Journal, with their controls, enabling rules and handlers.
#include "dialogs/frasituatedlock.h"
#include "exobase/exobase.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exoresman.h"
#include "module/resourcefilename.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/menus.h"
#include "plotwizard/plotnodewizard.h"
#include "plot/plotscripts.h"
#include "script/editor/editscript.h"
#include "services/dlgtokenselector.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "services/numberentry.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// The cast would turn -1 into a huge number, so callers test for a negative reference first.
UString Tlk(int32_t strRef) {
    return plat::rtl::FromUtf8(GetTlkString(static_cast<uint32_t>(strRef)).Text());
}

// Gold is held between 0 and this limit when its edit is left; the experience limit below applies
// in both directions.
constexpr int32_t kGoldMax = 65000;
constexpr int32_t kExperienceLimit = 2000000;

// Deletes one file of the temporary script from the work folder; only a plain resource name
// can name a file there.
void DeleteStubFile(const CExoString& name, uint16_t type) {
    if (!g_pExoBase || !g_pExoBase->Aliases || !IsSafeResourceName(name)) return;
    const CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    CExoString path;
    const CExoString extension = CExoString(".") + ExoExtensionOfType(type);
    // Without a work folder or a path built from it there is nothing to delete, and the call ends
    // quietly.
    if (folder.IsEmpty() || !NewResourceFilePath(folder, name, extension, path)) return;
    plat::sys::DeleteFile(path.Text());
}

// The temporary script's source is in the work folder (the stub's writer names it even when
// the write failed).
bool StubWritten(const CExoString& name) {
    if (!g_pExoBase || !g_pExoBase->Aliases || !IsSafeResourceName(name)) return false;
    const CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    CExoString path;
    const CExoString extension = CExoString(".") + ExoExtensionOfType(2009);
    return !folder.IsEmpty() && NewResourceFilePath(folder, name, extension, path) &&
           plat::sys::FileExists(path.Text());
}

// The resource manager has to look at the folder again after files were written or deleted there;
// EditNodeScript calls this on both occasions.
void RefreshWork() {
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}

}  // namespace

// Creates the six content pages and connects their handlers. The local helpers below set the tag
// and common properties of each kind of control; a control is kept in a field where other methods
// need to reach it.
void TdlgPlotNodeWizard::BuildContentPages() {
    auto label = [this](TWinControl* parent, const char* name, int32_t strRef) {
        TLabel* l = New<TLabel>(this, parent, name);
        // A negative reference leaves the label without a text of its own; such labels on the
        // conversation and journal pages get their captions later from SetConversationTexts and
        // SetCompletionText.
        l->SetTag(strRef < 0 ? -1 : LocTag(strRef));
        l->SetWordWrap(true);
        return l;
    };
    auto title = [&](TWinControl* parent, const char* name, int32_t strRef) {
        TLabel* l = label(parent, name, strRef);
        l->Font().SetStyle(fsBold);
        return l;
    };
    auto box = [this](TWinControl* parent, const char* name, int32_t strRef) {
        TCheckBox* b = New<TCheckBox>(this, parent, name);
        b->SetTag(LocTag(strRef));
        return b;
    };
    auto list = [this](TWinControl* parent, const char* name, int lines) {
        TComboBox* c = New<TComboBox>(this, parent, name);
        c->SetTag(-1);
        c->SetStyle(csDropDownList);
        c->SetDropDownCount(lines);
        return c;
    };
    auto langButton = [this](TWinControl* parent, const char* name) {
        TButton* b = New<TButton>(this, parent, name);
        b->SetTag(LocTag(7304, 7118, 7117));
        b->SetWidth(24);
        return b;
    };
    auto edit = [this](TWinControl* parent, const char* name) {
        TEdit* e = New<TEdit>(this, parent, name);
        e->SetTag(-1);
        return e;
    };
    auto memo = [this](TWinControl* parent, const char* name, int height) {
        TMemo* m = New<TMemo>(this, parent, name);
        m->SetTag(-1);
        m->SetHeight(height);
        return m;
    };
    auto panel = [this](TWinControl* parent, const char* name) {
        TPanel* p = New<TPanel>(this, parent, name);
        p->SetTag(-1);
        p->SetCaption(u"");
        p->SetBevelOuter(bvNone);
        return p;
    };
    auto group = [this](TWinControl* parent, const char* name) {
        TGroupBox* g = New<TGroupBox>(this, parent, name);
        g->SetTag(-1);
        g->SetCaption(u"");
        return g;
    };

    // One menu serves the six conversation edits, so it is made before them and attached once they
    // exist. miInsertTokenClick asks it which edit it was opened on.
    pmConversation = new TPopupMenu(this);
    miInsertToken = new TMenuItem(this);
    miInsertToken->SetTag(LocTag(63666));
    miInsertToken->OnClick = [this](TObject* s) { miInsertTokenClick(s); };
    pmConversation->Items()->Add(miInsertToken);

    // Lock.
    tsLock = NewSheet("tsLock");
    title(tsLock, "lTitleLock", 7682);
    label(tsLock, "lDescLock", 3585);
    TPanel* pLock = panel(tsLock, "pLock");
    fraLock = new TfraSituatedLock(this);
    fraLock->SetParent(pLock);
    // The frame's own key name edit and label are hidden because this page offers the key tags
    // through cbItemKeyTags.
    fraLock->eKeyName->SetVisible(false);
    fraLock->lKeyName->SetVisible(false);
    lItemKeyTags = label(pLock, "lItemKeyTags", 7441);
    cbItemKeyTags = list(pLock, "cbItemKeyTags", 8);
    lPlaceableUnlocker = label(pLock, "lPlaceableUnlocker", 3586);
    cbPlaceableUnlocker = list(pLock, "cbPlaceableUnlocker", 8);
    cbPlaceableUnlocker->OnChange = [this](TObject* s) { cbPlaceableUnlockerChange(s); };
    xbUnlockerConversation = box(pLock, "xbUnlockerConversation", 3587);
    // Starts disabled, as no unlocker is chosen yet; UpdateUnlockerBox turns it on when an object
    // is to be opened and an unlocker is selected.
    xbUnlockerConversation->SetEnabled(false);
    xbUnlockerConversation->OnClick = [this](TObject*) { UpdateNextButton(); };

    // Items.
    tsItems = NewSheet("tsItems");
    title(tsItems, "lTitleItems", 7368);
    label(tsItems, "lDescItems", 3588);
    TGroupBox* gTake = group(tsItems, "gbTake");
    xbTakeItemFromPlayer = box(gTake, "xbTakeItemFromPlayer", 3600);
    xbTakeItemFromPlayer->OnClick = [this](TObject* s) { xbTakeItemFromPlayerClick(s); };
    lDescTake = label(gTake, "lDescTake", 3589);
    cbTakeItemFromPlayer = list(gTake, "cbTakeItemFromPlayer", 16);
    lGoldTake = label(gTake, "lGoldTake", 3847);
    eGoldToTakeFromPlayer = edit(gTake, "eGoldToTakeFromPlayer");
    TGroupBox* gGive = group(tsItems, "gbGive");
    xbGiveItemToPlayer = box(gGive, "xbGiveItemToPlayer", 3590);
    xbGiveItemToPlayer->OnClick = [this](TObject* s) { xbGiveItemToPlayerClick(s); };
    lDescGive = label(gGive, "lDescGive", 3591);
    cbGiveItemToPlayer = list(gGive, "cbGiveItemToPlayer", 16);
    xbItemToGivePickpocketable = box(gGive, "xbItemToGivePickpocketable", 3592);
    lGoldGive = label(gGive, "lGoldGive", 3593);
    eGoldToGiveToPlayer = edit(gGive, "eGoldToGiveToPlayer");
    TGroupBox* gLoot = group(tsItems, "gbLoot");
    lLootTitle = title(gLoot, "lLootTitle", 3594);
    lDescLoot = label(gLoot, "lDescLoot", 3595);
    cbLootItem = list(gLoot, "cbLootItem", 16);
    xbItemToLootPickpocketable = box(gLoot, "xbItemToLootPickpocketable", 3592);
    // The three lists share one handler, which looks at the sender to find the controls that
    // depend on it.
    for (TComboBox* c : {cbTakeItemFromPlayer, cbGiveItemToPlayer, cbLootItem})
        c->OnChange = [this](TObject* s) { cbItemChange(s); };
    for (TEdit* e : {eGoldToTakeFromPlayer, eGoldToGiveToPlayer}) {
        // The zero is set before OnChange is attached, so that filling the edit cannot run the
        // handler while later pages are still unbuilt.
        e->SetText(u"0");
        e->OnChange = [this](TObject* s) { eGoldAmountEdit(s); };
        e->OnEnter = [this](TObject* s) { eGoldAmountEnter(s); };
        e->OnExit = [this](TObject* s) { eGoldAmountExit(s); };
    }

    // Conversation.
    tsConv = NewSheet("tsConv");
    title(tsConv, "lTitleConv", 7382);
    lDescConv = label(tsConv, "lDescConv", -1);
    title(tsConv, "lGreetingTitle", 66502);
    lDescGreeting = label(tsConv, "lDescGreeting", -1);
    mGreeting = memo(tsConv, "mGreeting", 50);
    bGreeting = langButton(tsConv, "bGreeting");
    bConvGreetingScript = New<TButton>(this, tsConv, "bConvGreetingScript");
    bConvGreetingScript->SetTag(LocTag(-1, 3775, 3775));
    bConvGreetingScript->SetCaption(u"#");
    bConvGreetingScript->SetWidth(24);
    bConvGreetingScript->OnClick = [this](TObject* s) { bConvGreetingScriptClick(s); };
    // Accept, action and reject sit on their own panel so that SetConversationTexts can hide them
    // together when a greeting is enough.
    pConvSubNodes = panel(tsConv, "pConvSubNodes");
    title(pConvSubNodes, "lAcceptTitle", 3597);
    lDescAccept = label(pConvSubNodes, "lDescAccept", -1);
    eAccept = edit(pConvSubNodes, "eAccept");
    bAccept = langButton(pConvSubNodes, "bAccept");
    title(pConvSubNodes, "lActionTitle", 68796);
    lDescAction = label(pConvSubNodes, "lDescAction", -1);
    mAction = memo(pConvSubNodes, "mAction", 50);
    bAction = langButton(pConvSubNodes, "bAction");
    bConvActionScript = New<TButton>(this, pConvSubNodes, "bConvActionScript");
    bConvActionScript->SetTag(LocTag(-1, 3775, 3775));
    bConvActionScript->SetCaption(u"#");
    bConvActionScript->SetWidth(24);
    bConvActionScript->OnClick = [this](TObject* s) { bConvActionScriptClick(s); };
    title(pConvSubNodes, "lRejectTitle", 3613);
    lDescReject = label(pConvSubNodes, "lDescReject", -1);
    eReject = edit(pConvSubNodes, "eReject");
    bReject = langButton(pConvSubNodes, "bReject");
    // The list type is spelled out because memos and edits are different pointer types, and the
    // loop could not deduce a common one.
    for (TCustomEdit* e : std::initializer_list<TCustomEdit*>{mGreeting, eAccept, mAction, eReject})
        e->OnChange = [this](TObject* s) { eConversationNodeChange(s); };

    // Conversation condition.
    tsConvCondition = NewSheet("tsConvCondition");
    title(tsConvCondition, "lTitleCondition", 3596);
    label(tsConvCondition, "lDescCondition1", 3602);
    label(tsConvCondition, "lDescCondition2", 3603);
    auto radio = [this](const char* name, int32_t strRef) {
        TRadioButton* r = New<TRadioButton>(this, tsConvCondition, name);
        r->SetTag(LocTag(strRef));
        r->OnClick = [this](TObject* s) { rbPrerequisiteClick(s); };
        // A double click picks the option and moves on to the next page if the choice is complete.
        r->OnDblClick = [this](TObject* s) { rbPrerequisiteDblClick(s); };
        return r;
    };
    rbPrerequisiteNone = radio("rbPrerequisiteNone", 3604);
    label(tsConvCondition, "lDescNone", 3607);
    rbPrerequisiteIsPlotState = radio("rbPrerequisiteIsPlotState", 3608);
    lDescPlotState = label(tsConvCondition, "lDescPlotState", 3609);
    rbPrerequisiteIsConversation = radio("rbPrerequisiteIsConversation", 3610);
    lDescConversation = label(tsConvCondition, "lDescConversation", 3611);
    lCompletionPlotNode = label(tsConvCondition, "lCompletionPlotNode", 3612);
    cbCompletionPlotNode = list(tsConvCondition, "cbCompletionPlotNode", 32);
    cbCompletionPlotNode->OnChange = [this](TObject* s) { cbCompletionPlotNodeChange(s); };

    // Other conversation.
    tsConvOther = NewSheet("tsConvOther");
    title(tsConvOther, "lTitleConvOther", 3615);
    mDescConvOther = memo(tsConvOther, "mDescConvOther", 60);
    mDescConvOther->SetTag(LocTag(3617));
    // A read-only memo in the colour of the dialog face serves as a long description rather than
    // as an input.
    mDescConvOther->SetReadOnly(true);
    mDescConvOther->SetColor(clBtnFace);
    lPlotlessGreeting = title(tsConvOther, "lPlotlessGreeting", 3618);
    label(tsConvOther, "lDescPlotless", 3619);
    mPlotlessGreeting = memo(tsConvOther, "mPlotlessGreeting", 50);
    bPlotlessGreeting = langButton(tsConvOther, "bPlotlessGreeting");
    lUndefinedGreeting = title(tsConvOther, "lUndefinedGreeting", 3621);
    label(tsConvOther, "lDescUndefined", 3622);
    mUndefinedGreeting = memo(tsConvOther, "mUndefinedGreeting", 50);
    bUndefinedGreeting = langButton(tsConvOther, "bUndefinedGreeting");
    for (TMemo* m : {mPlotlessGreeting, mUndefinedGreeting})
        m->OnChange = [this](TObject* s) { mConvOtherChange(s); };
    // This button belongs to the common button panel, not to the page, so changing sheets does not
    // hide it; its visibility must be set separately.
    bConvOtherOK = New<TButton>(this, pButtons, "bConvOtherOK");
    bConvOtherOK->SetTag(LocTag(5197));
    bConvOtherOK->SetVisible(false);
    bConvOtherOK->OnClick = [this](TObject* s) { bConvOtherOKClick(s); };
    for (TCustomEdit* e : std::initializer_list<TCustomEdit*>{mGreeting, eAccept, mAction, eReject,
                                                               mPlotlessGreeting, mUndefinedGreeting})
        e->SetPopupMenu(pmConversation);

    // Journal.
    tsJournal = NewSheet("tsJournal");
    title(tsJournal, "lTitleJournal", 10562);
    label(tsJournal, "lDescJournal", 3624);
    label(tsJournal, "lCompletionCondition", 3625);
    lJournalCompletionCondition = label(tsJournal, "lJournalCompletionCondition", -1);
    xbJournal = box(tsJournal, "xbJournal", 3626);
    mJournalEntry = memo(tsJournal, "mJournalEntry", 60);
    bEditJournalEntry = langButton(tsJournal, "bEditJournalEntry");
    xbEnd = box(tsJournal, "xbEnd", 3627);
    // Both boxes need the same refresh: the entry controls follow xbJournal, and xbEnd is also
    // subject to the forced end.
    for (TCheckBox* b : {xbJournal, xbEnd}) b->OnClick = [this](TObject* s) { xbJournalClick(s); };
    title(tsJournal, "lExperienceTitle", 314);
    label(tsJournal, "lDescExperience", 3628);
    eExperience = edit(tsJournal, "eExperience");
    eExperience->SetText(u"0");
    // Experience shares the typing and entering handlers with the gold edits but has its own exit
    // handler, because its range includes negative values.
    eExperience->OnChange = [this](TObject* s) { eGoldAmountEdit(s); };
    eExperience->OnEnter = [this](TObject* s) { eGoldAmountEnter(s); };
    eExperience->OnExit = [this](TObject* s) { eExperienceExit(s); };
}

// --- Lock page.

void TdlgPlotNodeWizard::SetLockControlsEnabled(bool enabled) {
    fraLock->SetEnabled(enabled);
    for (TControl* c : std::initializer_list<TControl*>{fraLock->xbLocked, fraLock->xbLockable,
                                                       fraLock->xbAutoRemoveKey, fraLock->xbKeyRequired,
                                                       fraLock->eOpenLockDC, fraLock->eCloseLockDC, cbItemKeyTags,
                                                       lItemKeyTags})
        c->SetEnabled(enabled);
    // Runs after the loop, so that the frame can apply its own rules to controls the loop has just
    // enabled without regard to the lock's settings.
    if (enabled) fraLock->UpdateLockControls();
}

// The box makes sense only with both conditions met. Its enabled state matters beyond looks:
// ConvCanGoNext and IsSkipped test UnlockerConversationEnabled besides the tick.
void TdlgPlotNodeWizard::UpdateUnlockerBox() {
    xbUnlockerConversation->SetEnabled(rbPlotTypeOpenObject->Checked() && SelectedUnlocker() != nullptr);
}

void TdlgPlotNodeWizard::cbPlaceableUnlockerChange(TObject*) {
    // The box comes first, because the state of the Next button can depend on whether the box is
    // enabled.
    UpdateUnlockerBox();
    UpdateNextButton();
}

void TdlgPlotNodeWizard::LockPageEnter() {
    // An object to be opened that is not a container is set to locked on entering the page; a
    // container keeps the setting it has.
    if (rbPlotTypeOpenObject->Checked() && !xbContainer->Checked()) fraLock->xbLocked->SetChecked(true);
    UpdateSteps(true);
}

// --- Items page.

void TdlgPlotNodeWizard::UpdateTakeControls() {
    // Taking gold does not depend on the member's kind, so the tick alone decides here, unlike in
    // UpdateGiveControls.
    const bool on = xbTakeItemFromPlayer->Checked();
    for (TControl* c : std::initializer_list<TControl*>{cbTakeItemFromPlayer, lDescTake, lGoldTake,
                                                       eGoldToTakeFromPlayer})
        c->SetEnabled(on);
}

void TdlgPlotNodeWizard::UpdateGiveControls() {
    const bool on = xbGiveItemToPlayer->Checked();
    TPlotCastMember* member = SelectedMember();
    // A null member counts as no creature, which keeps the gold and pickpocket controls off until
    // a creature is selected.
    const bool creature = member && member->GetKind() == kPlotKindCreature;
    cbGiveItemToPlayer->SetEnabled(on);
    lDescGive->SetEnabled(on);
    lGoldGive->SetEnabled(on && creature);
    eGoldToGiveToPlayer->SetEnabled(on && creature);
    // Depends on the selected item as well, which is why cbItemChange calls this method again when
    // the list changes.
    xbItemToGivePickpocketable->SetEnabled(on && creature && SelectedProp(cbGiveItemToPlayer) != nullptr);
}

void TdlgPlotNodeWizard::SetLootControlsEnabled(bool enabled) {
    lLootTitle->SetEnabled(enabled);
    lDescLoot->SetEnabled(enabled);
    cbLootItem->SetEnabled(enabled);
    // Must follow the enabling of cbLootItem, because UpdateLootPickpocket reads that list's
    // enabled state.
    UpdateLootPickpocket();
}

void TdlgPlotNodeWizard::UpdateLootPickpocket() {
    TPlotCastMember* member = SelectedMember();
    const bool creature = member && member->GetKind() == kPlotKindCreature;
    // The tick box needs an enabled loot list, a creature member and a selected item; losing one
    // of them turns it off.
    xbItemToLootPickpocketable->SetEnabled(cbLootItem->Enabled() && creature && SelectedProp(cbLootItem) != nullptr);
}

void TdlgPlotNodeWizard::UpdateItemExchange() {
    // Without a conversation the exchange controls are left exactly as they are.
    if (!hasConv_) return;
    const bool exchange = rbConvTypeExchangeItems->Checked();
    xbGiveItemToPlayer->SetEnabled(exchange);
    xbTakeItemFromPlayer->SetEnabled(exchange);
    // The boxes above decide whether an exchange side may be ticked; these two calls then bring
    // the controls under each box in line with its tick.
    UpdateTakeControls();
    UpdateGiveControls();
}

void TdlgPlotNodeWizard::xbTakeItemFromPlayerClick(TObject*) {
    UpdateTakeControls();
    UpdateNextButton();
}

void TdlgPlotNodeWizard::xbGiveItemToPlayerClick(TObject*) {
    UpdateGiveControls();
    UpdateNextButton();
}

// The take list has no dependent controls, so for it just the Next button is refreshed.
void TdlgPlotNodeWizard::cbItemChange(TObject* sender) {
    if (sender == cbGiveItemToPlayer) UpdateGiveControls();
    if (sender == cbLootItem) UpdateLootPickpocket();
    UpdateNextButton();
}

void TdlgPlotNodeWizard::eGoldAmountEdit(TObject* sender) {
    // The text is filtered before the button is updated, so the page test sees the cleaned amount.
    FilterEditIntegerText(sender);
    UpdateNextButton();
}

void TdlgPlotNodeWizard::eGoldAmountEnter(TObject* sender) { GetMaskEditInteger(sender); }

void TdlgPlotNodeWizard::eGoldAmountExit(TObject* sender) {
    // The range is applied on leaving the edit, not during typing, so a half-typed number is not
    // altered. An amount of 70000 ends as 65000, and the button is then updated for the final
    // value.
    ClampEditInteger(sender, 0, kGoldMax);
    UpdateNextButton();
}

void TdlgPlotNodeWizard::eExperienceExit(TObject* sender) {
    // Experience may be negative, down to -2000000. The Next button needs no refresh, since the
    // journal page can be passed with any amount.
    ClampEditInteger(sender, -kExperienceLimit, kExperienceLimit);
}

// --- Conversation page.

void TdlgPlotNodeWizard::SetDefaultText(TCustomEdit* control, TKRTLocEdit* binding, const CExoString& text) {
    // A text the user has changed is kept; defaults replace only what is still untouched, for
    // example when the conversation type is switched.
    if (control->Modified()) return;
    if (binding) {
        // Works on a copy and replaces just the editing language, so strings in other languages
        // survive when the whole set is handed back to the binding.
        CExoLocString s = binding->LocString;
        s.RemoveString(EditingLanguage);
        s.AddString(EditingLanguage, text, 0);
        binding->SetLocString(s);
    } else {
        control->SetText(plat::rtl::FromUtf8(text.Text()));
    }
    // Clears the mark that setting the text may have left. Otherwise the default would pass for
    // the user's own text and the next default would be refused.
    control->SetModified(false);
}

void TdlgPlotNodeWizard::SetConversationTexts() {
    const TPlotNodeControls c = ReadControls();
    // Set before the early return below, so the panel is right even when no row applies. The
    // condition is the same one with which ConvCanGoNext settles for a greeting alone.
    pConvSubNodes->SetVisible(!(c.Single || (c.OpenObject && c.UnlockerConversation)));
    const plotnode::TConvRow row = plotnode::ConversationRow(c, SelectedUnlocker() != nullptr);
    // Happens, for example, for an exchange with neither side ticked: captions and edits keep what
    // they last showed.
    if (row == plotnode::crNone) return;
    const plotnode::TConvTexts t = plotnode::ConversationTexts(row);
    auto caption = [](TLabel* l, int32_t strRef) {
        if (strRef >= 0) l->SetCaption(Tlk(strRef));
    };
    caption(lDescConv, t.Desc);
    caption(lDescGreeting, t.DescGreeting);
    caption(lDescAccept, t.DescAccept);
    caption(lDescAction, t.DescAction);
    caption(lDescReject, t.DescReject);
    auto text = [this](TCustomEdit* e, TKRTLocEdit* b, int32_t strRef) {
        // For the unlocker and single rows the accept, action and reject references are -1, so
        // those edits keep their contents while they are hidden.
        if (strRef >= 0) SetDefaultText(e, b, GetTlkString(static_cast<uint32_t>(strRef)));
    };
    text(mGreeting, GreetingText.get(), t.Greeting);
    text(eAccept, AcceptText.get(), t.Accept);
    text(mAction, ActionText.get(), t.Action);
    text(eReject, RejectText.get(), t.Reject);
}

void TdlgPlotNodeWizard::eConversationNodeChange(TObject*) { UpdateNextButton(); }

// The header and the body of one script lie four places apart in ScriptTexts: 0 with 4 for the
// greeting, 2 with 6 for the action. The first argument marks the greeting's script as a
// conditional.
void TdlgPlotNodeWizard::bConvGreetingScriptClick(TObject*) { EditNodeScript(true, ScriptTexts[0], ScriptTexts[4]); }

void TdlgPlotNodeWizard::bConvActionScriptClick(TObject*) { EditNodeScript(false, ScriptTexts[2], ScriptTexts[6]); }

// Lets the user edit a script through a temporary file: write the stub, open the editor, read the
// parts back, delete the files. The two texts are passed by reference and are replaced by the read
// at the end. False means that the stub could not be written.
bool TdlgPlotNodeWizard::EditNodeScript(bool conditional, CExoString& header, CExoString& body) {
    const CResRef stub = WriteCustomScriptStub(header, body, conditional);
    const CExoString name = ResRefToString(stub);
    if (stub.IsEmpty() || !StubWritten(name)) {
        // The folder is looked up again just for the message; without the base objects the message
        // gets an empty path.
        const CExoString folder = g_pExoBase && g_pExoBase->Aliases
                                      ? g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"))
                                      : CExoString();
        // Text() is tested because a std::string must not be built from a null pointer.
        ShowAppMessageBox(FormatTlkString(8129, std::string(folder.Text() ? folder.Text() : "")).Text(),
                          GetTlkString(8130).Text(), MB_OK | MB_ICONWARNING, this);
        return false;
    }
    // The new file has to be known to the resource manager before the editor is asked to open it
    // by name.
    RefreshWork();
    // An editor that has been registered is used first; EditScript is the fallback. Both hand back
    // a script name, which tells the outcome.
    const CExoString edited = GetScriptEditor() ? GetScriptEditor()(this, name, conditional)
                                             : EditScript(this, name, false, conditional, false);
    // Any other name than the stub's means there is nothing to take over, so header and body keep
    // their old texts. The read must come before the files are deleted.
    if (edited == name) ReadCustomScriptParts(stub, header, body);
    DeleteStubFile(name, 2009);
    DeleteStubFile(name, 2010);
    // The second refresh makes the resource manager notice that the temporary files are gone.
    RefreshWork();
    return true;
}

void TdlgPlotNodeWizard::miInsertTokenClick(TObject*) {
    // The menu may have been opened on any of six edits, or on none; the cast gives null when
    // there is no edit to insert into.
    auto* target = dynamic_cast<TCustomEdit*>(pmConversation->PopupComponent());
    if (!target) return;
    TdlgTokenSelector selector(this);
    // Leaving the selector other than by OK changes nothing in the edit.
    if (selector.ShowModal() != mrOk) return;
    target->UserInsertText(plat::rtl::FromUtf8(selector.GetToken().Text()));
}

// --- Conversation condition page.

void TdlgPlotNodeWizard::SetPrerequisiteListEnabled(bool enabled) {
    lCompletionPlotNode->SetEnabled(enabled);
    cbCompletionPlotNode->SetEnabled(enabled);
}

void TdlgPlotNodeWizard::rbPrerequisiteClick(TObject*) {
    // The list is of use only when a prerequisite is wanted and there is at least one node to
    // choose; with an empty list it stays off for the other two options as well.
    SetPrerequisiteListEnabled(!rbPrerequisiteNone->Checked() && cbCompletionPlotNode->Items().Count() > 0);
    UpdateNextButton();
}

void TdlgPlotNodeWizard::rbPrerequisiteDblClick(TObject*) {
    // Without this test a double click on a prerequisite option would try to move on while no node
    // is selected.
    if (rbPrerequisiteNone->Checked() || cbCompletionPlotNode->ItemIndex() >= 0) NextPage();
}

void TdlgPlotNodeWizard::cbCompletionPlotNodeChange(TObject*) {
    if (TPlotNode* pre = SelectedPrerequisite()) {
        // A prerequisite that ends the journal forces the end on this node too, and the user can
        // then no longer untick it.
        if (pre->JournalEnd) ForceJournalEnd();
        if (pre->HasConv) {
            for (TControl* c : std::initializer_list<TControl*>{rbPrerequisiteIsConversation, lDescConversation,
                                                               rbPrerequisiteIsPlotState, lDescPlotState})
                c->SetEnabled(true);
            // With a conversation in the prerequisite both kinds of condition are possible, and
            // selecting such a node chooses the conversation one.
            rbPrerequisiteIsConversation->SetChecked(true);
        } else {
            rbPrerequisiteIsConversation->SetEnabled(false);
            lDescConversation->SetEnabled(false);
            // The conversation option has just been disabled, so a choice standing on it moves to
            // the plot state; a choice of no prerequisite is left alone.
            if (rbPrerequisiteIsConversation->Checked()) rbPrerequisiteIsPlotState->SetChecked(true);
        }
    }
    UpdateNextButton();
}

void TdlgPlotNodeWizard::ConditionPageEnter() {
    // The default is offered for a new node whose condition page is not yet done, so a later visit
    // does not override the user's choice.
    if (newNode_ && !IsPageDone(pnConvCondition) &&
        (rbPlotTypeConversation->Checked() || xbVillainTalks->Checked())) {
        // The last node in the list decides the default. For an empty list the index is -1 and
        // node stays null, so nothing is preselected.
        const int last = cbCompletionPlotNode->Items().Count() - 1;
        auto* node = last >= 0 ? static_cast<TPlotNode*>(cbCompletionPlotNode->Items().Objects(last)) : nullptr;
        if (node && node->HasConv) rbPrerequisiteIsConversation->SetChecked(true);
    }
    UpdateSteps(true);
}

// --- Other conversation page.

void TdlgPlotNodeWizard::mConvOtherChange(TObject*) { UpdateNextButton(); }

// --- Journal page.

void TdlgPlotNodeWizard::UpdateJournalControls() {
    const bool on = xbJournal->Checked();
    mJournalEntry->SetEnabled(on);
    bEditJournalEntry->SetEnabled(on);
    mJournalEntry->SetColor(on ? clWindow : clBtnFace);
    // The forced end is considered here as well; ticking the journal box again would otherwise
    // make a forced end editable.
    xbEnd->SetEnabled(on && !forcedEnd_);
}

void TdlgPlotNodeWizard::ForceJournalEnd() {
    // The flag is set before the box is ticked, because the tick may run xbJournalClick, and
    // UpdateJournalControls must already see the end as forced.
    forcedEnd_ = true;
    xbEnd->SetChecked(true);
    xbEnd->SetEnabled(false);
}

void TdlgPlotNodeWizard::xbJournalClick(TObject*) {
    UpdateJournalControls();
    UpdateNextButton();
}

void TdlgPlotNodeWizard::SetCompletionText() {
    const int32_t strRef = plotnode::CompletionText(ReadControls());
    // A result of -1 means no plot type, or an incomplete choice of conversation, so the last
    // caption stays.
    if (strRef >= 0) lJournalCompletionCondition->SetCaption(Tlk(strRef));
}
