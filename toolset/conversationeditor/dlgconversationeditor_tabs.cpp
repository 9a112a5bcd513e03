// The conversation editor's tabs and files: open, new, select, close, save and save as with
// their questions, the close query, the frames' notifications and the limited Options.
#include <string>
#include <vector>

#include "build/resopen.h"
#include "conversationeditor/conversationhost.h"
#include "conversationeditor/convmessages.h"
#include "conversationeditor/convoptions.h"
#include "conversationeditor/convtree_internal.h"
#include "conversation/dialogue.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversation/dlgfile.h"
#include "conversationeditor/fraconversationtree.h"
#include "exobase/exoresman.h"
#include "plat/rtl/strings.h"
#include "plat/ui/messages.h"
#include "options/dlgoptions.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "moduleservices/resourceoverride.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using namespace conversationtree;
using plat::rtl::TObject;

namespace {

constexpr uint32_t kStrRefCaption = 7838, kStrRefNewName = 7219, kStrRefCloseQuestion = 10391,
                   kStrRefSaveQuestion = 10398, kStrRefOverwrite = 10388, kStrRefNameClash = 57963,
                   kStrRefNameClashCaption = 66517, kStrRefResRefForm = 67085, kStrRefQuestion = 63391,
                   kStrRefError = 63838;
// Leaves room for the three counter digits in a name of 16 characters: 13 + 3 = 16.
constexpr int kNewNameBaseLength = 13;

// Without a resource manager no conversation counts as existing, and SaveTab then asks for a name
// instead of writing at once.
bool ConversationExists(const CExoString& name) {
    return g_pExoResMan != nullptr && !name.IsEmpty() && g_pExoResMan->Exists(CResRef(name), kResTypeDlg);
}

// The name without a trailing extension.
CExoString WithoutExtension(const CExoString& name) {
    std::string text = name.Text() ? name.Text() : "";
    const size_t dot = text.find_last_of('.');
    // A dot counts as the start of an extension only after the last separator. "talk.dlg" becomes
    // "talk", while "a.b/talk" stays whole because its dot belongs to the folder.
    const size_t slash = text.find_last_of("\\/:");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) text.resize(dot);
    return CExoString(text.c_str());
}

// Names from callers and the browser become tabs and files only when they are resource names.
bool IsUsableName(const CExoString& name) { return !name.IsEmpty() && IsNormalisedResRef(name); }

}  // namespace

// Page 0 is the scrap page, so file tabs begin at page 1. File index 0 is page 1 here and in
// FileTab, and code that tests for PageIndex 1 means the first file.
int32_t TdlgConversationEditor::FileTabCount() const { return pcMainText->PageCount() - 1; }

TConversationTabSheet* TdlgConversationEditor::FileTab(int32_t index) const {
    if (index < 0 || index >= FileTabCount()) return nullptr;
    return dynamic_cast<TConversationTabSheet*>(pcMainText->Pages(index + 1));
}

// Names are compared without regard to case, so "Talk" finds the tab of "talk". An empty name
// finds nothing.
TConversationTabSheet* TdlgConversationEditor::FindTab(const CExoString& name) const {
    if (name.IsEmpty()) return nullptr;
    for (int32_t i = 0; i < FileTabCount(); ++i)
        if (TConversationTabSheet* tab = FileTab(i); tab != nullptr && tab->FileName.CompareNoCase(name)) return tab;
    return nullptr;
}

// The frame is looked for among the tab's direct children. It also works for a page that is not a
// file tab, unlike TabOf, which gives null when the parent is some other kind of page.
TfraConversationTree* TdlgConversationEditor::FrameOf(TTabSheet* tab) {
    if (tab == nullptr) return nullptr;
    for (int i = 0; i < tab->ControlCount(); ++i)
        if (auto* frame = dynamic_cast<TfraConversationTree*>(tab->Controls(i))) return frame;
    return nullptr;
}

TConversationTabSheet* TdlgConversationEditor::TabOf(const TfraConversationTree* frame) const {
    if (frame == nullptr) return nullptr;
    return dynamic_cast<TConversationTabSheet*>(frame->Parent());
}

// Gives an empty name for null and for any page that is not a file tab, so callers can pass the
// active page without testing it.
CExoString TdlgConversationEditor::TabFileName(const TTabSheet* tab) {
    const auto* file = dynamic_cast<const TConversationTabSheet*>(tab);
    return file != nullptr ? file->FileName : CExoString();
}

