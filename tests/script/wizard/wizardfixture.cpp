/*
 * Builds a small world for the wizard to run in and takes it down after each test. SetUp writes
 * the 2da tables and the talk table into temporary folders, registers those folders, and then
 * loads the data through the same services the wizard uses. The loaded tables, the talk table and
 * the message queue are handed over through globals, so they must be in place before Open creates
 * the form and must outlast it. The remaining helpers prepare the texts that the tests compare.
 */
#include "wizardfixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "exobase/c2da.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "support/tlkwriter.h"

namespace krtest {

namespace {

// Rows the lists must leave out sit beside the ones they offer: no name, a name of 0 or
// below, a StrRef beyond the talk table, "****" cells and a class no player may take.
const char* const kClasses = R"(2DA V2.0

   Label    Name   PlayerClass Constant
0  Fighter  900    1           CLASS_TYPE_FIGHTER
1  Wizard   901    1           CLASS_TYPE_WIZARD
2  Keeper   902    0           CLASS_TYPE_WARDKEEPER
3  Broken   ****   1           ****
4  Zero     0      1           CLASS_TYPE_BARD
5  Far      99999  1           CLASS_TYPE_BARD
6  Rogue    903    1           CLASS_TYPE_ROGUE
7  Bard     904    1           CLASS_TYPE_BARD
8  Monk     905    1           CLASS_TYPE_MONK
)";
// Two of these rows are offered, and the list shows Alertness before Toughness. A position in the
// list is therefore not a row number of the table.
const char* const kFeats = R"(2DA V2.0

  LABEL  FEAT  Constant
0 Tough  910   FEAT_TOUGHNESS
1 Alert  911   FEAT_ALERTNESS
2 Bad    -5    FEAT_CLEAVE
3 Empty  ****  ****
)";
// Male is row 0 here but comes second in the list. The last row has neither name nor constant.
const char* const kGenders = R"(2DA V2.0

  NAME  CONSTANT
0 920   GENDER_MALE
1 921   GENDER_FEMALE
2 ****  ****
)";
// Beast has a proper name and constant, but PlayerRace 0 keeps it out of the list of player races.
const char* const kRaces = R"(2DA V2.0

  Label  Name  PlayerRace Constant
0 Dwarf  930   1          RACIAL_TYPE_DWARF
1 Elf    931   1          RACIAL_TYPE_ELF
2 Beast  932   0          RACIAL_TYPE_BEAST
3 Ghost  0     0          ****
)";
const char* const kSkills = R"(2DA V2.0

  Label  Name  Constant
0 Hide   940   SKILL_HIDE
1 Lore   941   SKILL_LORE
2 Spot   942   SKILL_SPOT
)";

// The talk table, by StrRef. It has no entry for 99999, which the class row "Far" refers to.
std::map<uint32_t, std::string> Texts() {
    std::map<uint32_t, std::string> texts = {
        {900, "Fighter"}, {901, "Wizard"}, {902, "Keeper"}, {903, "Rogue"}, {904, "Bard"}, {905, "Monk"},
        {910, "Toughness"}, {911, "Alertness"}, {920, "Male"}, {921, "Female"}, {930, "Dwarf"}, {931, "Elf"},
        {932, "Beast"}, {940, "Hide"}, {941, "Lore"}, {942, "Spot"},
        {63408, "Equal to"}, {67652, "Not equal to"}, {63407, "Less than"}, {63406, "Greater than"},
        {10514, "Integer"}, {10515, "Float"}, {10516, "String"}, {10517, "Int constant"}, {10518, "Float constant"},
        {10519, "String constant"}, {10520, "Int variable"}, {10521, "Float variable"}, {10522, "String variable"},
        {63390, "Overwrite %s?"}, {63391, "Question"}, {67443, "Any"}};
    // The comment lines of the scripts and the refusals read "c" and their StrRef.
    for (uint32_t strRef : {10606u, 10607u, 10608u, 10609u, 10610u, 10613u, 10615u, 10684u, 10685u, 10686u,
                            10687u, 10691u, 10710u, 53089u, 63403u, 63404u, 63405u, 66425u, 66426u, 66746u,
                            68790u, 10523u, 10524u, 66722u, 66727u, 63409u})
        texts[strRef] = "c" + std::to_string(strRef);
    return texts;
}

// Binary mode keeps the line ends as they are on every platform. The stream is a temporary, so the
// file is closed and complete when the function returns.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The caller owns the table, and TearDown deletes it. The table is found by name, so its folder
// has to be registered first.
C2DA* LoadedTable(const char* name) {
    auto* table = new C2DA(CResRef(name));
    table->Load();
    return table;
}

}  // namespace

