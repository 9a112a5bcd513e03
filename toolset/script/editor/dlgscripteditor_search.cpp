// Find, replace and find in files through the program's one search dialog.
#include "editor/dlgscripteditor.h"
#include "editor/dlgscripteditor_internal.h"
#include "editor/dlgscriptsearch.h"
#include "editor/scriptsearchlines.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "services/fileservices.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "services/textconversion.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace scripteditor;

namespace {

// The options are read from the dialog's boxes at every call, so a repeated search follows their
// present state. The dialog must exist; callers test for it.
TSEditSearchOptions SearchOptions() {
    TSEditSearchOptions options = 0;
    if (dlgScriptSearch->xbMatchCase->Checked()) options |= soMatchCase;
    if (dlgScriptSearch->xbWholeWord->Checked()) options |= soWholeWord;
    if (dlgScriptSearch->xbBackwards->Checked()) options |= soBackward;
    if (dlgScriptSearch->xbSelectedOnly->Checked()) options |= soSelectionOnly;
    if (dlgScriptSearch->xbReplaceAll->Checked()) options |= soReplaceAll;
    return options;
}

// The lines are copied, so open tabs and files on disk can go through the same SearchLines.
std::vector<std::u16string> EditorLines(const TSEdit* editor) {
    std::vector<std::u16string> lines;
    for (int i = 0; i < editor->GetLineCount(); ++i) lines.push_back(editor->GetLine(i));
    return lines;
}

void SelectCaretLine(TSEdit* editor) {
    const int row = editor->GetCaretXY().Y;
    editor->SetSelection(0, row, editor->GetLineLength(row), row, true);
}

}  // namespace

void TdlgScriptEditor::ShowFindDialog(bool findInFiles) {
    if (!dlgScriptSearch) return;
    dlgScriptSearch->SetFindInFilesMode(true);
    dlgScriptSearch->SetReplaceMode(false);
    // The argument only presets the box. The user can change it, so the box is read again after
    // the dialog closes to choose between the two searches.
    dlgScriptSearch->xbFindInFiles->SetChecked(findInFiles);
    dlgScriptSearch->UpdateLayout();
    // Only a selection within one line is offered as the search text; a longer one leaves the
    // previous text in place.
    if (currentEditor_ && currentEditor_->SelectionExists() &&
        currentEditor_->GetSelStartY() == currentEditor_->GetSelEndY())
        dlgScriptSearch->cbFind->SetText(currentEditor_->GetSelectedText());
    if (dlgScriptSearch->ShowModal() != mrOk) return;
    if (dlgScriptSearch->xbFindInFiles->Checked()) FindInFiles();
    else actSearchAgainExecute(this);
}

void TdlgScriptEditor::actFindExecute(TObject*) { ShowFindDialog(false); }
void TdlgScriptEditor::actFindInFilesExecute(TObject*) { ShowFindDialog(true); }

void TdlgScriptEditor::actReplaceExecute(TObject*) {
    if (!dlgScriptSearch || !currentEditor_) return;
    dlgScriptSearch->SetReplaceMode(true);
    if (dlgScriptSearch->ShowModal() != mrOk) return;
    // With prompting, the work goes to the search loop, which asks at each hit. Without it, one
    // call replaces according to the options.
    if (dlgScriptSearch->xbPrompt->Checked()) {
        actSearchAgainExecute(this);
        return;
    }
    currentEditor_->FindAndReplaceText(dlgScriptSearch->GetFindText(), dlgScriptSearch->GetReplaceText(),
                                       SearchOptions(), {0, 0});
}