void TdlgConversationEditor::SetWindowCaption(const CExoString& name) {
    const std::string caption = std::string(GetTlkString(kStrRefCaption).Text()) + " - " + (name.Text() ? name.Text() : "");
    SetCaption(Wide(CExoString(caption.c_str())));
}

void TdlgConversationEditor::RefreshTabCaption(TTabSheet* tab) {
    auto* file = dynamic_cast<TConversationTabSheet*>(tab);
    TfraConversationTree* frame = FrameOf(tab);
    if (file == nullptr || frame == nullptr) return;
    std::string caption = file->FileName.Text() ? file->FileName.Text() : "";
    if (frame->IsModified()) caption += " *";
    file->SetCaption(Wide(CExoString(caption.c_str())));
}

// The withFile flag sets the editing language and is used when a frame is created. After the
// options dialog it is false, so that frames already open keep their language.
void TdlgConversationEditor::ApplyFrameSettings(TfraConversationTree* frame, bool withFile) {
    const TKRTOptions& settings = Settings();
    if (withFile) frame->Language = EditingLanguage;
    // The option is multiplied by 60000, so 5 gives 300000. A negative value becomes 0 first,
    // because the cast to unsigned would turn it into a huge interval.
    frame->tMain->SetInterval(static_cast<uint32_t>(std::max(settings.AutoBackupInterval, 0)) * 60000u);
    frame->tMain->SetEnabled(settings.AutoBackup);
    frame->actSpellCheck->SetVisible(settings.EnableSpellCheck);
}

bool TdlgConversationEditor::OpenFileForObject(const CExoString& moduleFolder, const CExoString& fileName,
                                               const CResRef&, const CResRef&) {
    return OpenFile(moduleFolder, fileName, CExoString());
}

bool TdlgConversationEditor::OpenFile(const CExoString& moduleFolder, const CExoString& fileName, const CExoString&) {
    ModuleFolder = moduleFolder;
    ChosenConversation = WithoutExtension(fileName);
    fileWords_ = 0;
    moduleWords_ = ModuleWordCount();
    SetWindowCaption(ChosenConversation);
    FillQuestList();
    // Only the first file opened into an empty window is remembered. While FirstNameFlag stays
    // set, WriteTab keeps the remembered name in step when that first tab is saved under another
    // one.
    if (FileTabCount() == 0 && !ChosenConversation.IsEmpty()) {
        FirstOpenedName = ChosenConversation;
        FirstNameFlag = true;
    }
    return OpenTab(ChosenConversation);
}

// Tries the stem with 000 to 999 and takes the first name that is neither open in a tab nor
// present as a resource. With the stem "untitled", an open untitled000 leads to untitled001. When
// all thousand are taken the result is empty, and actNewExecute then opens nothing.
CExoString TdlgConversationEditor::NewFileName() const {
    CExoString base = MakeResRefFromName(GetTlkString(kStrRefNewName), 0, CExoString()).CopyToString();
    if (base.IsEmpty()) base = "untitled";
    std::string stem = base.Text();
    if (stem.size() > static_cast<size_t>(kNewNameBaseLength)) stem.resize(kNewNameBaseLength);
    for (int counter = 0; counter <= 999; ++counter) {
        char text[CResRef::kMaxLength + 1];
        std::snprintf(text, sizeof text, "%s%03d", stem.c_str(), counter);
        const CExoString candidate(text);
        if (FindTab(candidate) == nullptr && !ConversationExists(candidate)) return candidate;
    }
    return CExoString();
}

void TdlgConversationEditor::actNewExecute(TObject*) {
    const CExoString name = NewFileName();
    if (name.IsEmpty()) return;
    OpenTab(name);
    // Two pages mean the scrap page and the tab just made, so the new file is the only one open.
    if (FirstOpenedName.IsEmpty() && FirstNameFlag && pcMainText->PageCount() == 2) FirstOpenedName = name;
}