void ScriptWizardTest::SetUp() {
    data = folder.MakeSubfolder("data");
    work = folder.MakeSubfolder("work");
    tables = folder.MakeSubfolder("tables");
    const std::string scripts = folder.MakeSubfolder("scripts");
    // The talk table is opened below as "HD0:dialog", which needs this alias.
    services.AddFolderAlias("HD0", data);
    for (const char* name : {"krscript", "kr_i0_tool", "kr_i0_generic", "kr_i0_plot"})
        std::filesystem::copy_file(std::string(KR_SAMPLE_SCRIPTS_DIR) + "/" + name + ".kss",
                                   scripts + "/" + name + ".kss");
    WriteText(tables + "/classes.2da", kClasses);
    WriteText(tables + "/feat.2da", kFeats);
    WriteText(tables + "/gender.2da", kGenders);
    WriteText(tables + "/racialtypes.2da", kRaces);
    WriteText(tables + "/skills.2da", kSkills);
    ASSERT_TRUE(services.AddResourceFolder("TABLES", tables));
    ASSERT_TRUE(services.AddResourceFolder("SCRIPTS", scripts));
    ASSERT_TRUE(services.AddResourceFolder("WORKTEMP", work));
    ASSERT_TRUE(WriteTlkPair(data, "dialog", TlkFromTexts(Texts()), nullptr));
    tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("HD0:dialog")));
    // A plain pointer to what tlk owns, which is why TearDown clears it before the reset.
    g_pTlkTable = tlk.get();
    cache.ClassesTable = LoadedTable("classes");
    cache.FeatTable = LoadedTable("feat");
    cache.GenderTable = LoadedTable("gender");
    cache.RacialTypesTable = LoadedTable("racialtypes");
    cache.SkillsTable = LoadedTable("skills");
    g_pTwoDimArrays = &cache;
    // From here on, messages sent to the queue land in posted, where the tests count them.
    queue.AddStringList(&posted);
    ToolsetGlobals.MessageQueue = &queue;
}

void ScriptWizardTest::TearDown() {
    // The form goes first, while the tables and the talk table it was opened with still exist.
    // Pending messages are handled next, and then no form may be left open.
    if (wizard != nullptr) wizard->Free();
    wizard = nullptr;
    driver.ProcessMessages();
    plat::testkit::CheckNoFormsLeftOpen();
    ToolsetGlobals.MessageQueue = nullptr;
    g_pTwoDimArrays = nullptr;
    for (C2DA** table : {&cache.ClassesTable, &cache.FeatTable, &cache.GenderTable, &cache.RacialTypesTable,
                         &cache.SkillsTable}) {
        // The global pointer to the cache is already cleared at this point, so nothing can reach a
        // deleted table through it.
        delete *table;
        *table = nullptr;
    }
    g_pTlkTable = nullptr;
    tlk.reset();
}

// Replaces the stored pointer without freeing the old form, so a test that opens a second wizard
// must free the first one itself. A negative kind leaves the script kind unset.
TdlgScriptWizard* ScriptWizardTest::Open(int32_t kind) {
    wizard = new TdlgScriptWizard(nullptr);
    wizard->Show();
    driver.ProcessMessages();
    if (kind >= 0) wizard->SetScriptKind(kind);
    return wizard;
}

// Reads line by line and puts back the line end that getline removes. A text without a final line
// end gets one too many, which is taken off again: "a\nb" grows to "a\nb\n" and ends as "a\nb".
std::string ScriptWizardTest::Masked(const std::string& text) {
    std::istringstream lines(text);
    std::string line, masked;
    while (std::getline(lines, line)) {
        if (line.rfind("//:: Created On: ", 0) == 0) line = "//:: Created On: *";
        masked += line + "\n";
    }
    if (!text.empty() && text.back() != '\n') masked.pop_back();
    return masked;
}

// The expected header with the date already masked. Its first rule has 47 slashes after the
// colons, one more than the others.
std::string ScriptWizardTest::Header(const std::string& name) {
    const std::string rule = "//::" + std::string(46, '/') + "\n";
    return "//::" + std::string(47, '/') + "\n//:: FileName " + name + "\n" + rule + rule +
           "//:: Created By: Script Wizard\n//:: Created On: *\n" + rule;
}

// A missing file gives an empty string, not an error, and the tests rely on that to notice a
// script that did not compile.
std::string ScriptWizardTest::WorkFile(const std::string& name) const {
    std::ifstream file(work + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace krtest
