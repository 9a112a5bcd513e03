// The conversation editor's search: find in the shown text and step through the current file,
// result lists over the open files or every conversation of the module, the replace loop, and
// the bookmarks. Results and bookmarks never outlive their tree nodes: the frames report every
// node that goes, and the lines follow.
#include <string>
#include <vector>

#include "conversationeditor/convtree_internal.h"
#include "conversation/datafile.h"
#include "conversation/dialogue.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversationeditor/dlgconversationsearch.h"
#include "conversation/dlgfile.h"
#include "conversationeditor/fraconversationtree.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using namespace conversationtree;
using plat::rtl::TObject;

namespace {

constexpr uint32_t kStrRefNotFoundAgain = 10429, kStrRefReplaceQuestion = 7259;

// Turns a null character pointer into an empty string, which std::string could not be built from.
std::string Plain(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// The text shown for a hit: language 0, gender 0, with the fallbacks.
CExoString FirstLanguageText(const TDialogue* dialogue) {
    CExoString text;
    if (dialogue != nullptr) dialogue->Text.GetText(0, text, 0, true);
    return text;
}

UString ResultLine(const CExoString& fileName, const TDialogue* dialogue) {
    return Wide(CExoString(("<" + Plain(fileName) + "> - " + Plain(FirstLanguageText(dialogue))).c_str()));
}

}  // namespace

// The search text, the flags and the replacement live in this dialog between commands. Find next,
// the file searches and the replace loop all read them from here instead of keeping copies.
TdlgConversationSearch* TdlgConversationEditor::SearchDialog() {
    if (dlgConversationSearch != nullptr) return dlgConversationSearch;
    // Without the program's dialog (a window shown on its own) the window keeps one of its own.
    if (ownSearch_ == nullptr) ownSearch_ = new TdlgConversationSearch(this);
    return ownSearch_;
}

// Asks the scrap tree first and then each file tab. Null means that no tree in the window holds
// the node, and callers then do nothing with it.
TfraConversationTree* TdlgConversationEditor::FrameOwning(const TTreeNode* node) const {
    if (node == nullptr) return nullptr;
    if (fraConversationTree1->OwnsNode(node)) return fraConversationTree1;
    for (int32_t i = 0; i < FileTabCount(); ++i)
        if (TfraConversationTree* frame = FrameOf(FileTab(i)); frame != nullptr && frame->OwnsNode(node)) return frame;
    return nullptr;
}

// Compares addresses only and does not look inside the frame, so it can be asked about a pointer
// whose frame may already have been freed by an event handler.
bool TdlgConversationEditor::IsLiveFrame(const TfraConversationTree* frame) const {
    if (frame == nullptr) return false;
    if (frame == fraConversationTree1) return true;
    for (int32_t i = 0; i < FileTabCount(); ++i)
        if (FrameOf(FileTab(i)) == frame) return true;
    return false;
}

int32_t TdlgConversationEditor::SearchResultCount() const { return static_cast<int32_t>(results_.size()); }

TSearchResult* TdlgConversationEditor::SearchResultAt(int32_t index) const {
    if (index < 0 || index >= SearchResultCount()) return nullptr;
    return results_[static_cast<size_t>(index)].get();
}

// Matches the name without regard to case. Only hits of closed files carry a file name, so hits
// found in an open tree are not returned. The pointers belong to results_ and last until the next
// ClearSearchResults.
std::vector<TSearchResult*> TdlgConversationEditor::ResultsForFile(const CExoString& name) const {
    std::vector<TSearchResult*> hits;
    if (name.IsEmpty()) return hits;
    for (const auto& result : results_)
        if (result->FileName.CompareNoCase(name)) hits.push_back(result.get());
    return hits;
}

void TdlgConversationEditor::ClearSearchResults() {
    // The list lines hold raw pointers into results_, so they go before the results do.
    lbSearchResults->Items().Clear();
    results_.clear();
}

// The line takes its pointer before ownership moves into results_. Both lists grow together, and
// GoToResult counts on an index into results_.
void TdlgConversationEditor::AddSearchResult(std::unique_ptr<TSearchResult> result, const UString& line) {
    lbSearchResults->Items().AddObject(line, result.get());
    results_.push_back(std::move(result));
}

// Drops every reference the window holds to a node that is going. A search result keeps its line
// and loses only its node, while a bookmark is removed entirely.
void TdlgConversationEditor::NodeDestroyed(TTreeNode* node) {
    if (node == nullptr) return;
    if (currentNode_ != nullptr && TfraConversationTree::DataOf(node) == currentNode_) currentNode_ = nullptr;
    for (const auto& result : results_)
        if (result->Node == node) result->Node = nullptr;
    for (int i = lbBookmarks->Items().Count() - 1; i >= 0; --i)
        if (lbBookmarks->Items().Objects(i) == node) lbBookmarks->Items().Delete(i);
}

// Does for a whole tree what NodeDestroyed does for one node. It asks the frame which nodes are
// its own, so it has to run while the frame still exists.
void TdlgConversationEditor::ForgetSearchReferences(TfraConversationTree* frame) {
    for (const auto& result : results_)
        if (result->Node != nullptr && frame->OwnsNode(result->Node)) result->Node = nullptr;
    for (int i = lbBookmarks->Items().Count() - 1; i >= 0; --i)
        if (frame->OwnsNode(static_cast<TTreeNode*>(lbBookmarks->Items().Objects(i)))) lbBookmarks->Items().Delete(i);
}

void TdlgConversationEditor::actFindTextExecute(TObject*) { RunSearch(0); }

void TdlgConversationEditor::actFindInFilesExecute(TObject*) { RunSearch(2); }

void TdlgConversationEditor::actFindNextTextExecute(TObject*) { FindNext(); }

// The scope passed in only presets the dialog, and the choice made there decides: 1 lists the open
// files, 2 the whole module, and any other value steps through the current file.
void TdlgConversationEditor::RunSearch(int32_t scope) {
    TdlgConversationSearch* dialog = SearchDialog();
    dialog->SetReplaceMode(false);
    dialog->SetScope(scope);
    if (dialog->ShowModal() != mrOk) return;
    TMousePtr hourglass;
    switch (dialog->GetScope()) {
        case 1:
            SearchOpenFiles();
            break;
        case 2:
            SearchModuleFiles();
            break;
        default:
            actFindNextText->Execute();
    }
}

// Searches from the end of the present selection, so repeated calls move from hit to hit. Callers
// that want the whole text set the selection to 0 first.
bool TdlgConversationEditor::FindInText(const CExoString& pattern) {
    TdlgConversationSearch* dialog = SearchDialog();
    const UString text = mText->Text();
    const int start = std::min<int>(mText->SelStart() + mText->SelLength(), static_cast<int>(text.size()));
    const CExoString rest = Ansi(text.substr(static_cast<size_t>(start)));
    const int position =
        pattern.IsEmpty() ? 0 : FindTextMatch(rest, pattern, dialog->IsCaseSensitive(), dialog->IsWholeWord());
    if (position > 0) {
        if (mText->CanFocus()) mText->SetFocus();
        // FindTextMatch counts from 1 within the remaining text, and 0 means no match. With start
        // 5 and a match at position 3, the selection begins at 5 + 3 - 1 = 7.
        mText->SetSelStart(start + position - 1);
        mText->SetSelLength(static_cast<int>(Wide(pattern).size()));
        return true;
    }
    // A miss leaves an empty selection, which is what ends the loop in actReplaceExecute.
    mText->SetSelStart(start);
    mText->SetSelLength(0);
    return false;
}

// Looks first in the rest of the shown text, then in the following nodes, and then offers to begin
// again at the root. A text that occurs nowhere brings the question back each round until it is
// not answered with yes. An empty search text opens the find dialog instead.
void TdlgConversationEditor::FindNext() {
    TdlgConversationSearch* dialog = SearchDialog();
    const CExoString pattern = dialog->GetSearchText();
    if (pattern.IsEmpty()) {
        actFindText->Execute();
        return;
    }
    const bool matchCase = dialog->IsCaseSensitive(), wholeWord = dialog->IsWholeWord();
    for (;;) {
        if (FindInText(pattern)) return;
        TfraConversationTree* frame = currentFrame_;
        // Event handlers may close a tab during any of these steps, so the frame is checked again
        // before each further use.
        if (!IsLiveFrame(frame)) return;
        // Selecting a node runs the selection handling, which shows it; the frame may be gone after.
        while (frame->FindText(pattern, matchCase, nullptr, true, wholeWord) != nullptr) {
            if (!IsLiveFrame(frame) || currentFrame_ != frame) return;
            if (FindInText(pattern)) return;
        }
        const CExoString question = FormatTlkString(kStrRefNotFoundAgain, pattern);
        // Asked over the editor, which stays on the screen: the designer answers about what it shows.
        if (ShowMessageBox(this, question.Text(), "", MB_ICONQUESTION | MB_YESNO, nullptr) != IDYES) return;
        if (!IsLiveFrame(frame) || currentFrame_ != frame) return;
        // Starting over selects the root and puts the cursor at 0, so that the next round covers
        // the root's whole text and not just what follows an old selection.
        frame->SelectNode(frame->RootNode());
        mText->SetSelStart(0);
        mText->SetSelLength(0);
    }
}

void TdlgConversationEditor::SearchOpenFiles() {
    ClearSearchResults();
    for (int32_t i = 0; i < FileTabCount(); ++i)
        if (TConversationTabSheet* tab = FileTab(i)) SearchFile(tab->FileName);
    pcBottom->SetActivePage(tsSearch);
}

void TdlgConversationEditor::SearchModuleFiles() {
    ClearSearchResults();
    std::vector<CExoString> names = ModuleConversationNames(ModuleFolder);
    // The closed files are noted before any searching, so files open at this point are searched
    // once, in SearchOpenFiles. That call also clears the list, so it has to come before the
    // closed files add their lines.
    std::vector<CExoString> closed;
    for (const CExoString& name : names)
        if (FindTab(name) == nullptr) closed.push_back(name);
    SearchOpenFiles();
    for (const CExoString& name : closed) {
        SearchFile(name);
        // A long listing keeps the window answering between files.
        if (Application != nullptr) Application->ProcessMessages();
    }
    pcBottom->SetActivePage(tsSearch);
}

// An open file is searched in its tree, unsaved edits included, and a closed one is read from its
// stored file. An empty search text adds no lines, and a file that cannot be read is passed over.
void TdlgConversationEditor::SearchFile(const CExoString& name) {
    if (!tsSearch->TabVisible()) tsSearch->SetTabVisible(true);
    TdlgConversationSearch* dialog = SearchDialog();
    const CExoString pattern = dialog->GetSearchText();
    if (pattern.IsEmpty() || name.IsEmpty()) return;
    if (TConversationTabSheet* tab = FindTab(name)) {
        TfraConversationTree* frame = FrameOf(tab);
        if (frame == nullptr) return;
        for (TTreeNode* from = frame->RootNode(); from != nullptr;) {
            TTreeNode* hit = frame->FindText(pattern, dialog->IsCaseSensitive(), from, false, dialog->IsWholeWord());
            if (hit == nullptr) break;
            if (const TTreeLink* data = TfraConversationTree::DataOf(hit)) {
                auto result = std::make_unique<TSearchResult>();
                result->Node = hit;
                // A hit in an open tree is tied to its node and has no list index or file name.
                // Once that node goes, the line leads nowhere, because GoToResult has no name to
                // open.
                result->Index = -1;
                result->IsEntry = false;
                result->SearchText = pattern;
                AddSearchResult(std::move(result), ResultLine(name, data->Dialogue.get()));
            }
            from = hit;
        }
        return;
    }
    TDataFile file;
    if (ReadConversationFile(&file, name, false) == kConversationReadFailed) return;
    SearchClosedFile(file, name);
}

// Entries are searched before replies. Links are passed over, so a text reached through several
// links is listed once, at its own node. Index and IsEntry together record the place in the file.
void TdlgConversationEditor::SearchClosedFile(const TDataFile& file, const CExoString& name) {
    TdlgConversationSearch* dialog = SearchDialog();
    const CExoString pattern = dialog->GetSearchText();
    for (const bool entries : {true, false}) {
        const TDialogueList& list = entries ? file.Entries : file.Replies;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const SyncStruct* node = list.Get(i);
            if (node == nullptr || node->AsLink() != nullptr || node->Dialogue == nullptr) continue;
            // The match uses the text with its usual language choice, while the result line shows
            // language 0, so the line need not contain the search text.
            if (FindTextMatch(GetDialogueText(node->Dialogue.get()), pattern, dialog->IsCaseSensitive(),
                              dialog->IsWholeWord()) <= 0)
                continue;
            auto result = std::make_unique<TSearchResult>();
            result->Index = i;
            result->IsEntry = entries;
            result->FileName = name;
            result->SearchText = pattern;
            AddSearchResult(std::move(result), ResultLine(name, node->Dialogue.get()));
        }
    }
}