// Creates and loads a tab only when the name is usable and not yet open. A name already open is
// just selected, and both cases share the code at the end. The result says whether a tab for the
// name exists afterwards.
bool TdlgConversationEditor::OpenTab(const CExoString& name) {
    if (!name.IsEmpty() && IsUsableName(name) && FindTab(name) == nullptr) {
        bool isFree = true;
        CheckStandardResourceOverride(CResRef(name), kResTypeDlg, isFree, false, false);
        auto* tab = new TConversationTabSheet(this);
        tab->SetPageControl(pcMainText);
        tab->FileName = name;
        auto* frame = new TfraConversationTree(tab);
        frame->SetParent(tab);
        frame->SetAlign(alClient);
        frame->SetOptions(options_.get());
        frame->ResolveExternalLinks = true;
        // The callbacks are attached before LoadFile, so nodes destroyed and words counted during
        // loading already reach the window.
        frame->OnNodeDestroyed = [this](TTreeNode* node) { NodeDestroyed(node); };
        frame->OnWordsChanged = [this, frame](int32_t delta) { WordsChanged(frame, delta); };
        ApplyFrameSettings(frame, true);
        // Hits that a module search found while this file was closed go along, so that loading can
        // tie them to the new nodes.
        std::vector<TSearchResult*> hits = ResultsForFile(name);
        frame->LoadFile(name, &hits);
        frame->FileName = name;
        RefreshTabCaption(tab);
        FillSpeakerTags(frame);
    }
    TConversationTabSheet* tab = IsUsableName(name) ? FindTab(name) : nullptr;
    if (tab != nullptr) {
        SelectTab(tab);
        // The first message sets the current frame to null. The second then counts as a change of
        // frame even though SelectTab has just set this one, and the speaker list is filled again.
        // Its zero LParam means that the file opens with no current node.
        SendMessage(this, WM_CONV_SELECT, 0, 0);
        SendMessage(this, WM_CONV_SELECT, reinterpret_cast<uintptr_t>(FrameOf(tab)), 0);
    }
    UpdateActions();
    return tab != nullptr;
}

// The selection handling runs even when the tab is already the active page, so that the current
// frame and node match the tab afterwards.
void TdlgConversationEditor::SelectTab(TTabSheet* tab) {
    if (tab == nullptr) return;
    if (pcMainText->ActivePage() != tab) pcMainText->SetActivePage(tab);
    TfraConversationTree* frame = FrameOf(tab);
    SelectionChanged(frame, frame != nullptr ? frame->SelectedData() : nullptr);
}

// The one place where the window moves to another frame or node. The order matters: the frame and
// its speakers first, then the spelling check of the node being left, then the new node, its
// display and its own check, and last the counts, actions and captions that depend on them.
void TdlgConversationEditor::SelectionChanged(TfraConversationTree* frame, TTreeLink* data) {
    const bool frameChanged = frame != currentFrame_;
    if (frameChanged) {
        currentFrame_ = frame;
        cbSpeakers->Items().Clear();
        if (frame != nullptr) {
            // The index is stored plus one, so the first speaker is 1 and differs from the null of
            // an item without data.
            for (size_t i = 0; i < frame->SpeakerList.size(); ++i)
                cbSpeakers->Items().AddObject(Wide(frame->SpeakerList[i].Tag), reinterpret_cast<void*>(i + 1));
            if (cbSpeakers->Items().Count() > 0) cbSpeakers->SetItemIndex(0);
            SetWindowCaption(TabFileName(TabOf(frame)));
        }
        ApplyDisplayFilter();
    }
    // Has to run before currentNode_ changes, because the check works on that field. Selecting the
    // same node again does not count as leaving it.
    if (currentNode_ != nullptr && currentNode_ != data) SpellingOnLine(Settings().InteractiveCheckOnExitConv);
    currentNode_ = data;
    ShowNode(data);
    SpellingOnLine(Settings().InteractiveCheckOnEnterConv);
    fileWords_ = FileWordCount(TabFileName(TabOf(frame)), false);
    RefreshStatusPanels();
    UpdateActions();
    RefreshNodeCounts(currentNode_);
    if (TConversationTabSheet* tab = TabOf(frame)) RefreshTabCaption(tab);
}

