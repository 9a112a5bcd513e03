// The side bar: what the identifier specification and the current script
// declare, the templates, the filter, the Help page and context help.
#include <algorithm>

#include "editor/dlgscripteditor.h"
#include "editor/dlgscripteditor_internal.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/process.h"
#include "plat/ui/dialogs.h"
#include "sedit/seditcompletionlist.h"
#include "sedit/seditkrscript.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace scripteditor;

namespace {

std::vector<std::string> ToLines(const plat::rtl::TStrings& lines) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i) out.push_back(Narrow(lines.Get(i)));
    return out;
}

void* AsOrigin(int32_t origin) { return reinterpret_cast<void*>(static_cast<intptr_t>(origin)); }

void FillList(TListBox* list, const std::vector<std::string>& names, const std::vector<int32_t>* origins,
              const std::string& filter) {
    list->Items().BeginUpdate();
    list->Items().Clear();
    for (size_t i = 0; i < names.size(); ++i) {
        if (!filter.empty() && Lower(names[i]).find(filter) == std::string::npos) continue;
        list->Items().AddObject(Wide(names[i]), AsOrigin(origins ? (*origins)[i] : 0));
    }
    list->Items().EndUpdate();
}

// Letters, digits and "-._~" stay; every other byte becomes "%XX".
std::string PercentEncoded(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int IndexIn(const std::vector<std::string>& names, const std::string& name) {
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
}

std::string SelectedText(TListBox* list) {
    if (list->Count() == 0) return std::string();
    const int index = list->ItemIndex() >= 0 ? list->ItemIndex() : 0;
    return Narrow(list->Items().Get(index));
}

}  // namespace

void TdlgScriptEditor::ParseIdentifiers(TScriptIdentSpec& set, plat::rtl::TStrings& lines, bool scriptMode,
                                        const CExoString& ownName) {
    TScriptDeclarationSources sources;
    sources.ReadScript = [this](const std::string& name, std::vector<std::string>& out) {
        plat::rtl::TStringList read;
        const std::string key = Lower(name);
        const bool warned = IndexIn(missingIncludesReported_, key) >= 0;
        const bool ok = ReadScriptLines(CExoString(name.c_str()), read, !warned);
        if (!ok && !warned) missingIncludesReported_.push_back(key);
        out = ToLines(read);
        return ok;
    };
    sources.ReportLoop = [this](const std::string& name, const std::vector<std::string>& chain) {
        std::string text = std::string(FormatTlkString(67228, name).Text()) + name + "\n";
        for (const std::string& entry : chain) text += entry + "\n";
        text += "\n";
        text += GetTlkString(67229).Text();
        seHelp->SetText(Wide(text));
        ShowPage(tsHelp);
        if (!includeLoopReported_) {
            Box(this, GetTlkString(67230), GetTlkString(63840), MB_OK);
            includeLoopReported_ = true;
        }
    };
    ParseScriptIdentifiers(set, ToLines(lines), scriptMode, sources, ownName.Text() ? ownName.Text() : "");
}

void TdlgScriptEditor::LoadSpecification() {
    includeLoopReported_ = false;
    plat::rtl::TStringList lines;
    ReadScriptLines(CExoString("krscript"), lines);
    highlighter_->AddEngineStructures(&lines);
    ParseIdentifiers(specification_, lines, false);
    FillList(lbFunctions, specification_.FunctionNames, &specification_.FunctionOrigins, std::string());
    FillList(lbConstants, specification_.ConstantNames, &specification_.ConstantOrigins, std::string());
}

void TdlgScriptEditor::RebuildSideBar() {
    merged_.Clear();
    merged_.Append(specification_);
    const TScriptEditorFile* file = CurrentFile();
    if (file) merged_.Append(file->Identifiers);
    FillList(lbFunctions, merged_.FunctionNames, &merged_.FunctionOrigins, std::string());
    FillList(lbConstants, merged_.ConstantNames, &merged_.ConstantOrigins, std::string());
    FillList(lbVariables, merged_.VariableNames, nullptr, std::string());
    plat::rtl::TStringList all;
    for (TListBox* list : {lbFunctions, lbConstants, lbVariables})
        for (int i = 0; i < list->Count(); ++i) all.Add(list->Items().Get(i));
    all.Sort();
    completionList->SetItems(&all);
}

void TdlgScriptEditor::ReparseCurrentScript() {
    TScriptEditorFile* file = CurrentFile();
    if (!file || !currentEditor_) return;
    includeLoopReported_ = false;
    plat::rtl::TStringList lines;
    currentEditor_->GetLines(&lines);
    file->Identifiers.Clear();
    ParseIdentifiers(file->Identifiers, lines, true, CExoString(file->Name.CopyToString()));
    includeLoopReported_ = false;
    RebuildSideBar();
}

void TdlgScriptEditor::ShowPage(TTabSheet* page) { pcInfo->SetActivePage(page); }

void TdlgScriptEditor::ShowFunctionHelp(int index) {
    seHelp->DeleteAll();
    if (index < 0 || index >= static_cast<int>(merged_.FunctionNames.size())) return;
    ShowPage(tsHelp);
    const size_t i = static_cast<size_t>(index);
    std::string text;
    if (!merged_.Descriptions[i].empty()) text = merged_.Descriptions[i] + "\n";
    text += merged_.ReturnTypes[i] + merged_.FunctionNames[i] + merged_.ParameterLists[i];
    seHelp->SetText(Wide(text));
    seHelp->SetCaretXY({0, 0});
    seHelp->ScrollToCaret();
}

