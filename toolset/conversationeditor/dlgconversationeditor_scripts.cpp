// The conversation editor's script fields (condition, action and the two end scripts) with their
// previews, browse, edit and wizard buttons and on-demand name lists; the token insertion into
// the spoken text; and the spelling commands. Export and import are not offered: what an
// exported text file holds and what an import would change are not settled, and a command that
// asks for a file and then does nothing would mislead.
#include <string>

#include "build/reseditor.h"
#include "services/reshelperini.h"
#include "conversationeditor/convtree_internal.h"
#include "conversation/dialogue.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversationeditor/fraconversationtree.h"
#include "editor/editscript.h"
#include "exobase/exoresman.h"
#include "services/dlgspelling.h"
#include "services/dlgtokenselector.h"
#include "services/messageboxes.h"
#include "services/spelling/spelling.h"
#include "services/tlkstrings.h"
#include "wizard/dlgscriptwizard.h"

using namespace plat::ui;
using namespace conversationtree;
using plat::rtl::TObject;

namespace {

constexpr uint16_t kResTypeScriptSource = 2009;
constexpr uint32_t kStrRefSpellingDone = 63221, kStrRefSpellingCaption = 66516;

// The bytes of a script source as memo text, one character per byte; NUL bytes stay characters.
UString SourceText(const uint8_t* bytes, uint32_t size) {
    UString text;
    uint32_t begin = 0;
    // The loop runs one step past the last byte so that the final run is flushed like the others.
    // With the bytes a, b, NUL, c and size 4, i = 2 appends "ab" and a NUL character and moves
    // begin to 3, and i = 4 appends "c" with no NUL after it. Size 0 gives an empty text.
    for (uint32_t i = 0; i <= size; ++i) {
        if (i < size && bytes[i] != 0) continue;
        if (i > begin)
            text += Wide(CExoString(reinterpret_cast<const char*>(bytes + begin), static_cast<int>(i - begin)));
        if (i < size) text += u'\0';
        begin = i + 1;
    }
    return text;
}

}  // namespace

// Reduces the typed text to ASCII letters, digits and underscores and stops at 16 kept characters.
// Dropped characters do not count towards the limit: "my script-1.nss" becomes "myscript1nss". The
// result can be empty, which ScriptPreview treats as no script.
CExoString TdlgConversationEditor::ScriptNameOf(const TComboBox* combo) {
    const CExoString typed = Ansi(combo->Text());
    const std::string text = typed.Text() ? typed.Text() : "";
    std::string name;
    for (const char c : text) {
        if (name.size() >= 16) break;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') name += c;
    }
    return CExoString(name.c_str());
}

// The memo is cleared first, so an empty name, a missing resource manager, an unknown script or a
// failed read leaves it blank instead of still showing the previous script.
void TdlgConversationEditor::ScriptPreview(TMemo* memo, const CExoString& name) {
    memo->SetText(u"");
    if (name.IsEmpty() || g_pExoResMan == nullptr || !g_pExoResMan->Exists(CResRef(name), kResTypeScriptSource))
        return;
    CResHelperKSS source;
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (!source.GetResource(name, &bytes, &size)) return;
    if (bytes != nullptr) memo->SetText(SourceText(bytes, size));
    // Released only after SourceText has copied the bytes into the memo text, because the pointer
    // came from this helper.
    source.Release();
}

// One listing serves all four script combos. ControlsLive goes back to its earlier value, not to
// true, so a call made while the controls are already held quiet does not wake them.
void TdlgConversationEditor::RefreshScriptLists() {
    const bool live = ControlsLive;
    ControlsLive = false;
    ListResRefsToCallback(
        [this](plat::rtl::TStrings& names) {
            for (TComboBox* combo : {cbCondition, cbActionScript, cbEndConvScript, cbEndConvAbortScript})
                RefreshComboItemsIfFilled(combo, names);
        },
        kResTypeScriptSource, CExoString());
    ControlsLive = live;
}