void TdlgConversationEditor::GoToResult(int32_t index) {
    TSearchResult* result = SearchResultAt(index);
    if (result == nullptr) return;
    if (result->Node == nullptr) {
        // A hit of a closed file: its tab binds the file's results while loading.
        if (result->FileName.IsEmpty()) return;
        // The name is copied and the result fetched again by index, because opening a tab runs
        // handlers that may replace the results and leave the old pointer dangling.
        const CExoString name = result->FileName;
        if (!OpenTab(name)) return;
        result = SearchResultAt(index);
        if (result == nullptr || result->Node == nullptr) return;
    }
    TTreeNode* node = result->Node;
    TfraConversationTree* frame = FrameOwning(node);
    auto* tab = frame != nullptr ? dynamic_cast<TTabSheet*>(frame->Parent()) : nullptr;
    if (tab == nullptr || TfraConversationTree::DataOf(node) == nullptr) return;
    // Copied before the tab and node are selected, since the selection handling could remove the
    // result it belongs to.
    const CExoString pattern = result->SearchText;
    SelectTab(tab);
    if (!frame->SelectNode(node) || currentFrame_ != frame) return;
    // With the selection at 0, FindInText marks the first match in the node's text.
    mText->SetSelStart(0);
    mText->SetSelLength(0);
    FindInText(pattern);
}

