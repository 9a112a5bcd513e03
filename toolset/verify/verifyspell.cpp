// The spell-check pass of the Build: the designer texts of every GFF file of the work folder
// and of every placed object, each file or object whose texts fail the spelling test one
// line. The test is the editor's spell checker; there is no grammar engine.
#include <strings.h>

#include <set>
#include <string>
#include <vector>

#include "verify/verifymodule.h"
#include "verify/verifymodule_internal.h"
#include "exobase/exobase.h"
#include "exobase/exolocstring.h"
#include "exobase/resgff.h"
#include "module/ifo.h"
#include "objects/displaynames.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "services/dlgprogress.h"
#include "services/fileservices.h"
#include "services/spelling/spelling.h"
#include "services/tlkstrings.h"

using namespace verify;

namespace {

constexpr uint32_t kStrRefSpellCheck = 83466;
constexpr uint16_t kTypeModulePlot = 2065;
constexpr uint16_t kTypePlotTemplate = 2066;
// The answer of ExoTypeOfExtension that SpellCheckPass takes to mean an extension of no known
// type; such a file is passed over.
constexpr uint16_t kTypeUnknown = 0xFFFF;
constexpr uint32_t kFieldLocString = 12;
constexpr uint32_t kFieldStruct = 14;
constexpr uint32_t kFieldList = 15;

// The lists of an instance file, with the kind each stands for.
struct InstanceListLabel {
    const char* label;
    int kind;
};
constexpr InstanceListLabel kInstanceLists[] = {
    {"Creature List", kKindCreature},   {"Door List", kKindDoor},   {"Encounter List", kKindEncounter},
    {"List", kKindItem},                {"Placeable List", kKindPlaceable}, {"SoundList", kKindSound},
    {"StoreList", kKindStore},          {"TriggerList", kKindTrigger},      {"WaypointList", kKindWaypoint},
};

// Turns a resource type into its place in kVerifyKinds, which the options are asked by. The -1 for
// other types matters: SpellCheckPass tests for kind >= 0 before it uses the result.
int KindOfType(uint16_t type) {
    for (int k = 0; k < kVerifyKindCount; ++k)
        if (kVerifyKinds[k] == type) return k;
    return -1;
}

// The line names the words found wrong, so the designer sees what to change.
CExoString SpellingLine(const CExoString& subject, const SpellFinding& finding) {
    std::string line = std::string(subject.Text()) + " - Spelling Errors";
    // The first word follows a colon and the rest follow commas: the subject "inn.are" with the
    // words "teh" and "adn" gives "inn.are - Spelling Errors: teh, adn".
    for (size_t i = 0; i < finding.Words.size(); ++i) line += (i == 0 ? ": " : ", ") + finding.Words[i];
    return CExoString(line.c_str());
}

}  // namespace

// A test that finds nothing, with the same signature as MisspeltWords, so that it can be used
// wherever that one can.
std::vector<std::string> NoMisspeltWords(const CExoString&) { return {}; }

// Without a speller the answer is an empty list, which CheckStructTexts counts as a pass, so a
// missing dictionary gives no lines instead of wrong ones. The words come back in ANSI, because
// the result line is built from narrow strings.
std::vector<std::string> MisspeltWords(const CExoString& text) {
    const spelling::TKRTSpelling* speller = spelling::Speller();
    if (!speller) return {};
    const char* bytes = text.Text() ? text.Text() : "";
    std::vector<std::string> words;
    for (const spelling::TextWord& word :
         speller->Misspelt(std::string_view(bytes, static_cast<size_t>(text.GetLength()))))
        words.push_back(plat::sys::Utf16ToAnsi(word.word));
    return words;
}