void TdlgConversationEditor::cbOnScriptEnter(TObject* sender) {
    if (auto* combo = dynamic_cast<TComboBox*>(sender)) FillResRefComboIfEmpty(combo, kResTypeScriptSource, CExoString());
}

void TdlgConversationEditor::cbEndConvScriptClick(TObject* sender) {
    auto* combo = dynamic_cast<TComboBox*>(sender);
    // A sender that is not a combo box gives a null cast, which this comparison turns away as
    // well.
    if (combo != cbEndConvScript && combo != cbEndConvAbortScript) return;
    const bool live = ControlsLive;
    ControlsLive = false;
    FillResRefComboIfEmpty(combo, kResTypeScriptSource, CExoString());
    ControlsLive = live;
    ScriptPreview(mFileScriptPreview, ScriptNameOf(combo));
}

// The text is set with ControlsLive down, so callers do not count on the combo's own change
// handling. They store the name afterwards, through an update action or directly on the node.
void TdlgConversationEditor::SetComboQuietly(TComboBox* combo, const CExoString& name) {
    const bool live = ControlsLive;
    ControlsLive = false;
    combo->SetText(Wide(name));
    ControlsLive = live;
}

// The sending button picks the combo, and the hook receives its cleaned name and whether it is a
// condition. A returned name is stored only when it differs from the typed text, but the preview
// is reloaded either way, since the source may have changed under the same name.
void TdlgConversationEditor::actLaunchScriptEditorExecute(TObject* sender) {
    TComboBox* combo = sender == bConditionEdit ? cbCondition : sender == bEditScript ? cbActionScript : nullptr;
    if (combo == nullptr || !EditScriptFunction) return;
    const bool condition = combo == cbCondition;
    const CExoString edited = EditScriptFunction(ScriptNameOf(combo), condition);
    if (!edited.IsEmpty() && !(Ansi(combo->Text()) == edited)) {
        SetComboQuietly(combo, edited);
        if (condition) {
            actUpdateCondtionScript->Execute();
        } else if (currentNode_ != nullptr && currentFrame_ != nullptr) {
            // Cut to 16 characters, the limit ScriptNameOf also applies. Unlike a condition, which
            // goes through its update action, the action script is written to the node here, and
            // so needs a current node and frame.
            currentNode_->Dialogue->Script = CResRef(edited.Left(16));
            if (tbFilterAction->Down()) currentFrame_->RefreshNode(currentNode_);
        }
        actSetModified->Execute();
    }
    if (!edited.IsEmpty()) ScriptPreview(condition ? mConditionScript : mActionScriptPreview, ScriptNameOf(combo));
    RefreshScriptLists();
}

void TdlgConversationEditor::bScriptEditorClick(TObject* sender) {
    TComboBox* combo = sender == bEditEndConvScript        ? cbEndConvScript
                       : sender == bEditEndConvAbortScript ? cbEndConvAbortScript
                                                           : nullptr;
    if (combo == nullptr || !EditScriptFunction) return;
    // End scripts are passed as non-conditions. Any name that comes back runs the update, without
    // a comparison with the typed text; an empty one leaves the combo and the file alone.
    const CExoString edited = EditScriptFunction(ScriptNameOf(combo), false);
    if (!edited.IsEmpty()) {
        SetComboQuietly(combo, edited);
        actUpdateScriptExecute(combo);
    }
    RefreshScriptLists();
}