void TdlgScriptEditor::ShowDeclaration(int index, const std::vector<std::string>& declarations) {
    if (index < 0 || index >= static_cast<int>(declarations.size())) {
        seHelp->DeleteAll();
        return;
    }
    ShowPage(tsHelp);
    seHelp->SetText(Wide(declarations[static_cast<size_t>(index)]));
    seHelp->SetCaretXY({0, 0});
    seHelp->ScrollToCaret();
}

void TdlgScriptEditor::lbFunctionsClick(TObject*) {
    ShowFunctionHelp(IndexIn(merged_.FunctionNames, SelectedText(lbFunctions)));
}

void TdlgScriptEditor::lbConstantsClick(TObject*) {
    ShowDeclaration(IndexIn(merged_.ConstantNames, SelectedText(lbConstants)), merged_.ConstantDeclarations);
}

void TdlgScriptEditor::lbVariablesClick(TObject*) {
    ShowDeclaration(IndexIn(merged_.VariableNames, SelectedText(lbVariables)), merged_.VariableDeclarations);
}

void TdlgScriptEditor::ShortcutListDblClick(TObject* sender) {
    auto* list = dynamic_cast<TListBox*>(sender);
    if (!list || !currentEditor_) return;
    currentEditor_->EditReplaceSelection(Wide(SelectedText(list)));
    if (currentEditor_->CanFocus()) currentEditor_->SetFocus();
    currentEditor_->ScrollToCaret();
}

void TdlgScriptEditor::lbShortcutsDrawItem(TObject* sender, int index, TFontStyles& style) {
    auto* list = dynamic_cast<TListBox*>(sender);
    const bool declaredByTheScript = list && list->Items().Objects(index) != nullptr;
    style = static_cast<TFontStyles>(declaredByTheScript ? (style | fsBold) : (style & ~fsBold));
}

void TdlgScriptEditor::ShortcutListMouseMove(TObject* sender, TShiftState, int x, int y) {
    auto* list = dynamic_cast<TListBox*>(sender);
    if (!list) return;
    const int index = list->ItemAtPos({x, y}, true);
    list->SetHint(index >= 0 ? list->Items().Get(index) : UString());
}

void TdlgScriptEditor::ShortcutsKeyDown(TObject* sender, uint16_t& key, TShiftState) {
    if (key != VK_F1) return;
    const std::string text = SelectedText(dynamic_cast<TListBox*>(sender));
    if (sender == lbFunctions) OpenContextHelp("final.html#", text);
    else if (sender == lbConstants) OpenContextHelp("constantfinal.html#", text);
    else if (sender == lbTemplates) OpenContextHelp("templatefinal.html#", text);
    else if (sender == lbVariables) OpenContextHelp(std::string(), std::string());
    key = 0;
}

void TdlgScriptEditor::OpenContextHelp(const std::string& page, const std::string& fragment) {
    // Without a help location there is nothing to open.
    if (helpBase_.empty()) return;
    std::string address = helpBase_ + page;
    if (!page.empty()) address += PercentEncoded(fragment);
    plat::sys::ShellOpen(address);
}

void TdlgScriptEditor::lbTemplatesClick(TObject*) {
    ShowPage(tsHelp);
    const std::string name = SelectedText(lbTemplates);
    seHelp->DeleteAll();
    if (!name.empty()) seHelp->LoadFromFile(templatesFolder_ + "\\" + name + ".txt");
}

void TdlgScriptEditor::lbTemplatesDblClick(TObject*) {
    if (!currentEditor_) return;
    currentEditor_->EditReplaceSelection(seHelp->GetText());
    if (currentEditor_->CanFocus()) currentEditor_->SetFocus();
    currentEditor_->ScrollToCaret();
}

void TdlgScriptEditor::actFilterExecute(TObject*) {
    const std::string filter = Lower(Narrow(plat::rtl::AnsiLowerCase(eFilter->Text())));
    TTabSheet* page = pcShortcuts->ActivePage();
    if (page == tsFunctions) FillList(lbFunctions, merged_.FunctionNames, &merged_.FunctionOrigins, filter);
    else if (page == tsConstants) FillList(lbConstants, merged_.ConstantNames, &merged_.ConstantOrigins, filter);
    else if (page == tsVariables) FillList(lbVariables, merged_.VariableNames, nullptr, filter);
}

void TdlgScriptEditor::eFilterKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == VK_RETURN || key == 10) {
        key = 0;
        actFilter->Execute();
    }
}

void TdlgScriptEditor::seCodeDblClick(TObject*) {
    if (!currentEditor_) return;
    const std::string text = Narrow(currentEditor_->GetSelectedText());
    int index = IndexIn(merged_.FunctionNames, text);
    if (index >= 0) {
        ShowFunctionHelp(index);
        return;
    }
    index = IndexIn(merged_.ConstantNames, text);
    if (index >= 0) {
        ShowDeclaration(index, merged_.ConstantDeclarations);
        return;
    }
    index = IndexIn(merged_.VariableNames, text);
    if (index >= 0) ShowDeclaration(index, merged_.VariableDeclarations);
}

void TdlgScriptEditor::seCodeCompletion(std::string& text) {
    if (lbFunctions->Items().IndexOf(Wide(text)) < 0) return;
    ShowFunctionHelp(IndexIn(merged_.FunctionNames, text));
    text += "(";
}

void TdlgScriptEditor::actShortcutsReparseExecute(TObject*) { ReparseCurrentScript(); }