namespace {

// Each struct is walked once, so that a file whose structs name each other, or one struct from
// many places, ends.
bool CheckStructTexts(CResGFF& gff, const CResStruct& top, const SpellTest& test, std::set<uint32_t>& walked,
                      SpellFinding& finding) {
    // The set holds struct indexes, and a second visit counts as a pass. No finding is lost by
    // that: a struct that failed on its first visit has already ended the whole walk.
    if (!walked.insert(top.m_nStructIndex).second) return true;
    const uint32_t count = gff.GetFieldCount(&top);
    // This count stands for a struct whose fields can't be counted. Taken as a number it would
    // send the loop through some four billion fields.
    if (count == 0xFFFFFFFF) return true;
    for (uint32_t i = 0; i < count; ++i) {
        const char* rawLabel = gff.GetFieldLabel(&top, i);
        const std::string label = rawLabel ? rawLabel : "";
        const uint32_t type = gff.GetFieldType(&top, nullptr, i);
        if (type == kFieldLocString) {
            // Fields with "Name" anywhere in the label, such as FirstName, are left out, so proper
            // names are not tested as words. The match is case-sensitive.
            if (label.find("Name") != std::string::npos) continue;
            bool found = false;
            const CExoLocString text = gff.GetLocString(&top, label.c_str(), found);
            CExoString shown;
            if (!found || !text.GetText(EditingLanguage, shown, 0)) continue;
            // A text that still equals the talk table entry it refers to was not written by the
            // designer and is skipped. Once it has been edited it differs from the entry and is
            // tested, even if the reference is still set.
            if (text.StrRef != CExoLocString::kNoStrRef && shown == GetTlkString(text.StrRef)) continue;
            std::vector<std::string> words = test ? test(shown) : std::vector<std::string>();
            if (!words.empty()) {
                // The first failing field ends the walk through every level of the recursion. The
                // finding therefore holds the words of one field, and its label is the one in the
                // innermost struct, not a path from the top.
                finding = SpellFinding{CExoString(label.c_str()), std::move(words)};
                return false;
            }
        } else if (type == kFieldStruct) {
            CResStruct child;
            if (gff.GetStruct(&child, &top, label.c_str()) && !CheckStructTexts(gff, child, test, walked, finding))
                return false;
        } else if (type == kFieldList) {
            if (label == "VarTable") continue;
            CResList list;
            if (!gff.GetList(&list, &top, label.c_str())) continue;
            const uint32_t elements = gff.GetListCount(&list);
            for (uint32_t e = 0; e < elements; ++e) {
                CResStruct element;
                // An element that can't be read is stepped over and the walk goes on with the next
                // one.
                if (gff.GetListElement(&element, &list, e) && !CheckStructTexts(gff, element, test, walked, finding))
                    return false;
            }
        }
    }
    return true;
}

}  // namespace

// Each call starts with an empty set of walked structs, so calls on different elements of one file
// don't hide structs from each other. The caller's finding is overwritten on a pass too, and is
// then empty; with a null top it is left as it was.
bool CheckGffTexts(CResGFF& gff, const CResStruct* top, const SpellTest& test, SpellFinding* finding) {
    if (!top) return true;
    std::set<uint32_t> walked;
    SpellFinding found;
    const bool passes = CheckStructTexts(gff, *top, test, walked, found);
    if (finding) *finding = std::move(found);
    return passes;
}