void TdlgConversationEditor::bBrowseScriptClick(TObject* sender) {
    TComboBox* combo = sender == bConditionBrowse            ? cbCondition
                       : sender == bBrowseActionScript       ? cbActionScript
                       : sender == bBrowseEndConvScript      ? cbEndConvScript
                       : sender == bBrowseEndConvAbortScript ? cbEndConvAbortScript
                                                             : nullptr;
    if (combo == nullptr) return;
    CExoString chosen;
    // The browser calls this with a list of names at a moment this method does not control, so the
    // callback saves and restores ControlsLive itself.
    const TResRefListCallback refresh = [this](plat::rtl::TStrings& names) {
        const bool live = ControlsLive;
        ControlsLive = false;
        for (TComboBox* each : {cbCondition, cbActionScript, cbEndConvScript, cbEndConvAbortScript})
            RefreshComboItemsIfFilled(each, names);
        ControlsLive = live;
    };
    if (BrowseForResRefInto(this, ScriptNameOf(combo), chosen, kResTypeScriptSource, CExoString(), refresh) != mrOk ||
        chosen.IsEmpty())
        return;
    SetComboQuietly(combo, chosen);
    if (combo == cbCondition)
        actUpdateCondtionScript->Execute();
    else
        actUpdateScriptExecute(combo);
    if (currentFrame_ == nullptr || currentNode_ == nullptr) return;
    // A changed condition redraws the tree line every time, an action script only while
    // tbFilterAction is down. The two end scripts leave the tree as it is.
    if (combo == cbCondition || (combo == cbActionScript && tbFilterAction->Down())) currentFrame_->RefreshNode(currentNode_);
}

void TdlgConversationEditor::bWizardClick(TObject* sender) {
    const bool condition = sender == bConditionWizard;
    if (!condition && sender != bActionWizard) return;
    if (!RunScriptWizard) return;
    CExoString name;
    bool startEditor = false;
    if (!RunScriptWizard(condition ? 0 : 1, name, startEditor)) return;
    // Comes before the lists are read again, so that a script the wizard has just written can
    // appear in them.
    if (g_pExoResMan != nullptr) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    RefreshScriptLists();
    TComboBox* combo = condition ? cbCondition : cbActionScript;
    SetComboQuietly(combo, name.Left(16));
    // The editor takes its script name from the combo, so the combo is filled first. The update
    // actions below run last and store whatever the combo then holds. They are needed even after
    // the editor, which stores nothing when it returns the name already typed.
    if (startEditor) actLaunchScriptEditorExecute(condition ? bConditionEdit : bEditScript);
    if (condition)
        actUpdateCondtionScript->Execute();
    else
        actUpdateActionScript->Execute();
}

// Succeeds only when the wizard was confirmed and gave a name. On cancel, name and startEditor
// stay as the caller set them. Both are read before the wizard is freed.
bool TdlgConversationEditor::RunScriptWizardDialog(int32_t kind, CExoString& name, bool& startEditor) {
    auto* wizard = new TdlgScriptWizard(this);
    wizard->SetDirectory(ModuleFolder.Text() ? ModuleFolder.Text() : "");
    wizard->SetScriptKind(kind);
    const bool ok = wizard->ShowModal() == mrOk;
    if (ok) {
        name = CExoString(wizard->GetScriptName().c_str());
        startEditor = wizard->GetStartEditor();
    }
    wizard->Free();
    return ok && !name.IsEmpty();
}

void TdlgConversationEditor::actGetTokenExecute(TObject*) {
    auto* selector = new TdlgTokenSelector(this);
    const bool ok = selector->ShowModal() == mrOk;
    const CExoString token = ok ? selector->GetToken() : CExoString();
    selector->Free();
    // The token has been copied out before the selector was freed. It is dropped when nothing is
    // selected or when the text cannot be edited.
    if (token.IsEmpty() || currentNode_ == nullptr || !mText->Enabled() || mText->ReadOnly()) return;
    // Typed text: it replaces the selection and runs the text's change handling.
    mText->UserInsertText(Wide(token));
    actSetModified->Execute();
}

