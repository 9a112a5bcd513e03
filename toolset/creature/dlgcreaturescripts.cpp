// The creature dialog's event scripts and conversation: the thirteen script boxes filled when
// first entered, browsed and opened in the script editor, script sets read from and written to
// the program's "scripttemplates" folder, and the conversation browsed and opened in the
// conversation editor with the module's modified mark looked after.
#include <memory>
#include <string>

#include "build/reseditor.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "creature/dlgcreatureedit.h"
#include "dialogs/dialoghost.h"
#include "dialogs/propertyset.h"
#include "editor/editscript.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "objects/instancelinks.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/resrefrules.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// A null Text() is read as an empty string, so the conversion is not handed a null pointer.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
CExoString Narrow(const UString& text) { return CExoString(plat::rtl::ToAnsi(text).c_str()); }

// Letters, digits and underscores, at most 16: what may reach a path or a lookup.
CExoString ResRefForm(const CExoString& text) {
    std::string kept;
    // The limit counts the characters kept, not those read, and other characters are dropped
    // rather than ending the scan: "my script.01" comes out as "myscript01". Input with nothing
    // usable gives an empty name.
    for (const char* at = text.Text() ? text.Text() : ""; *at && kept.size() < CResRef::kMaxLength; ++at) {
        const unsigned char c = static_cast<unsigned char>(*at);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            kept.push_back(static_cast<char>(c));
    }
    return CExoString(kept.c_str());
}

// The boxes in the order their lists are refreshed (the user-defined box last).
constexpr int kRefreshOrder[TCreatureForm::kScriptCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11};

// The script-set keys with their StrRefs, in file order, and the box each fills.
struct ScriptSetKey {
    const char* Key;
    int32_t StrRef;
    // Index into cbScript. It differs from the key's place in the table: OnBlocked stands first
    // and fills box 12.
    int Box;
};
// The Box values cover 0 to 12 without a repeat, so loading and saving a set reach each box once.
// A new script event needs a row here and a place in kRefreshOrder.
constexpr ScriptSetKey kScriptSetKeys[TCreatureForm::kScriptCount] = {
    {"OnBlocked", 5605, 12},   {"OnDamaged", 2307, 4},        {"OnDeath", 2313, 10},
    {"OnConversation", 2310, 7}, {"OnDisturbed", 7505, 5},    {"OnCombatRoundEnd", 2309, 6},
    {"OnHeartbeat", 7232, 0},  {"OnPhysicalAttacked", 2306, 3}, {"OnPerception", 7501, 1},
    {"OnRested", 2312, 9},     {"OnSpawn", 2311, 8},          {"OnSpellCast", 2305, 2},
    {"OnUserDefined", 2314, 11}};

}  // namespace

// --- the controls of the services ------------------------------------------------------------------

void TdlgCreatureEdit::BuildServiceControls() {
    lTemplateInstructions = New<TLabel>(this, tsTemplate, "lTemplateInstructions");
    lTemplateInstructions->SetBounds(8, 8, 440, 30);
    lTemplateInstructions->SetAutoSize(false);
    lTemplateInstructions->SetWordWrap(true);
    lbTemplates = New<TListBox>(this, tsTemplate, "lbTemplates");
    lbTemplates->SetBounds(8, 44, 440, 360);
    bApplySelectedTemplates = New<TButton>(this, tsTemplate, "bApplySelectedTemplates");
    bApplySelectedTemplates->SetBounds(8, 414, 150, 25);
    bApplySelectedTemplates->SetCaption(u"Apply Template");
    bCancelTemplates = New<TButton>(this, tsTemplate, "bCancelTemplates");
    bCancelTemplates->SetBounds(168, 414, 100, 25);
    bCancelTemplates->SetCaption(u"Cancel");
}