// Lists the files of the work folder, picks those whose type the options ask for, runs
// CheckGffTexts on each and adds at most one line per file. Placed objects are left to
// SpellCheckAreaInstances, which works on one area at a time.
void TdlgVerifyModule::SpellCheckPass() {
    if (IsCancelled()) return;
    stage = "spell";
    const VerifyOptions options = Options();
    plat::rtl::TStringList files;
    FindFilesRecursive(WorkFolder(), CExoString("*.*"), files, false, kAllFileAttributes);

    AdvanceTask();
    progress->SetTaskRange(0, files.Count());
    SetStatus(kStrRefSpellCheck);
    progress->SetTaskPosition(0);
    progress->UpdateTotal();
    Pump();

    for (int i = 0; i < files.Count(); ++i) {
        std::string path = plat::rtl::ToAnsi(files[i]);
        // Lower case makes the extension and the name in the result line uniform whatever the case
        // on disk. The cast is needed because tolower is undefined for negative char values.
        for (char& c : path) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        const std::string fileName = plat::rtl::ExtractFileName(path);
        const size_t dot = fileName.rfind('.');
        if (dot == std::string::npos || dot + 1 == fileName.size()) continue;
        const std::string extension = fileName.substr(dot + 1);
        const uint16_t type = ExoTypeOfExtension(CExoString(extension.c_str()));
        if (type == kTypeUnknown) continue;
        const std::string resRef = fileName.substr(0, dot);
        std::string fileType = extension.substr(0, 4);
        for (char& c : fileType) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // The GFF file type is four characters, in capitals and padded with blanks: "utc" becomes
        // "UTC ".
        fileType.resize(4, ' ');

        SetTask(CExoString(fileName.c_str()));
        bool checked = false;
        const int kind = KindOfType(type);
        // Areas, blueprints, conversations and the module's plot file depend on the options, while
        // journals, plot templates and the information file named "module" are checked in any
        // case. Types that match no branch stay unchecked.
        if (type == kTypeArea) checked = options.spellAreas;
        else if (type == kTypeModuleInfo) checked = strcasecmp(resRef.c_str(), "module") == 0;
        else if (kind >= 0) checked = options.SpellKindInFiles(kind);
        else if (type == kTypeConversation) checked = options.spellConversations;
        else if (type == kTypeJournal || type == kTypePlotTemplate) checked = true;
        else if (type == kTypeModulePlot) checked = options.spellBlueprints;

        if (checked) {
            bool passes = true;
            SpellFinding finding;
            if (type == kTypeModuleInfo && moduleInfo && moduleInfo->GetRes() && moduleInfo->GetRes()->Demand()) {
                // The dialog's own module information.
                CResGFF& gff = *moduleInfo->GetRes();
                CResStruct top;
                passes = !gff.GetTopLevelStruct(&top) || CheckGffTexts(gff, &top, SpellingTest, &finding);
                // Pairs with the Demand in the condition above. The result is already held in
                // passes, so the resource is released whether the texts passed or not.
                gff.Release();
            } else {
                // Also the way taken for the module information when the dialog holds none or its
                // resource can't be demanded. A file that doesn't load leaves passes true and gets
                // no line.
                CResGFF gff(type, fileType.c_str(), CResRef(resRef.c_str()));
                CResStruct top;
                if (gff.IsLoaded() && gff.GetTopLevelStruct(&top))
                    passes = CheckGffTexts(gff, &top, SpellingTest, &finding);
            }
            if (!passes) {
                auto record = std::make_unique<VerifyReport>();
                record->Kind = 2;
                record->Name = CExoString(resRef.c_str());
                record->Type = type;
                record->Field = finding.Field;
                AddLine(SpellingLine(CExoString(fileName.c_str()), finding), std::move(record), true);
            }
        }
        progress->StepTask();
        if (Pump()) break;
    }
}

// Checks the placed objects of one area from its instance file. The line shows currentAreaName
// while the record keeps the resref, so currentAreaName must already belong to this area when the
// method is called.
void TdlgVerifyModule::SpellCheckAreaInstances(const CExoString& areaResRef) {
    const VerifyOptions options = Options();
    CResGFF gff(kTypeInstances, "GIT ", CResRef(areaResRef));
    CResStruct top;
    if (!gff.IsLoaded() || !gff.GetTopLevelStruct(&top)) return;
    for (const InstanceListLabel& entry : kInstanceLists) {
        if (!options.SpellKindInAreas(entry.kind)) continue;
        CResList list;
        if (!gff.GetList(&list, &top, entry.label)) continue;
        const uint16_t type = kVerifyKinds[entry.kind];
        const uint32_t count = gff.GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            SpellFinding finding;
            if (!gff.GetListElement(&element, &list, i) || CheckGffTexts(gff, &element, SpellingTest, &finding))
                continue;
            // The number is the zero-based place in the list, so the fourth door of an area called
            // Docks is shown as "#3" after the area and the type name.
            const std::string subject = std::string("Area '") + currentAreaName.Text() + "': " +
                                        ResourceTypeDisplayName(type).Text() + " #" + std::to_string(i);
            auto record = std::make_unique<VerifyReport>();
            record->Kind = 2;
            record->Name = areaResRef;
            record->Type = type;
            // A double click on the line uses this as an index into the viewer's list of the same
            // type. It must stay the element's place in the file, with the elements that passed or
            // could not be read counted in.
            record->Index = static_cast<int32_t>(i);
            record->Field = finding.Field;
            AddLine(SpellingLine(CExoString(subject.c_str()), finding), std::move(record), true);
        }
    }
}