// With spelling on, the SpellCheckNode hook takes the node if it is set; otherwise the correction
// dialog runs, but only for an interactive call that may store. With spelling off, which
// SpellingOnLine allows when grammar alone is on, an interactive storing call writes the shown
// text to the node and any other call only resets the colour.
void TdlgConversationEditor::CheckNodeSpelling(TTreeLink* node, bool store, bool interactive) {
    if (node == nullptr) return;
    if (Settings().CheckSpellingConv) {
        if (SpellCheckNode) SpellCheckNode(node);
        else if (interactive && store) OfferMisspeltWords(node);
        mText->Font().SetColor(clWindowText);
        return;
    }
    if (interactive && store) {
        // A text shown through a fallback becomes the node's own text.
        node->Dialogue->Text.AddString(EditingLanguage, GetDialogueText(node->Dialogue.get()), 0);
        return;
    }
    mText->Font().SetColor(clWindowText);
}

void TdlgConversationEditor::OfferMisspeltWords(TTreeLink* node) {
    spelling::TKRTSpelling* speller = EditorSpeller();
    // Only the shown, editable text is changed: a link shows its target's text read-only.
    if (speller == nullptr || node != currentNode_ || !mText->Enabled() || mText->ReadOnly()) return;
    const TSpellingCheck check = CheckSpellingInteractively(this, speller, mText->Text());
    // The selection is tested again because it may have moved while the dialog was open, and the
    // corrected text would then land in another node.
    if (!check.changed || node != currentNode_) return;
    // As typed: the text's change handling stores it, counts the words and marks the file.
    mText->UserReplaceText(check.text);
    actSetModified->Execute();
}

// The list starts empty and is handed over even when checking is off or no node is selected, which
// removes the marks of the previous text.
void TdlgConversationEditor::MarkMisspeltWords() {
    std::vector<TTextMark> marks;
    const TKRTOptions& settings = Settings();
    spelling::TKRTSpelling* speller = EditorSpeller();
    if (speller != nullptr && settings.AutoSpellCheckConv && settings.CheckSpellingConv && currentNode_ != nullptr &&
        mText->Enabled()) {
        for (const spelling::TextWord& word : speller->Misspelt(std::u16string_view(mText->Text())))
            marks.push_back({static_cast<int>(word.start), static_cast<int>(word.length), settings.TextColorSpellingError});
    }
    mText->SetTextMarks(std::move(marks));
}

// SelectionChanged calls this for the node being left and again for the one being entered, so it
// works on currentNode_ as it stands at the call. The text is reloaded before the marks are set,
// because their positions refer to the text on show.
void TdlgConversationEditor::SpellingOnLine(bool interactive) {
    const TKRTOptions& settings = Settings();
    if (!settings.EnableSpellCheck || !settings.AutoSpellCheckConv ||
        (!settings.CheckSpellingConv && !settings.CheckGrammarConv) || currentNode_ == nullptr) {
        mText->Font().SetColor(clWindowText);
        return;
    }
    CheckNodeSpelling(currentNode_, true, interactive);
    ShowNodeText();
    MarkMisspeltWords();
}

// Reloads the memo from the node with ControlsLive down, so that showing a text is not taken for
// typing.
void TdlgConversationEditor::ShowNodeText() {
    if (currentNode_ == nullptr) return;
    const bool live = ControlsLive;
    ControlsLive = false;
    mText->SetText(Wide(GetDialogueText(currentNode_->Dialogue.get())));
    ControlsLive = live;
}

// The command asked for by hand does not depend on the automatic option, and it checks
// interactively and with storing. Without a selected node it clears the display and ends without
// the closing message.
void TdlgConversationEditor::actCheckSpellingExecute(TObject*) {
    if (!Settings().EnableSpellCheck) return;
    if (currentNode_ == nullptr) {
        ShowNode(nullptr);
        return;
    }
    CheckNodeSpelling(currentNode_, true, true);
    ShowNodeText();
    MarkMisspeltWords();
    const CExoString text = GetTlkString(kStrRefSpellingDone);
    const CExoString caption = GetTlkString(kStrRefSpellingCaption);
    ShowMessageBox(this, text.Text(), caption.Text(), MB_OK, this);
}