void TdlgConversationEditor::UpdateActions() {
    const bool scrap = pcMainText->ActivePage() == tsScrap;
    actClose->SetEnabled(!scrap);
    actSave->SetEnabled(!scrap);
    actSaveAs->SetEnabled(!scrap);
    if (scrap) {
        fraConversationTree1->actSave->SetEnabled(false);
        fraConversationTree1->actClose->SetEnabled(false);
    }
    TfraConversationTree* frame = FrameOf(pcMainText->ActivePage());
    // The frame brings its own actions up to date first, since the window's edit commands copy
    // their enabled state. Cut follows the frame's delete action.
    if (frame != nullptr) frame->UpdateActions();
    actConversationAdd->SetEnabled(frame != nullptr && frame->actAdd->Enabled());
    actConversationCut->SetEnabled(frame != nullptr && frame->actDelete->Enabled());
    actConversationCopy->SetEnabled(frame != nullptr && frame->actCopy->Enabled());
    actConversationPaste->SetEnabled(frame != nullptr && frame->actPaste->Enabled());
}

// Clears each pointer into the frame's tree: the copy source and pending deletion in the shared
// options, the search results and bookmarks, and the current frame and node. It asks the frame who
// owns a node, so it must come before the frame is freed.
void TdlgConversationEditor::ForgetTree(TfraConversationTree* frame) {
    if (frame == nullptr || !options_) return;
    if (options_->CopySource != nullptr && frame->OwnsNode(options_->CopySource)) options_->CopySource = nullptr;
    if (options_->PendingDelete != nullptr && frame->OwnsNode(options_->PendingDelete)) options_->PendingDelete = nullptr;
    ForgetSearchReferences(frame);
    if (currentFrame_ == frame) {
        currentFrame_ = nullptr;
        currentNode_ = nullptr;
    }
}

// Takes a tab down without questions, so callers have to settle unsaved changes first. The name is
// read while the tab exists, the timer is stopped before its frame goes, and the frame is freed
// before the tab that contains it.
void TdlgConversationEditor::DestroyTab(TTabSheet* tab, bool deleteBackup) {
    TfraConversationTree* frame = FrameOf(tab);
    ForgetTree(frame);
    if (deleteBackup) {
        const CExoString name = TabFileName(tab);
        if (!name.IsEmpty()) DeleteConversationBackup(name);
    }
    if (frame != nullptr) {
        frame->tMain->SetEnabled(false);
        frame->Free();
    }
    tab->Free();
}

// Returns false when the tab cannot be closed or a wanted save did not happen. Answering anything
// but yes closes the file without saving it. A null tab and the scrap page are turned away.
bool TdlgConversationEditor::CloseTab(TTabSheet* tab) {
    TfraConversationTree* frame = FrameOf(tab);
    if (tab == nullptr || tab == tsScrap || frame == nullptr) return false;
    // Noted before saving, because WriteTab may remove another tab and so change the page
    // positions.
    const bool firstTab = tab->PageIndex() == 1;
    if (frame->IsModified()) {
        const CExoString text = FormatTlkString(kStrRefCloseQuestion);
        const CExoString caption = FormatTlkString(kStrRefQuestion);
        const int answer = ShowMessageBoxHidePreview(this, text.Text(), caption.Text(), MB_ICONQUESTION | MB_YESNO);
        // A file whose save failed or was cancelled keeps its tab and its backup.
        if (answer == IDYES && !SaveTab(tab)) return false;
    }
    if (firstTab && FirstNameFlag) {
        FirstOpenedName = CExoString();
        FirstNameFlag = false;
    }
    // Runs before the next tab is selected. With currentNode_ already null, SelectionChanged does
    // not start a leaving check on a node of the tree about to be freed.
    ForgetTree(frame);
    if (pcMainText->ActivePage() == tab) {
        TTabSheet* next = pcMainText->FindNextPage(tab, true, false);
        if (next != nullptr && next != tab) SelectTab(next);
        ClearNodeControls();
        currentNode_ = nullptr;
    }
    DestroyTab(tab, true);
    // Reached without a current frame when the closed tab was the current one and no other page
    // took over above; the page active now is selected instead.
    if (currentFrame_ == nullptr) SelectTab(pcMainText->ActivePage());
    UpdateActions();
    return true;
}

