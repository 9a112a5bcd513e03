// The builder on copies of the sample's sources: an intact copy builds the same bytes as the
// build did, and each kind of broken source fails the build naming its file and line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/samplegamefixture.h"
#include "support/scratchfolder.h"

namespace {

namespace fs = std::filesystem;

// Drives the builder as a separate program and judges it from outside: by its exit status, its
// error text and the files it leaves. SetUp gives each test its own source tree in a scratch
// folder, Replace damages one file of that tree, and Build runs the program over it and fills
// `errors`, so `errors` is worth reading only after Build. The broken-source test puts the tree
// back before each case, while the output folder stays shared by all of its cases.
class SampleBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        sources = folder.HostPath() + "/sources";
        // The sources sit in subfolders such as 2da and gff/blueprints, which a copy without the
        // recursive option would not carry over whole. A copy that fails throws, so no test body
        // runs on half a tree.
        fs::copy(KR_SAMPLEGAME_SOURCES, sources, fs::copy_options::recursive);
    }

    // Runs the builder into "<scratch>/out"; its error output lands in `errors`.
    int Build() {
        // The single quotes keep a path with spaces as one argument to the shell; a path holding a
        // single quote itself would end the argument early. Redirecting with 2> empties errors.txt
        // on each run, so messages of an earlier case cannot satisfy a later one.
        const std::string command = std::string("'") + KR_SAMPLEGAME_BUILDER + "' '" + sources + "' '" +
                                    folder.HostPath() + "/out' 2> '" + folder.HostPath() + "/errors.txt'";
        // This is the raw status of std::system, which need not equal the program's exit code, so
        // callers compare it with zero and nothing else.
        const int status = std::system(command.c_str());
        errors = krtest::ReadTextFile(folder.HostPath() + "/errors.txt");
        return status;
    }

    // Changes the first match only, so `from` has to be long enough to pick out the right line.
    // Text that is not found is a fatal failure, but that leaves just this function: the calling
    // test carries on. With `from` equal to `to` the file keeps its text and the call merely
    // confirms that the text is there.
    void Replace(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = krtest::ReadTextFile(sources + "/" + file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " not in " << file;
        text.replace(at, from.size(), to);
        // Binary mode keeps line ends such as the "\r\n" of set/toldset.set as they were read. The
        // unnamed stream closes at the end of the statement, so the text is written out before
        // Build starts the program.
        std::ofstream(sources + "/" + file, std::ios::binary | std::ios::trunc) << text;
    }

    krtest::ScratchFolder folder;
    std::string sources;
    std::string errors;
};

TEST_F(SampleBuilder, IntactCopyBuildsTheSameBytes) {
    ASSERT_EQ(Build(), 0) << errors;
    for (const char* file : {"samplegame/data/krv_base.key", "samplegame/data/base_2da.vlt",
                             "samplegame/data/base_gui.vlt", "samplegame/data/base_models.vlt", "samplegame/data/dialog.tlk",
                             "sampleuser/patch/samplepatch.erf"}) {
        // The listed paths begin with samplegame/ or sampleuser/, two sibling folders, hence the
        // step up to the parent. This needs KR_SAMPLEGAME_DIR to have no trailing slash, since
        // parent_path would then only strip the slash.
        const std::string built = krtest::ReadTextFile(fs::path(KR_SAMPLEGAME_DIR).parent_path().string() + "/" + file);
        // Two empty texts would compare equal below, so the reference must hold something for the
        // comparison to mean anything.
        EXPECT_FALSE(built.empty()) << file;
        EXPECT_TRUE(built == krtest::ReadTextFile(folder.HostPath() + "/out/" + file)) << file;
    }
}