void TdlgScriptEditor::actSearchAgainExecute(TObject*) {
    if (!dlgScriptSearch || !currentEditor_) return;
    // Each further hit of a prompted replace-all asks again; a loop, not a recursion.
    while (true) {
        const TSEditSearchOptions options = SearchOptions();
        // Whether this is a find or a replace is read from the visibility of the replace box, so
        // repeating a search repeats the last mode of the dialog.
        const bool replacing = dlgScriptSearch->cbReplace->Visible();
        const bool prompt = dlgScriptSearch->xbPrompt->Checked();
        const UString find = dlgScriptSearch->GetFindText();
        if (replacing && !prompt) {
            currentEditor_->FindAndReplaceText(find, dlgScriptSearch->GetReplaceText(), options, {0, 0});
            return;
        }
        // With nothing to look for, the dialog is shown instead. After OK it calls this method
        // again, so this call has to return.
        if (!replacing && find.empty()) {
            ShowFindDialog(false);
            return;
        }
        const bool backward = options & soBackward;
        if (currentEditor_->FindAndSelectText(find, options, {0, 0})) {
            // A plain find ends at its first hit, which stays selected.
            if (!(replacing && prompt)) return;
            const int answer = Box(this, FormatTlkString(67237, CExoString(Narrow(find).c_str())),
                                   GetTlkString(63391), MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) return;
            if (answer == IDYES) {
                // The caret is noted while the hit is still selected and put back after the edit,
                // wherever the replacement would have left it.
                const TSEditPoint caret = currentEditor_->GetCaretXY();
                // The switch is on for this one edit only, so that spaces at the end of the
                // replacement text are kept.
                currentEditor_->KeepTrailingSpaces = true;
                currentEditor_->EditReplaceSelection(dlgScriptSearch->GetReplaceText());
                currentEditor_->KeepTrailingSpaces = false;
                currentEditor_->SetCaretXY(caret);
            }
            // No skips the hit but does not end the run: with replace-all both Yes and No go on to
            // the next one, without it one question is all.
            if (!dlgScriptSearch->xbReplaceAll->Checked()) return;
            continue;
        }
        const CExoString direction = GetTlkString(backward ? 67235 : 67234);
        // Nothing further was found in this direction. On Yes the search starts over from the
        // opposite end; any other answer ends it, which also stops the loop for a text that does
        // not occur at all.
        if (Box(this, FormatTlkString(67236, CExoString(Narrow(find).c_str()), direction), GetTlkString(67233),
                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (backward) {
            const int last = currentEditor_->GetLineCount() - 1;
            // A backward search starts over behind the last character of the last line, so that
            // line is covered as well.
            currentEditor_->SetCaretXY({currentEditor_->GetLineLength(last), last});
        } else {
            currentEditor_->SetCaretXY({0, 0});
        }
    }
}

void TdlgScriptEditor::ClearSearchResults() {
    // The list and the page are emptied together, because seSearchDblClick uses a page row as an
    // index into the list.
    searchResults_.clear();
    seSearch->DeleteAll();
}

void TdlgScriptEditor::AddSearchResult(const CExoString& name, int line, const std::u16string& text) {
    TScriptSearchResult result;
    result.Name = CResRef(name);
    // The stored line counts from 0, as the editor does, while the page shows it from 1: 11 is
    // stored and "(12)" is shown.
    result.Line = line;
    searchResults_.push_back(result);
    const std::string shown =
        std::string(name.Text() ? name.Text() : "") + " (" + std::to_string(line + 1) + "): " + WideToNarrow(text);
    // An emptied page still has one blank line, and the first result fills it; adding below it
    // would put every row one off from searchResults_. Later results cannot match this test, as a
    // shown line is never empty.
    if (seSearch->GetLineCount() == 1 && seSearch->GetLineLength(0) == 0) seSearch->SetLine(Wide(shown), 0);
    else seSearch->AddLine(Wide(shown));
}

void TdlgScriptEditor::SearchLines(const CExoString& name, const std::vector<std::u16string>& lines, bool wholeWord,
                                   bool matchCase, const std::u16string& text) {
    // Each returned row is an index into the same lines, so it gives both the stored position and
    // the text to show.
    for (int row : SearchScriptLines(lines, text, wholeWord, matchCase))
        AddSearchResult(name, row, lines[static_cast<size_t>(row)]);
}

void TdlgScriptEditor::FindInFiles() {
    const std::u16string text = dlgScriptSearch->GetFindText();
    const bool matchCase = dlgScriptSearch->xbMatchCase->Checked();
    const bool wholeWord = dlgScriptSearch->xbWholeWord->Checked();
    ClearSearchResults();
    // Open tabs are searched as they stand in their editors, with unsaved changes. The other
    // branch reads the saved files and does not see those changes.
    if (dlgScriptSearch->rbFindInOpenFiles->Checked()) {
        for (int i = 0; i < TabCount(); ++i) {
            const TScriptEditorFile* file = File(i);
            // A tab without a resource name is listed under its caption, with the change mark
            // removed.
            const CExoString name = file->Name.IsSet() ? ResRefToString(file->Name)
                                                       : CExoString(Narrow(WithoutMark(file->Sheet->Caption())).c_str());
            SearchLines(name, EditorLines(file->Editor), wholeWord, matchCase, text);
        }
    } else {
        plat::rtl::TStringList files;
        FindFilesRecursive(CExoString(saveFolder_.c_str()), CExoString("*.kss"), files, false, 511);
        for (int i = 0; i < files.Count(); ++i) {
            std::string path = Narrow(files.Get(i));
            // An unreadable file stops the search with the platform's file error.
            plat::rtl::TStringList lines;
            lines.LoadFromFile(path);
            std::vector<std::u16string> content;
            for (int k = 0; k < lines.Count(); ++k) content.push_back(lines.Get(k));
            // The path is cut down to the bare script name, which a double click later passes to
            // OpenScript: "work\a_test.kss" gives "a_test". Without a separator npos + 1 is 0, and
            // the whole text is kept.
            std::string base = path.substr(path.find_last_of("\\/") + 1);
            const size_t dot = base.rfind('.');
            if (dot != std::string::npos) base.erase(dot);
            SearchLines(CExoString(base.c_str()), content, wholeWord, matchCase, text);
        }
    }
    ShowPage(tsSearch);
}

void TdlgScriptEditor::seHighlightLineMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    // The handler can be attached to several controls; a sender that is not an editor is ignored.
    if (auto* editor = dynamic_cast<TSEdit*>(sender)) SelectCaretLine(editor);
}

void TdlgScriptEditor::seSearchDblClick(TObject*) {
    const int row = seSearch->GetCaretXY().Y;
    // Rows without a result, such as the blank line of an empty page, do nothing.
    if (row < 0 || row >= static_cast<int>(searchResults_.size())) return;
    // The entry is copied, so it stays valid even if the list changes while the script is opened.
    const TScriptSearchResult result = searchResults_[static_cast<size_t>(row)];
    // The script is opened by name, and the line is the one found at the time of the search; later
    // edits can have moved the text.
    const int index = OpenScript(ResRefToString(result.Name));
    SelectTab(index, false);
    TSEdit* editor = File(index)->Editor;
    editor->SetCaretXY({0, result.Line});
    editor->ScrollToCaret();
    if (editor->CanFocus()) editor->SetFocus();
}