// A conversation that exists as a resource is written under its own name without a question. A new
// one asks for a name first, with its present name as the proposal. The empty default keeps that
// name from skipping the checks in AskSaveName.
bool TdlgConversationEditor::SaveTab(TTabSheet* tab) {
    TfraConversationTree* frame = FrameOf(tab);
    if (tab == nullptr || frame == nullptr || tab == tsScrap) return false;
    const CExoString name = TabFileName(tab);
    if (ConversationExists(name)) return WriteTab(tab, name);
    CExoString chosen = name;
    if (!AskSaveName(CExoString(), chosen, tab)) return false;
    return WriteTab(tab, chosen);
}

bool TdlgConversationEditor::WriteTab(TTabSheet* tab, const CExoString& name) {
    auto* file = dynamic_cast<TConversationTabSheet*>(tab);
    TfraConversationTree* frame = FrameOf(tab);
    if (file == nullptr || frame == nullptr || !IsUsableName(name)) return false;
    {
        TMousePtr hourglass;
        if (!frame->SaveFile(name, false)) {
            // The tab's name is restored on the frame, so that the two still agree after a failed
            // save.
            frame->FileName = file->FileName;
            return false;
        }
    }
    file->FileName = name;
    RefreshTabCaption(tab);
    SetWindowCaption(name);
    if (tab->PageIndex() == 1 && FirstNameFlag) FirstOpenedName = name;
    // The written name may already belong to another tab, which is then dropped without a
    // question. Counting down keeps the remaining indices valid while tabs go. The backup is kept
    // because it goes by the name that this tab now uses.
    for (int32_t i = FileTabCount() - 1; i >= 0; --i) {
        TConversationTabSheet* other = FileTab(i);
        if (other != nullptr && other != tab && other->FileName.CompareNoCase(name)) {
            DestroyTab(other, false);
            UpdateActions();
        }
    }
    conversationhost::SetModified();
    return true;
}

// Repeats the browser until a name passes every check or the browser is cancelled. The name goes
// in as the proposal and comes out as the choice, and after a refusal the next round starts from
// the refused name. A cancel returns false, though name may by then have changed.
bool TdlgConversationEditor::AskSaveName(const CExoString& defaultName, CExoString& name, TTabSheet* tab) {
    for (;;) {
        TdlgResOpen* browser = Create<TdlgResOpen>(this);
        browser->AddResType(kResTypeDlg);
        browser->SetResType(kResTypeDlg);
        browser->SetSaveMode(true);
        browser->SetResRef(!name.IsEmpty() ? name : defaultName);
        const bool ok = browser->ShowModal() == mrOk;
        CExoString chosen = ok ? WithoutExtension(browser->GetResRef()) : CExoString();
        browser->Free();
        if (chosen.IsEmpty()) return false;
        name = chosen;
        // Keeping the default name skips all further checks, so Save as under the file's own name
        // does not ask about overwriting.
        if (!defaultName.IsEmpty() && name.CompareNoCase(defaultName)) return true;
        const CExoString safe = MakeResRefFromName(name, 0, CExoString()).CopyToString();
        // The name must already have resource form and survive MakeResRefFromName unchanged apart
        // from case. Otherwise the user is offered the converted form, and refusing it, or a
        // conversion that comes out empty, opens the browser again.
        if (!IsNormalisedResRef(name) || !safe.CompareNoCase(name)) {
            const CExoString text = FormatTlkString(kStrRefResRefForm);
            const CExoString caption = FormatTlkString(kStrRefError);
            if (ShowAppMessageBox(text.Text(), caption.Text(), MB_ICONQUESTION | MB_YESNO, this) != IDYES) continue;
            if (safe.IsEmpty()) continue;
            name = safe;
        }
        bool isFree = true;
        if (!CheckReservedResRef(CResRef(name), isFree, false)) continue;
        TConversationTabSheet* other = FindTab(name);
        // A name open in another tab is refused here, because WriteTab would otherwise close that
        // tab along with its edits.
        if (other != nullptr && other != tab) {
            const CExoString text = GetTlkString(kStrRefNameClash);
            const CExoString caption = GetTlkString(kStrRefNameClashCaption);
            ShowAppMessageBox(text.Text(), caption.Text(), MB_ICONWARNING, this);
            continue;
        }
        bool overrideFree = true;
        if (!CheckStandardResourceOverride(CResRef(name), kResTypeDlg, overrideFree, false, true)) continue;
        // When the override check accepts the name but reports it as not free, the general
        // overwrite question below is skipped.
        if (!overrideFree) return true;
        if (!ConversationExists(name)) return true;
        const CExoString text = FormatTlkString(kStrRefOverwrite, name);
        const CExoString caption = FormatTlkString(kStrRefQuestion);
        if (ShowMessageBoxHidePreview(this, text.Text(), caption.Text(), MB_ICONQUESTION | MB_YESNO) == IDYES)
            return true;
    }
}