// Needs the controls to exist already, those of BuildServiceControls included, because the
// pointers are dereferenced here without a test. The script rows share four handlers, which learn
// from the sender which box is meant.
void TdlgCreatureEdit::BindServiceEvents() {
    for (int i = 0; i < TCreatureForm::kScriptCount; ++i) {
        cbScript[i]->OnEnter = [this](TObject* s) { cbOnScriptEnter(s); };
        cbScript[i]->OnChange = [this](TObject* s) { cbOnScriptChange(s); };
        sbBrowse[i]->OnClick = [this](TObject* s) { sbBrowseClick(s); };
        sbEdit[i]->OnClick = [this](TObject* s) { sbEditClick(s); };
    }
    bLoadScriptSet->OnClick = [this](TObject* s) { bLoadScriptSetClick(s); };
    bSaveScriptSet->OnClick = [this](TObject* s) { bSaveScriptSetClick(s); };
    bBrowseConversation->OnClick = [this](TObject* s) { bBrowseConversationClick(s); };
    sbEditConversation->OnClick = [this](TObject* s) { sbEditConversationClick(s); };
    sbFactionEditor->OnClick = [this](TObject* s) { sbFactionEditorClick(s); };
    bPortrait->OnClick = [this](TObject* s) { bPortraitClick(s); };
    imgPortrait->OnClick = [this](TObject* s) { bPortraitClick(s); };
    bInventory->OnClick = [this](TObject* s) { bInventoryClick(s); };
    bColor->OnClick = [this](TObject* s) { bColorClick(s); };
    bChooseTemplates->OnClick = [this](TObject* s) { bChooseTemplatesClick(s); };
    bApplySelectedTemplates->OnClick = [this](TObject* s) { bApplySelectedTemplatesClick(s); };
    lbTemplates->OnDblClick = [this](TObject* s) { lbTemplatesDblClick(s); };
    bCancelTemplates->OnClick = [this](TObject* s) { bCancelTemplatesClick(s); };
    bCreatureLevelupWizard->OnClick = [this](TObject* s) { bCreatureLevelupWizardClick(s); };
}

// --- scripts ---------------------------------------------------------------------------------------

int TdlgCreatureEdit::ScriptBoxOf(TObject* control) const {
    // A box and its two buttons share one index, so a click on sbBrowse[4] leads to cbScript[4].
    // Another control gives -1, which callers must test before indexing.
    for (int i = 0; i < TCreatureForm::kScriptCount; ++i)
        if (control == cbScript[i] || control == sbBrowse[i] || control == sbEdit[i]) return i;
    return -1;
}

void TdlgCreatureEdit::RefreshScriptLists(const plat::rtl::TStrings& names) {
    for (int box : kRefreshOrder) RefreshComboItemsIfFilled(cbScript[box], names);
}

// Gathers the script names again and passes them to the boxes without opening a browser;
// sbEditConversationClick uses it after the conversation editor has saved.
void TdlgCreatureEdit::RelistScripts() {
    ListResRefsToCallback([this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, kScriptType,
                          CExoString(""));
}

void TdlgCreatureEdit::cbOnScriptEnter(TObject* sender) {
    // A sender that is not a combo box makes the cast null and is ignored.
    if (auto* box = dynamic_cast<TComboBox*>(sender)) FillResRefComboIfEmpty(box, kScriptType, CExoString(""));
}

void TdlgCreatureEdit::cbOnScriptChange(TObject* sender) {
    // Showing is a flag here, not a call. While it is set, a change is left unfiltered.
    if (Showing) return;
    FilterComboResRefText(sender);
}

void TdlgCreatureEdit::BrowseScript(TComboBox* box) {
    // The callback hands the new name list to all thirteen boxes, not just to the one browsed for,
    // since they list the same resource type.
    BrowseForResRef(this, box, kScriptType, CExoString(""),
                    [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); });
}

