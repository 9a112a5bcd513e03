/*
 * Maintains the item-acquired script that plots share and removes a plot's traces from the work
 * folder. SetAcquireScript picks the script and loads its lines, PrepareAcquireScript finds or
 * builds the marked region and sets AcquireInsertLine, and AddAcquireLine inserts there; they run
 * in that order, since the later ones use the lines or the index left by the earlier. Edits stay
 * in memory until SaveScriptLines writes them. DeletePlot deletes generated files, takes the
 * plot's category out of the journal and strips its calls from the script.
 */
#include "plot/plotacquire.h"

#include <algorithm>
#include <memory>

#include "services/reshelperini.h"
#include "compiler/scriptcompiler.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "module/resourcefilename.h"
#include "plat/sys/file.h"
#include "plot/journal.h"
#include "plot/plotscripts.h"
#include "plot/plotsummary.h"
#include "script/scriptcreator.h"
#include "services/tlkstrings.h"

namespace {

constexpr uint16_t kPlotFileType = 2065;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string IncludeLine() { return std::string("#include \"") + kPlotWizardInclude + "\""; }

CExoString Exo(const std::string& text) { return CExoString(text.c_str(), static_cast<int>(text.size())); }

// The same StrRef and the same texts in every language and gender, both ways.
bool SameLocString(const CExoLocString& a, const CExoLocString& b) {
    // With equal counts one pass is enough: if both texts of a are found in b and b holds two, b
    // has no third that differs.
    if (a.StrRef != b.StrRef || a.GetStringCount() != b.GetStringCount()) return false;
    for (int32_t i = 0; i < a.GetStringCount(); ++i) {
        int32_t language = 0;
        uint8_t gender = 0;
        CExoString text;
        CExoString other;
        if (!a.GetStringByIndex(i, language, text, gender)) return false;
        if (!b.GetString(language, other, gender) || !(other == text)) return false;
    }
    return true;
}

// Deletes "<work folder>\<name>.<extension of type>" when the name is a plain resource name.
void DeleteWorkFile(const CExoString& name, int32_t type) {
    if (!g_pExoBase || !g_pExoBase->Aliases || !IsSafePlotResource(name, type)) return;
    const CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    CExoString path;
    const CExoString extension = CExoString(".") + ExoExtensionOfType(static_cast<uint16_t>(type));
    // The file as the program writes it, and as an older plot may have left it.
    if (folder.IsEmpty()) return;
    // Both names are tried, not one or the other, because a file may exist under each; a failed
    // delete is ignored.
    if (NewResourceFilePath(folder, name, extension, path)) plat::sys::DeleteFile(path.Text());
    if (ResourceFilePath(folder, name, extension, path)) plat::sys::DeleteFile(path.Text());
}

}  // namespace