void TdlgConversationEditor::actOpenExecute(TObject*) {
    TdlgResOpen* browser = Create<TdlgResOpen>(this);
    browser->AddResType(kResTypeDlg);
    browser->SetResType(kResTypeDlg);
    browser->SetMultiSelect(true);
    // The chosen names are collected before the browser is freed, and each is then opened in turn.
    // OpenTab passes over a name that is not a usable resource name.
    plat::rtl::TStringList names;
    if (browser->ShowModal() == mrOk) browser->GetSelectedResRefs(&names);
    browser->Free();
    for (int i = 0; i < names.Count(); ++i) OpenTab(WithoutExtension(Ansi(names[i])));
}

void TdlgConversationEditor::actCloseExecute(TObject* sender) {
    TTabSheet* tab = pcMainText->ActivePage();
    // A frame that sends the action closes its own tab, which need not be the active one.
    if (auto* frame = dynamic_cast<TfraConversationTree*>(sender)) tab = TabOf(frame);
    CloseTab(tab);
}

void TdlgConversationEditor::actSaveExecute(TObject*) { SaveTab(pcMainText->ActivePage()); }

void TdlgConversationEditor::actSaveAsExecute(TObject*) {
    TTabSheet* tab = pcMainText->ActivePage();
    if (FrameOf(tab) == nullptr || tab == tsScrap) return;
    CExoString name;
    if (AskSaveName(TabFileName(tab), name, tab)) WriteTab(tab, name);
}

void TdlgConversationEditor::actSaveAllExecute(TObject*) {
    // Goes through every file tab, modified or not, and a failed save does not stop the rest. The
    // count is read each round because saving one tab may remove another of the same name.
    for (int32_t i = 0; i < FileTabCount(); ++i) SaveTab(FileTab(i));
}

void TdlgConversationEditor::actSetModifiedExecute(TObject*) {
    if (currentFrame_ == nullptr) return;
    const bool wasModified = currentFrame_->IsModified();
    currentFrame_->actSetModified->Execute();
    // The caption needs its " *" only when the file passes from unmodified to modified, so it is
    // not rebuilt on every keystroke.
    if (!wasModified) RefreshTabCaption(TabOf(currentFrame_));
}

// Handles the first file tab again and again, since each pass destroys it and the next one moves
// up. A cancel or a failed save keeps the window open with that file selected, but the tabs dealt
// with before it are already closed.
void TdlgConversationEditor::FormCloseQuery(TObject*, bool& canClose) {
    canClose = true;
    bool asking = true;
    TTabSheet* active = pcMainText->ActivePage();
    while (FileTabCount() > 0) {
        TConversationTabSheet* tab = FileTab(0);
        TfraConversationTree* frame = FrameOf(tab);
        if (asking && frame != nullptr && frame->IsModified()) {
            TMsgDlgButtons buttons = mbYes | mbNo | mbCancel;
            // More than two pages mean at least two files besides the scrap page, and only then do
            // the answers for all make sense.
            if (pcMainText->PageCount() > 2) buttons = buttons | mbNoToAll | mbYesToAll;
            const CExoString text = FormatTlkString(kStrRefSaveQuestion, tab->FileName);
            const int answer = MessageDlg(Wide(text), mtConfirmation, buttons);
            if (answer == mrYes) {
                if (tab->FileName.IsEmpty() || !SaveTab(tab)) {
                    SelectTab(tab);
                    canClose = false;
                    return;
                }
            } else if (answer == mrYesToAll) {
                // Every modified file in turn; the first that is not saved keeps the window open.
                for (int32_t i = 0; i < FileTabCount(); ++i) {
                    TConversationTabSheet* each = FileTab(i);
                    TfraConversationTree* eachFrame = FrameOf(each);
                    if (eachFrame == nullptr || !eachFrame->IsModified()) continue;
                    if (!SaveTab(each)) {
                        SelectTab(each);
                        canClose = false;
                        return;
                    }
                }
                // All modified files are saved at this point, so the remaining passes only take
                // the tabs down without asking.
                asking = false;
            } else if (answer == mrNoToAll) {
                asking = false;
            } else if (answer != mrNo) {
                // Cancel and a box closed without an answer both land here and stop the closing.
                SelectTab(tab);
                canClose = false;
                return;
            }
        }
        // The file that was active when closing began is remembered as the chosen conversation.
        // The pointer is only compared, so it does no harm that its tab is freed below.
        if (tab == active) ChosenConversation = tab->FileName;
        DestroyTab(tab, true);
    }
    SelectTab(tsScrap);
}