// Each pass works on the match that is currently selected and then looks for the next one, until a
// search leaves nothing selected. Yes to all stops the questions but not the search, and no moves
// on without a change. Cancel or a closed box ends the loop, and replacements already made remain.
void TdlgConversationEditor::actReplaceExecute(TObject*) {
    TdlgConversationSearch* dialog = SearchDialog();
    dialog->SetReplaceMode(true);
    const bool ok = dialog->ShowModal() == mrOk;
    dialog->SetReplaceMode(false);
    if (!ok) return;
    pcBottom->SetActivePage(tsData);
    actFindNextText->Execute();
    int answer = mrNo;
    while (mText->SelLength() > 0) {
        TfraConversationTree* frame = currentFrame_;
        TTreeLink* node = currentNode_;
        if (!IsLiveFrame(frame) || node == nullptr) return;
        if (answer != mrYesToAll)
            answer = MessageDlg(Wide(GetTlkString(kStrRefReplaceQuestion)), mtConfirmation,
                                mbYes | mbNo | mbCancel | mbYesToAll);
        if (answer != mrYes && answer != mrNo && answer != mrYesToAll) return;
        // The box pumps messages: the node may have gone meanwhile.
        if (currentFrame_ != frame || currentNode_ != node || !IsLiveFrame(frame)) return;
        // A read-only text is left unchanged even after a yes, and the search simply goes on.
        if ((answer == mrYes || answer == mrYesToAll) && !mText->ReadOnly()) {
            UString text = mText->Text();
            const int start = mText->SelStart();
            const int length = std::min<int>(mText->SelLength(), static_cast<int>(text.size()) - start);
            const UString replacement = Wide(dialog->GetReplaceText());
            if (start < 0 || length <= 0) return;
            text.replace(static_cast<size_t>(start), static_cast<size_t>(length), replacement);
            // The handlers stay quiet while the text and the cursor are set. mTextChange is then
            // called once, with the controls live again, so the finished text is handled as a
            // single change.
            ControlsLive = false;
            mText->SetText(text);
            // The cursor goes behind the replacement so that the next search does not match inside
            // it. Replacing "cat" at 2 with "cats" puts it at 2 + 4 = 6; otherwise "cat" would be
            // found again in "cats" without end.
            mText->SetSelStart(start + static_cast<int>(replacement.size()));
            mText->SetSelLength(0);
            ControlsLive = true;
            mTextChange(mText);
            actSetModified->Execute();
        }
        actFindNextText->Execute();
        if (!IsLiveFrame(currentFrame_)) return;
    }
}

