// Numbered bookmarks of the current tab and the Bookmarks page that lists them.
#include <algorithm>

#include "editor/dlgscripteditor.h"
#include "editor/dlgscripteditor_internal.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace scripteditor;

namespace {

// The index of the first entry not smaller than the number.
int PositionOf(const std::vector<int>& list, int number) {
    // Callers use the result both as the place to insert a number and as its row on the page, so
    // the list must stay in ascending order. With {1, 4} the number 3 gives 1, and 9 gives 2, the
    // size of the list.
    return static_cast<int>(std::lower_bound(list.begin(), list.end(), number) - list.begin());
}

// The leading decimal number of a page line; 0 when it has none.
int LeadingNumber(const std::u16string& line) {
    int value = 0;
    for (char16_t c : line) {
        // The bound is tested before the next digit is added, so the value never exceeds 1000009
        // and cannot overflow an int.
        if (c < u'0' || c > u'9' || value > 100000) break;
        value = value * 10 + (c - u'0');
    }
    return value;
}

}  // namespace

void TdlgScriptEditor::actToggleBookmarkExecute(TObject*) {
    if (!currentEditor_) return;
    const int line = currentEditor_->GetCaretXY().Y;
    // A negative index means the line has no bookmark. Otherwise every bookmark on the line goes,
    // not just the one found here.
    if (currentEditor_->BookmarkIndexAtLine(line) < 0) AddBookmark(line);
    else RemoveBookmarksAtLine(line);
    ShowPage(tsBookmarks);
}

void TdlgScriptEditor::actDeleteBookmarkExecute(TObject*) {
    TScriptEditorFile* file = CurrentFile();
    if (!file || file->Bookmarks.empty()) return;
    // Row n of the page shows entry n of Bookmarks, so the caret row serves directly as the index.
    const int row = seBookmarks->GetCaretXY().Y;
    if (row >= 0 && row < static_cast<int>(file->Bookmarks.size()))
        DeleteBookmark(file->Bookmarks[static_cast<size_t>(row)]);
}

void TdlgScriptEditor::seBookmarksDblClick(TObject*) {
    // The number is taken from the text of the row, so this depends on the page line starting with
    // it.
    const int number = LeadingNumber(seBookmarks->GetLine(seBookmarks->GetCaretXY().Y));
    if (number < 0) return;
    seBookmarks->ClearSelection();
    GoToBookmark(number);
}

namespace {
std::u16string PageLine(TSEdit* editor, int number) {
    const int line = editor->BookmarkGetLine(number);
    const std::string text = scripteditor::Narrow(editor->GetLine(line));
    return scripteditor::Wide(FormatTlkString(67239, number, line + 1, text));
}
}  // namespace

void TdlgScriptEditor::GoToBookmark(int number) {
    if (currentEditor_ && currentEditor_->BookmarkJumpTo(number) && currentEditor_->CanFocus())
        currentEditor_->SetFocus();
}

void TdlgScriptEditor::AddBookmark(int line) {
    TScriptEditorFile* file = CurrentFile();
    if (!file || line < 0) return;
    const int number = currentEditor_->BookmarkAdd(line);
    if (number < 0) return;
    // One position serves both the list and the page, which keeps their rows in step.
    const int position = PositionOf(file->Bookmarks, number);
    file->Bookmarks.insert(file->Bookmarks.begin() + position, number);
    // An emptied page still holds one blank line. The first bookmark overwrites it, because
    // inserting would leave the blank row below the entry.
    if (seBookmarks->GetLineCount() <= 1 && seBookmarks->GetLineLength(0) == 0 && file->Bookmarks.size() == 1)
        seBookmarks->SetLine(PageLine(currentEditor_, number), 0);
    else
        seBookmarks->InsertLine(PageLine(currentEditor_, number), position);
}

void TdlgScriptEditor::SetBookmark(int number, int line) {
    TScriptEditorFile* file = CurrentFile();
    if (!file) return;
    const int before = currentEditor_->BookmarkGetLine(number);
    if (before == line) return;
    if (!currentEditor_->BookmarkAssign(number, line)) return;
    const int position = PositionOf(file->Bookmarks, number);
    // A negative old line means the number was not in use, so it needs a new entry in the list and
    // on the page.
    if (before < 0) {
        file->Bookmarks.insert(file->Bookmarks.begin() + position, number);
        if (file->Bookmarks.size() == 1 && seBookmarks->GetLineCount() <= 1 && seBookmarks->GetLineLength(0) == 0)
            seBookmarks->SetLine(PageLine(currentEditor_, number), 0);
        else
            seBookmarks->InsertLine(PageLine(currentEditor_, number), position);
    } else {
        // A moved bookmark keeps its number and therefore its row; just the text changes.
        seBookmarks->SetLine(PageLine(currentEditor_, number), position);
    }
    ShowPage(tsBookmarks);
}

void TdlgScriptEditor::DeleteBookmark(int number) {
    TScriptEditorFile* file = CurrentFile();
    if (!file) return;
    const int position = PositionOf(file->Bookmarks, number);
    // PositionOf also returns a place for a number that is not listed, so the entry itself must
    // match. Without this test another bookmark's row would be deleted.
    if (position < static_cast<int>(file->Bookmarks.size()) && file->Bookmarks[static_cast<size_t>(position)] == number) {
        if (seBookmarks->GetLineCount() > 1) seBookmarks->DeleteLine(position);
        else seBookmarks->DeleteAll();
        file->Bookmarks.erase(file->Bookmarks.begin() + position);
    }
    currentEditor_->BookmarkRemove(number);
}

void TdlgScriptEditor::RemoveBookmarksAtLine(int line) {
    if (!currentEditor_) return;
    // The lookup is repeated because a line can carry several bookmarks. DeleteBookmark takes each
    // one out of the editor, which is what lets the loop end.
    for (int number = currentEditor_->BookmarkIndexAtLine(line); number >= 0;
         number = currentEditor_->BookmarkIndexAtLine(line))
        DeleteBookmark(number);
}

void TdlgScriptEditor::ClearBookmarks() {
    TScriptEditorFile* file = CurrentFile();
    if (currentEditor_) currentEditor_->BookmarkRemoveAll();
    seBookmarks->DeleteAll();
    if (file) file->Bookmarks.clear();
}

void TdlgScriptEditor::RefreshBookmarkLines() {
    TScriptEditorFile* file = CurrentFile();
    if (!file || !currentEditor_) return;
    for (size_t i = 0; i < file->Bookmarks.size(); ++i) {
        const int row = static_cast<int>(i);
        // The text is read from the editor again, so rows follow lines that have moved or changed.
        // A page with fewer rows than bookmarks is left at its length.
        if (row < seBookmarks->GetLineCount()) seBookmarks->SetLine(PageLine(currentEditor_, file->Bookmarks[i]), row);
    }
}

void TdlgScriptEditor::RebuildBookmarkPage() {
    seBookmarks->DeleteAll();
    TScriptEditorFile* file = CurrentFile();
    if (!file) return;
    // Counting starts at 1 because the emptied page already has one blank line: three bookmarks
    // need two more. The refresh then fills the rows in.
    for (size_t i = 1; i < file->Bookmarks.size(); ++i) seBookmarks->AddLine(std::u16string());
    RefreshBookmarkLines();
}