// Completes a removal that a frame has announced through the shared options. For a file tree the
// scrap frame's actions run first, while the removed node still exists, and the copy follows only
// for a cut. A removal in the scrap tree itself just drops a copy source that is the same node.
void TdlgConversationEditor::NodeRemoved(TfraConversationTree* sender, bool cut) {
    if (sender == fraConversationTree1) {
        if (options_->CopySource == options_->PendingDelete) options_->CopySource = nullptr;
    } else {
        fraConversationTree1->actGetDelete->Execute();
        if (cut) fraConversationTree1->actCopy->Execute();
    }
    if (plat::ui::TTreeNode* pending = options_->PendingDelete) {
        // The shared pointer is cleared, and currentNode_ dropped if it belongs to this node,
        // before Delete runs, so handlers called during the deletion do not meet either of them.
        options_->PendingDelete = nullptr;
        if (currentNode_ != nullptr && TfraConversationTree::DataOf(pending) == currentNode_) currentNode_ = nullptr;
        pending->Delete();
    }
    ClearNodeControls();
    currentNode_ = nullptr;
    UpdateActions();
}

void TdlgConversationEditor::WndProc(TMessage& message) {
    // WParam is a frame for every message here except WM_CONV_BOOKMARK, which passes a tree node.
    // That case casts the value again and does not touch this variable.
    auto* frame = reinterpret_cast<TfraConversationTree*>(message.WParam);
    switch (message.Msg) {
        case WM_CONV_NODEREMOVED:
            NodeRemoved(frame, message.LParam == 1);
            return;
        case WM_CONV_SAVE:
            SaveTab(TabOf(frame));
            return;
        case WM_CONV_SELECT:
            SelectionChanged(frame, reinterpret_cast<TTreeLink*>(message.LParam));
            return;
        case WM_CONV_CLOSE:
            // The message obeys the same state as the command, so nothing closes while
            // UpdateActions has actClose disabled on the scrap page.
            if (actClose->Enabled()) CloseTab(TabOf(frame));
            return;
        case WM_CONV_BOOKMARK:
            ToggleBookmark(reinterpret_cast<TTreeNode*>(message.WParam));
            return;
        default:
            TForm::WndProc(message);
    }
}

void TdlgConversationEditor::actShowOptionsDlgExecute(TObject*) {
    if (KRTOptions == nullptr) return;
    // Remembered before the dialog so that the texts of all trees are rebuilt only if this option
    // really changed.
    const bool showNames = KRTOptions->ShowNames;
    auto* dialog = new TdlgOptions(this);
    dialog->LoadFromOptions(KRTOptions);
    const std::vector<int> pages{TdlgOptions::pgConvEditor, TdlgOptions::pgSpellCheck};
    dialog->KeepPages(&pages);
    dialog->ShowOnlyPage(TdlgOptions::pgConvEditor, false);
    const bool ok = dialog->ShowModal() == mrOk;
    dialog->Free();
    if (!ok) return;
    actCheckSpelling->SetVisible(KRTOptions->EnableSpellCheck);
    miSpelling->SetVisible(KRTOptions->EnableSpellCheck);
    if (currentFrame_ != nullptr) currentFrame_->Repaint();
    // The scrap tree is included, because FileTab leaves it out and the settings apply to it too.
    std::vector<TfraConversationTree*> frames{fraConversationTree1};
    for (int32_t i = 0; i < FileTabCount(); ++i)
        if (TfraConversationTree* f = FrameOf(FileTab(i))) frames.push_back(f);
    for (TfraConversationTree* f : frames) {
        if (KRTOptions->ShowNames != showNames) f->RefreshAllTexts();
        ApplyFrameSettings(f, false);
    }
}