// A node has at most one bookmark: a second call for it removes the line. The caption is composed
// here from the file name and node text of the moment.
void TdlgConversationEditor::ToggleBookmark(TTreeNode* node) {
    if (node == nullptr) return;
    const int known = lbBookmarks->Items().IndexOfObject(node);
    if (known >= 0) {
        lbBookmarks->Items().Delete(known);
        return;
    }
    TfraConversationTree* frame = FrameOwning(node);
    if (frame == nullptr) return;
    const std::string caption = "[" + Plain(frame->FileName) + "] - " + Plain(Ansi(node->Text()));
    lbBookmarks->Items().AddObject(Wide(CExoString(caption.c_str())), node);
}

void TdlgConversationEditor::GoToBookmark(int32_t index) {
    if (index < 0 || index >= lbBookmarks->Items().Count()) return;
    // The stored pointer can be used because NodeDestroyed and ForgetSearchReferences take out the
    // lines of nodes that go.
    auto* node = static_cast<TTreeNode*>(lbBookmarks->Items().Objects(index));
    TfraConversationTree* frame = FrameOwning(node);
    auto* tab = frame != nullptr ? dynamic_cast<TTabSheet*>(frame->Parent()) : nullptr;
    if (tab == nullptr) return;
    SelectTab(tab);
    frame->SelectNode(node);
}
