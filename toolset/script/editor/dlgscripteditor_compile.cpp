// Compiling the current tab into the work folder and marking the error line.
#include <cerrno>
#include <cstdlib>

#include "services/reshelperini.h"
#include "compiler/scriptcompiler.h"
#include "editor/dlgscripteditor.h"
#include "editor/dlgscripteditor_internal.h"
#include "exobase/exobase.h"
#include "exobase/exodebug.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/scriptservices.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace scripteditor;

namespace {

// These two results make actCompileExecute try the script as the other kind; any other result is
// taken as it is.
constexpr int32_t kNoActionEntryPoint = -623;
constexpr int32_t kNoConditionEntryPoint = -5182;
constexpr uint32_t kCompilerLogLimit = 10000000;

// Restores the screen cursor however the compile ends.
class WaitCursor {
public:
    WaitCursor() : saved_(Screen ? Screen->Cursor() : crDefault) {
        if (Screen) Screen->SetCursor(crHourGlass);
    }
    ~WaitCursor() {
        if (Screen) Screen->SetCursor(saved_);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    TCursor saved_;
};

// Closes the compiler log however the compile ends.
class CompilerLog {
public:
    explicit CompilerLog(const std::string& hd0Folder) {
        if (!g_pExoBase || !g_pExoBase->Log) return;
        // The log is opened with the hd0 folder as current directory, and the previous directory
        // returns when the constructor ends.
        plat::sys::ScopedCurrentDirectory inHD0(hd0Folder);
        g_pExoBase->Log->OpenLogFiles(CExoString("ScriptCompiler"), kCompilerLogLimit);
    }
    ~CompilerLog() {
        if (!g_pExoBase || !g_pExoBase->Log) return;
        g_pExoBase->Log->FlushLogFile();
        g_pExoBase->Log->CloseLogFiles();
    }
    CompilerLog(const CompilerLog&) = delete;
    CompilerLog& operator=(const CompilerLog&) = delete;
};

CExoString NowText() { return CExoString(Narrow(plat::rtl::DateTimeToStr(plat::rtl::Now())).c_str()); }

// The text as a decimal integer, or -1 (also for one out of range).
int32_t LineNumber(const std::string& text) {
    // Ten digits are enough for INT32_MAX and always fit a long long, so the conversion cannot
    // overflow and the range test below is reliable. 2147483648 passes the length test and still
    // gives -1.
    if (text.empty() || text.size() > 10) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value > INT32_MAX ? -1 : static_cast<int32_t>(value);
}

void MarkLine(TSEdit* editor, int32_t line) {
    if (!editor) return;
    const int last = editor->GetLineCount() - 1;
    // A line past the end is moved to the last one. An editor without lines gives -1 here and is
    // left alone by the next test.
    if (line > last) line = last;
    if (line < 0) return;
    editor->BookmarkSpecialAssign(line, true);
    editor->SetSelection(0, line, editor->GetLineLength(line), line, true);
    editor->ScrollToCaret();
}

}  // namespace

void TdlgScriptEditor::actCompileExecute(TObject*) {
    TScriptEditorFile* file = CurrentFile();
    if (!file) return;
    // The compiler works from the saved file, so the tab is saved first. When a save started the
    // compile, that has already happened and saving again is skipped.
    if (!compileStartedBySave_ && !Save()) return;
    // Save can pass through SaveAs and give the tab another name, so the file and its name are
    // read after it.
    file = CurrentFile();
    const CExoString name = ResRefToString(file->Name);
    if (!ValidateScriptName(name)) return;
    if (!EnsureLogDir(this)) return;

    WaitCursor wait;
    // The mark of an earlier error is removed first, so a successful compile leaves none in this
    // editor.
    currentEditor_->BookmarkSpecialAssign(-1, false);
    pcInfo->SetActivePage(tsCompiler);
    bool reported = true;
    {
        // The braces limit the life of the log: it is flushed and closed at the end of the block,
        // while the wait cursor lasts until the method returns.
        CompilerLog log(hd0Folder_);
        CScriptCompiler compiler;
        compiler.SetIdentifierSpecification(CExoString("krscript"));
        compiler.SetGenerateDebugInfo(debugInfo_ ? 1 : 0);
        compiler.SetOutputAlias(CExoString("WORKTEMP"));
        compiler.SetTalkTable(g_pTlkTable);
        seCompiler->DeleteAll();
        compiler.SetTextOutput(0);
        compiler.SetCompileConditional(file->Kind == 1 ? 1 : 0);
        {
            // The compiler reads the text just saved, not a copy held from before.
            CResHelperKSS holder;
            holder.Refresh(name);
        }
        int32_t result;
        CExoString error;
        {
            plat::sys::ScopedCurrentDirectory inHD0(hd0Folder_);
            result = compiler.CompileFile(name);
            error = compiler.GetLastErrorText();
            // A script that belongs to the caller keeps the kind it was given, so it is not tried
            // as the other one.
            if (!file->CallersScript && (result == kNoActionEntryPoint || result == kNoConditionEntryPoint)) {
                // A script with the other kind's entry point is of the other kind: it is compiled
                // as such without a question, and the tab keeps that kind. One with neither (an
                // include file) keeps its kind and its first failure.
                const int32_t otherKind = result == kNoActionEntryPoint ? 1 : 0;
                // Example: a tab of kind 0 fails with -623, so kind 1 is tried and -5182 would
                // mean that this entry point is missing too. Any other outcome, even a syntax
                // error, shows that the script is of kind 1, and that outcome replaces the first.
                const int32_t otherMissing = otherKind == 1 ? kNoConditionEntryPoint : kNoActionEntryPoint;
                compiler.SetCompileConditional(otherKind);
                const int32_t retried = compiler.CompileFile(name);
                if (retried != otherMissing) {
                    file->Kind = otherKind;
                    result = retried;
                    error = compiler.GetLastErrorText();
                } else if (compileStartedBySave_) {
                    // After a save, a script with neither entry point is no error to report. The
                    // page stays empty and lastCompileFailed_ keeps its value.
                    reported = false;
                }
            }
        }
        if (reported) {
            if (result == 0) {
                seCompiler->SetText(Wide(FormatTlkString(67227, NowText())));
                // seCompilerDblClick tests this flag, so after a success a double click on the
                // page does nothing.
                lastCompileFailed_ = false;
            } else {
                lastCompileFailed_ = true;
                std::string text = error.Text() ? error.Text() : "";
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
                seCompiler->SetText(Wide(FormatTlkString(67226, NowText())) + u"\n" + Wide(text));
                // The text is passed on without its trailing line breaks, and LocateError takes
                // the file and the line from it.
                LocateError(text);
            }
        }
    }
    compileStartedBySave_ = false;
}

void TdlgScriptEditor::LocateError(const std::string& errorText) {
    // 1-based positions, 0 when absent.
    auto position = [&](char c) {
        const size_t at = errorText.find(c);
        return at == std::string::npos ? size_t(0) : at + 1;
    };
    const size_t colon = position(':'), open = position('('), close = position(')');
    std::string filePart;
    errorLine_ = -1;
    // The parentheses must enclose something and open before the first colon, so that parentheses
    // inside the message are not taken for a line number.
    if (open > 0 && open + 1 < close && (colon == 0 || open < colon)) {
        // For "a_test.kss(12): text" open is 11 and close is 14. Two characters from index 11 give
        // "12", errorLine_ becomes 11, and the first 10 characters are the file name.
        const int32_t number = LineNumber(errorText.substr(open, close - open - 1));
        errorLine_ = number < 0 ? -1 : number - 1;
        filePart = errorText.substr(0, open - 1);
    } else {
        filePart = colon > 0 ? errorText.substr(0, colon - 1) : errorText;
    }
    if (errorLine_ < 0) return;
    TScriptEditorFile* file = CurrentFile();
    if (!file) return;
    const std::string own = Lower(std::string(ResRefToString(file->Name).Text()) + ".kss");
    // Both sides are in lower case, so a difference in case does not make the tab's own script
    // look like an included one.
    if (Lower(filePart) == own) {
        MarkLine(currentEditor_, errorLine_);
        return;
    }
    // The error lies in an included script; only a script's resource name is opened.
    std::string include = filePart;
    const size_t dot = include.rfind('.');
    if (dot != std::string::npos) include.erase(dot);
    if (!IsSafeScriptName(include)) return;
    const int index = OpenScript(CExoString(include.c_str()));
    SelectTab(index, false);
    // The mark goes into the editor of the included script's tab, not the one that was compiled.
    TSEdit* editor = File(index)->Editor;
    MarkLine(editor, errorLine_);
    if (editor->CanFocus()) editor->SetFocus();
}

void TdlgScriptEditor::seCompilerDblClick(TObject*) {
    if (!lastCompileFailed_ || !currentEditor_) return;
    currentEditor_->BookmarkSpecialJumpTo();
    if (currentEditor_->CanFocus()) currentEditor_->SetFocus();
}