TEST_F(SampleBuilder, BrokenSourcesFailWithFileAndLine) {
    // `message` is matched as a substring. The line numbers in it count lines of the damaged
    // source, so adding a line higher up in a sample file means updating its cases here.
    struct Case {
        const char* name;
        const char* file;
        const char* from;
        const char* to;
        const char* message;  // expected in the error output
    };
    // Taking the 2 from "1 TINY    2" leaves one cell after the row number, hence "row has 1
    // cells". The misspelt portrait is padded to the same 14 characters, so the columns after it
    // stay in place.
    const Case cases[] = {
        {"2DA without its header", "2da/gender.2da", "2DA V2.0\n", "", "2da/gender.2da:1: error: a 2DA begins"},
        {"row with a missing cell", "2da/creaturesize.2da", "1 TINY    2", "1 TINY", "2da/creaturesize.2da:5: error: row has 1 cells"},
        {"resref over 16 characters", "gff/blueprints/kr_wp_note.gfft", "TemplateResRef RESREF kr_wp_note",
         "TemplateResRef RESREF kr_wp_note_far_too_long", "kr_wp_note.gfft:4: error: resref"},
        {"file name over 16 characters", "2da/precedence_ovr.2da", "key", "key",  // renamed below
         "is empty or over 16 characters"},
        {"duplicate name and type in one archive", "2da/visualeffects.2da", "Sample_Glow", "Sample_Glow",
         "is already in samplegame/data/base_2da.vlt"},
        {"reference to a missing blueprint", "2da/doortypes.2da", "kr_door_tsample", "kr_door_gone",
         "2da/doortypes.2da:5: error: TemplateResRef names missing 'kr_door_gone.utd'"},
        {"reference to a missing item", "gff/blueprints/kr_chest001.gfft", "InventoryRes RESREF kr_amulet001",
         "InventoryRes RESREF kr_nothing", "kr_chest001.gfft:62: error: InventoryRes names missing 'kr_nothing.uti'"},
        {"module plot naming a missing cast blueprint", "module/quests/kr_lost_amulet.gfft", "ResRef RESREF kr_chest001",
         "ResRef RESREF kr_chest999", "kr_lost_amulet.gfft:28: error: ResRef names missing 'kr_chest999.utc|utd|utp|uti'"},
        {"plot template embedding a blueprint of no file", "gff/plots/kr_amulet_tmpl.gfft",
         "TemplateResRef RESREF kr_amulet001", "TemplateResRef RESREF kr_amulet999",
         "error: TemplateResRef names missing 'kr_amulet999.utc|utd|utp|uti'"},
        {"portrait missing for a row of portraits", "img/images.txt", "po_hu_elder_m ", "po_hu_eldr_m  ",
         "2da/portraits.2da:8: error: BaseResRef names missing 'po_hu_elder_m.tga'"},
        {"row number past the end of its table", "2da/metamagic.2da", "Still    90206 5", "Still    90206 99",
         "2da/metamagic.2da:10: error: FeatRequired '99' is not a row of feat"},
        {"unknown GFF text type", "gff/blueprints/kr_store001.gfft", "Tag CEXOSTRING", "Tag TEXT",
         "kr_store001.gfft:4: error: unknown GFF type 'TEXT'"},
        {"StrRef without text", "2da/waypoint.2da", "90521", "90999", "2da/waypoint.2da:5: error: StrRef 90999"},
        {"palette caption StrRef without text", "gff/palettes/doorpal.gfft", "STRREF DWORD 7366", "STRREF DWORD 6734",
         "doorpal.gfft:5: error: StrRef 6734 has no talk-table text"},
        {"tileset of another version", "set/tsample.set", "Version=V1.0", "Version=V1.1",
         "set/tsample.set: error: a tileset needs [GENERAL] Type=SET and Version=V1.0"},
        {"tileset without its type", "set/toldset.set", "Type=SET\r\n", "",
         "set/toldset.set: error: a tileset needs [GENERAL] Type=SET"},
        {"ini line under a section without '='", "ini/tmlt_ghostly.ini", "NEWHD=12", "NEWHD 12",
         "ini/tmlt_ghostly.ini:8: error: a line under a section needs '='"},
        {"ini text without a section header", "ini/tmlt_fireblood.ini", "[FIREBLOOD]\n", "",
         "ini/tmlt_fireblood.ini: error: an ini text needs a [section] header"},
        {"box node under a parent not listed before it", "box/boxes.txt", "node:rshoul_g:0,0,0:rshoulder_g",
         "node:rshoul_g:0,0,0:rshoulder", "box/boxes.txt:8: error: node 'rshoul_g' names a parent"},
        {"box of no size", "box/boxes.txt", "c_wisp            creature kr_alpha          0.3",
         "c_wisp            creature kr_alpha          0", "box/boxes.txt:63: error: bad box size"},
        {"wing model missing", "2da/wingmodel.2da", "c_wing_feather", "c_wing_gone",
         "2da/wingmodel.2da:5: error: MODEL names missing 'c_wing_gone.mdl'"},
        {"creature template without its ini resource", "2da/crtemplates.2da", "2 Fireblood", "2 Firebrand",
         "2da/crtemplates.2da:6: error: NAME names missing 'tmlt_Firebrand.ini'"},
        {"blueprint to be absent that exists", "checks.txt", "absent kr_lost_blade uti", "absent kr_blade001 uti",
         "error: 'kr_blade001.uti' is to be absent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Edits, the renamed file and the extra copy would otherwise carry over, and a later case
        // could fail for an earlier case's reason.
        fs::remove_all(sources);
        fs::copy(KR_SAMPLEGAME_SOURCES, sources, fs::copy_options::recursive);
        Replace(c.file, c.from, c.to);
        const std::string name = c.name;
        // The two cases whose `from` equals `to` get their damage here, picked by `name`, so
        // rewording a name in the table must be done here too. "precedence_override" has 19
        // characters against the limit of 16.
        if (name == "file name over 16 characters")
            fs::rename(sources + "/" + c.file, sources + "/2da/precedence_override.2da");
        // The copy's name differs from the first only in case, which needs a file system that
        // tells case apart; the expected message shows that the archive does not.
        if (name == "duplicate name and type in one archive")
            fs::copy_file(sources + "/" + c.file, sources + "/2da/VisualEffects.2da");
        EXPECT_NE(Build(), 0);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        // A failed build must leave no key file. As the output folder is not emptied between
        // cases, a key written by one case can make the later ones fail here as well: look at the
        // first failure.
        EXPECT_FALSE(fs::exists(folder.HostPath() + "/out/samplegame/data/krv_base.key"));
    }
}

}  // namespace