void LoadScriptLines(const CResRef& resRef, std::vector<CExoString>& lines) {
    lines.clear();
    if (!g_pExoResMan || resRef.IsEmpty() || !g_pExoResMan->Exists(resRef, kPlotTypeScriptSource)) return;
    CResHelperKSS source;
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (!source.GetResource(resRef.CopyToString(), &bytes, &size)) return;
    std::string text(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
    source.Release();
    // The text ends at a NUL, as any text does.
    text.resize(std::min(text.find('\0'), text.size()));
    for (const std::string& line : SplitScriptLines(text)) lines.push_back(Exo(line));
}

bool SaveScriptLines(const CResRef& resRef, const std::vector<CExoString>& lines) {
    std::string text;
    for (const CExoString& line : lines) {
        text += line.Text();
        text += '\n';
    }
    return WriteScriptSource(resRef, text);
}

bool SkipBlankAndComments(const std::string& text) {
    bool inBlock = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (inBlock) {
            if (c == '*' && next == '/') {
                inBlock = false;
                ++i;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') continue;
        // Meant for the rest of a single line: a line comment ends the search, without looking
        // past a line break.
        if (c == '/' && next == '/') return false;
        if (c == '/' && next == '*') {
            inBlock = true;
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

void TPlotSummary::SetAcquireScript(const CResRef& resRef) {
    AcquireScript = resRef;
    AcquireScriptLines = std::make_unique<std::vector<CExoString>>();
    if (resRef.IsSet()) {
        LoadScriptLines(resRef, *AcquireScriptLines);
        return;
    }
    // No script was named: the lines stay empty, which makes PrepareAcquireScript build a new
    // script, and the default name gives way to a unique one when a source already has it.
    const CResRef defaultName(kDefaultAcquireScript);
    AcquireScript = defaultName;
    if (g_pExoResMan && g_pExoResMan->Exists(defaultName, kPlotTypeScriptSource))
        g_pExoResMan->MakeUniqueResRef(defaultName, kPlotTypeScriptSource, AcquireScript);
}

int32_t TPlotSummary::PrepareAcquireScript() {
    if (!AcquireScriptLines) AcquireScriptLines = std::make_unique<std::vector<CExoString>>();
    std::vector<CExoString>& lines = *AcquireScriptLines;
    const bool existing = AcquireScript.IsSet() && !lines.empty() && !(lines.size() == 1 && lines[0].IsEmpty());
    if (!existing) {
        TScriptCreator creator;
        std::string text;
        creator.AddInclude(&text, kPlotWizardInclude);
        creator.BeginMain(&text);
        creator.AddLine(text, kManagedCodeBegins);
        // Counted between adding the two markers, so that the index falls inside the managed
        // region.
        AcquireInsertLine = static_cast<int32_t>(SplitScriptLines(text).size());
        creator.AddLine(text, kManagedCodeEnds);
        creator.EndBlock(&text);
        lines.clear();
        for (const std::string& line : SplitScriptLines(text)) lines.push_back(Exo(line));
        return kAcquireScriptNew;
    }

    // Stays -1 on the two failing returns below, which makes AddAcquireLine do nothing.
    AcquireInsertLine = -1;
    int32_t includeLine = -1, mainLine = -1, beginLine = -1, endLine = -1;
    const int32_t count = static_cast<int32_t>(lines.size());
    for (int32_t i = 0; i < count; ++i) {
        const std::string line = TrimScriptLine(lines[static_cast<size_t>(i)].Text());
        if (includeLine < 0 && StartsWith(line, "#include ")) {
            const std::string rest = TrimScriptLine(line.substr(9));
            const std::string name = std::string("\"") + kPlotWizardInclude + "\"";
            if (StartsWith(rest, name.c_str()) && !SkipBlankAndComments(rest.substr(name.size()))) includeLine = i;
        }
        // Markers count only after main's opening brace, and an end marker only after a begin
        // marker, so the unbalanced result means a begin without its end.
        if (mainLine >= 0) {
            if (beginLine < 0) {
                if (StartsWith(line, kManagedCodeBegins)) beginLine = i;
            } else if (endLine < 0) {
                if (StartsWith(line, kManagedCodeEnds)) endLine = i;
            }
            continue;
        }
        if (!StartsWith(line, "void ") || !StartsWith(TrimScriptLine(line.substr(5)), "main()")) continue;
        if (i + 1 >= count) continue;
        const std::string brace = TrimScriptLine(lines[static_cast<size_t>(i + 1)].Text());
        // The brace has to stand on the line after main() with nothing but blanks or comments
        // behind it, because the insert positions below are counted in whole lines.
        if (!StartsWith(brace, "{") || SkipBlankAndComments(brace.substr(1))) continue;
        mainLine = i;
        ++i;  // the brace line
    }
    if (mainLine < 0) return kAcquireScriptNoMain;
    if ((beginLine >= 0) != (endLine >= 0)) return kAcquireScriptUnbalanced;
    if (includeLine < 0 || includeLine >= mainLine) {
        lines.insert(lines.begin() + mainLine, Exo(IncludeLine()));
        // The inserted line pushes the rest down: main at 3 with markers at 5 and 8 becomes 4, 6
        // and 9.
        ++mainLine;
        if (beginLine >= 0) {
            ++beginLine;
            ++endLine;
        }
    }
    if (beginLine < 0) {
        // Two past main is the line after its brace: with main at 4 the markers go to 6 and 7, and
        // new lines are inserted at 7, between them.
        beginLine = mainLine + 2;
        lines.insert(lines.begin() + beginLine, CExoString("\t") + CExoString(kManagedCodeBegins));
        lines.insert(lines.begin() + beginLine + 1, CExoString("\t") + CExoString(kManagedCodeEnds));
    }
    AcquireInsertLine = beginLine + 1;
    return kAcquireScriptReady;
}

void TPlotSummary::AddAcquireLine(const CExoString& line) {
    if (AcquireInsertLine < 0 || !AcquireScriptLines) return;
    std::vector<CExoString>& lines = *AcquireScriptLines;
    // The index is not advanced, so a second line added goes above the first; the minimum keeps
    // the position inside a list that has shrunk since.
    const size_t at = std::min(static_cast<size_t>(AcquireInsertLine), lines.size());
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), CExoString("\t") + line);
}

bool TPlotSummary::DeletePlot() {
    if (WizCreated) {
        for (const TPlotNamedValue& resource : ResList)
            if (!IsKept(resource.Name, resource.Value)) DeleteWorkFile(resource.Name, resource.Value);

        Journal = std::make_unique<TJournalFile>();
        JournalCategory = nullptr;
        // When this fails the journal has no categories, the loop finds nothing and Save is not
        // reached, so the file stays as it is.
        Journal->Load();
        for (int32_t i = 0; i < Journal->GetCategoryCount(); ++i) {
            const TJournalCategory* category = Journal->GetCategory(i);
            // Tag and name must both match, so another quest with the same tag survives. The loop
            // ends at the first match, so the indices shifted by the deletion are not used.
            if (category->Tag == JournalTag && SameLocString(category->Name, JournalName)) {
                Journal->DeleteCategory(i);
                Journal->Save();
                break;
            }
        }
        Journal.reset();

        if (AcquireScriptLines) {
            // The closing quote belongs to the match: prefix "ab_" finds "ab_state" but leaves
            // "ab_state2" alone.
            const std::string call =
                std::string("PWSetMinLocalIntAndJournalForItemAcquired(\"") + NamePrefix.Text() + "state\"";
            std::vector<CExoString>& lines = *AcquireScriptLines;
            for (size_t i = 0; i < lines.size();) {
                const std::string line = TrimScriptLine(lines[i].Text());
                if (line == kManagedCodeEnds) break;
                // Erasing moves the next line to i, so i advances only when the line is kept.
                if (StartsWith(line, call.c_str())) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                else ++i;
            }
            if (SaveScriptLines(AcquireScript, lines)) {
                // Rescanned before compiling, so that the resource manager knows the script source
                // just written.
                if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
                CScriptCompiler compiler;
                SetUpPlotCompiler(compiler);
                compiler.SetCompileConditional(0);
                compiler.CompileFile(AcquireScript.CopyToString());
            }
        }
    }
    // The plot's own file goes even when WizCreated is false and the steps above were passed over.
    if (PlotResRef.IsSet()) DeleteWorkFile(PlotResRef.CopyToString(), kPlotFileType);
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    return true;
}