void TdlgCreatureEdit::EditScriptInBox(TComboBox* box) {
    // The text is reduced before it names a script to open, so a box showing "my script" asks the
    // editor for "myscript".
    EditScriptForCombo(this, ResRefForm(Narrow(box->Text())), box,
                       [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, true, false);
}

// The browser and the editor put their name into the box from code; it is filtered here.
void TdlgCreatureEdit::sbBrowseClick(TObject* sender) {
    const int index = ScriptBoxOf(sender);
    // Without this test a sender outside the three control arrays would index cbScript with -1.
    if (index < 0) return;
    BrowseScript(cbScript[index]);
    FilterComboResRefText(cbScript[index]);
}

void TdlgCreatureEdit::sbEditClick(TObject* sender) {
    const int index = ScriptBoxOf(sender);
    if (index < 0) return;
    EditScriptInBox(cbScript[index]);
    FilterComboResRefText(cbScript[index]);
}

bool TdlgCreatureEdit::LoadScriptSet(const std::string& fileName) {
    // A missing file gives false before any box is touched. Past this point the result is true,
    // even when the file holds none of the keys.
    if (!plat::sys::FileExists(fileName)) return false;
    TPropertySet set(fileName);
    for (const ScriptSetKey& key : kScriptSetKeys) {
        CExoString value;
        // A key the set does not yield leaves its box as it was, so a partial set is laid over the
        // present scripts. A key read with an empty value clears its box.
        if (!set.ReadResRef(value, CExoString(key.Key), key.StrRef)) continue;
        cbScript[key.Box]->SetText(Wide(ResRefForm(value)));
    }
    return true;
}

// Empty boxes are handed over too, so the set speaks for all thirteen events; the flush follows
// the last key.
void TdlgCreatureEdit::SaveScriptSet(const std::string& fileName) {
    TPropertySet set(fileName);
    for (const ScriptSetKey& key : kScriptSetKeys)
        set.WriteResRef(CExoString(key.Key), ResRefForm(Narrow(cbScript[key.Box]->Text())), key.StrRef);
    set.Flush();
}

void TdlgCreatureEdit::bLoadScriptSetClick(TObject*) {
    // The form is the dialog's owner, yet the unique_ptr destroys the dialog when the handler
    // ends, so repeated clicks do not pile up dialogs until the form goes.
    const std::unique_ptr<TOpenDialog> dialog(new TOpenDialog(this));
    if (ChooseScriptSetToLoad(*dialog)) LoadScriptSet(dialog->FileName());
}

void TdlgCreatureEdit::bSaveScriptSetClick(TObject*) {
    const std::unique_ptr<TSaveDialog> dialog(new TSaveDialog(this));
    if (ChooseScriptSetToSave(*dialog)) SaveScriptSet(dialog->FileName());
}

// --- conversation ----------------------------------------------------------------------------------

void TdlgCreatureEdit::BrowseConversation() {
    BrowseForResRef(this, cbConversation, kConversationType, CExoString(""), [this](plat::rtl::TStrings& names) {
        // Replacing a combo box's items can disturb its text, so the text is read first and put
        // back once the new list is in.
        const UString text = cbConversation->Text();
        cbConversation->Items().Assign(names);
        cbConversation->SetText(text);
    });
}

void TdlgCreatureEdit::bBrowseConversationClick(TObject*) {
    BrowseConversation();
    FilterComboResRefText(cbConversation);
}

// Gives null when there is no frame or the frame does not implement DialogHost, so callers must
// test the result.
DialogHost* TdlgCreatureEdit::MainWindowHost() {
    // The main window implements the dialogs' host beside the instance link.
    return dynamic_cast<DialogHost*>(g_pInstanceFrame);
}

void TdlgCreatureEdit::sbEditConversationClick(TObject*) {
    // The count is taken before the editor opens and compared after it closes; a difference is the
    // sign that something was saved in between.
    const int32_t saves = g_pInstanceFrame ? g_pInstanceFrame->EditorSavesReported() : 0;
    // This is a copy, so falling back to WORKTEMP does not alter the form's own folder.
    CExoString folder = Form.FFolder;
    if (folder.IsEmpty() && g_pExoBase && g_pExoBase->Aliases)
        folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    const CExoString name = ResRefForm(Narrow(cbConversation->Text()));
    const std::unique_ptr<TdlgConversationEditor> editor(new TdlgConversationEditor(this));
    bool opened = false;
    if (!name.IsEmpty()) {
        // For a placed creature the editor gets the tag as it stands in the box; for a blueprint
        // it gets the resref and the portrait.
        if (Form.FInstanceMode)
            opened = editor->OpenFile(folder, name, ResRefForm(Narrow(eTag->Text())));
        else
            opened = editor->OpenFileForObject(folder, name, CResRef(Form.FResRefText.Text() ? Form.FResRefText.Text() : ""),
                                               CResRef(Form.Portrait.Text() ? Form.Portrait.Text() : ""));
    }
    // An empty name, or one that could not be opened, leads to a new conversation.
    if (!opened) editor->actNew->Execute();
    editor->ShowModal();
    if (g_pInstanceFrame && g_pInstanceFrame->EditorSavesReported() != saves) {
        // The editor saved: the lists and the contents pane learn of the new files.
        if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        const UString before = cbConversation->Text();
        // The fill below works on an empty list, so the old items must go first. The directory
        // refresh has to come before both, or the listing could miss the new files.
        cbConversation->Items().Clear();
        FillResRefComboIfEmpty(cbConversation, kConversationType, CExoString(""));
        // The file open in the editor comes first, then ChosenConversation, then the text the box
        // held before, which would otherwise be lost with the old list.
        CExoString shown = editor->GetCurrentFileName();
        if (shown.IsEmpty()) shown = editor->ChosenConversation;
        cbConversation->SetText(shown.IsEmpty() ? before : Wide(ResRefForm(shown)));
        RelistScripts();
        if (DialogHost* host = MainWindowHost()) host->RefreshContentsConversations();
    }
    StartIdleAnimation();
}
