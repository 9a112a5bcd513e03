// A module checked and shared in the running editor: the Build dialog finds the sharing module
// clean; the script its gate trigger names is deleted from the contents pane with its reference
// kept, and the next Build lists it as missing and leads from the line to the trigger; the area
// is exported with its dependencies into a package, a second module is made through the module
// and area wizards, the package imported into it and the module saved. The package and the
// saved module file are read back by their own layout, the area's files field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "verify/importexport.h"
#include "verify/verifymodule.h"
#include "dialogs/dlgtriggeredit.h"
#include "frame/framaininventory.h"
#include "module/module.h"
#include "objects/displaynames.h"
#include "objects/gitfile.h"
#include "objects/objectdata.h"
#include "objects/placedbase.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "scenariofixture.h"
#include "services/tlkstrings.h"
#include "support/gffdump.h"
#include "support/scratchfolder.h"
#include "viewer/viewerarea.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

constexpr uint16_t kTypeAre = 2012, kTypeGit = 2023, kTypeGic = 2046, kTypeScript = 2009, kTypeTrigger = 2032,
                   kTypePlaceable = 2044;

std::string AnsiText(const UString& text) { return plat::rtl::ToAnsi(text); }
std::string AnsiText(const CExoString& text) { return text.Text() != nullptr ? text.Text() : ""; }

// Confirms every page of the review dialog: the missing page goes on, every overwrite is taken.
void AcceptReview(TForm& form, Driver& d) {
    auto& dialog = static_cast<TdlgImportExport&>(form);
    for (int step = 0; step < 4 && dialog.ModalResult() == mrNone; ++step) {
        TTabSheet* page = dialog.pcPages->ActivePage();
        if (page == dialog.tsMissing) {
            d.Click(dialog.bMissingContinueYes);
        } else if (page == dialog.tsOverwrite) {
            d.Click(dialog.bOverwriteSelectAll);
            d.Click(dialog.bOverwriteOK);
        } else if (page == dialog.tsComments) {
            d.Click(dialog.bCommentsOK);
        }
    }
}

class CheckShare : public krtest::ScenarioTest {
protected:
    TfraMainInventory* Pane() const { return frame->fraInventory; }
    // The Build dialog of the Build Module command with a press of Build; `look` reads the
    // result lines and may act on them before Done closes it.
    void Build(const std::string& milestone, const std::function<void(TdlgVerifyModule&, Driver&)>& look,
               const std::function<void(ModalScript&)>& more = nullptr) {
        ModalScript script;
        script.Form("TdlgVerifyModule", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgVerifyModule&>(form);
            // Every pass but the spell check, which the settings leave off.
            if (!dialog.xbUnused->Checked()) d.Click(dialog.xbUnused);
            if (!dialog.xbMissing->Checked()) d.Click(dialog.xbMissing);
            if (!dialog.xbCompile->Checked()) d.Click(dialog.xbCompile);
            d.Click(dialog.bVerify);
            Milestone(milestone);
            look(dialog, d);
            d.Click(dialog.bDone);
        });
        if (more) more(script);
        driver.Choose(frame->miVerifyModule);
        script.VerifyAllUsed();
    }
    static std::vector<std::string> Lines(const TdlgVerifyModule& dialog) {
        std::vector<std::string> lines;
        for (int i = 0; i < dialog.lbResults->Items().Count(); ++i) lines.push_back(AnsiText(dialog.lbResults->Items()[i]));
        return lines;
    }
    TTreeNode* ScriptLeaf(const char16_t* name) const { return Pane()->FindChildByText(name, Pane()->ScriptsNode); }
    TTreeNode* AreaNode(const char* resRef) const { return Pane()->FindAreaNode(CResRef(resRef)); }
    void SelectInPane(TTreeNode* node) {
        ASSERT_NE(node, nullptr);
        node->MakeVisible();
        driver.ProcessMessages();
        ASSERT_TRUE(driver.SelectNode(node));
    }
    void PressInPane(uint16_t key) {
        driver.Focus(Pane()->tvMain);
        driver.Key(Pane()->tvMain, key);
        driver.ProcessMessages();
    }
    std::string Work(const std::string& file) const {
        return plat::sys::ToHost(AnsiText(frame->Module->WorkDirectory)) + "/" + file;
    }
    // The tags of the open area's objects of one kind.
    std::vector<std::string> Tags(int kind) const {
        std::vector<std::string> tags;
        if (TInstanceList* list = viewer->InstanceFile->GetInstanceList(kind))
            for (const auto& object : *list)
                if (auto* placed = dynamic_cast<TKRObject*>(object.get())) {
                    tags.push_back(AnsiText(placed->Tag));
                }
        return tags;
    }
};

TEST_F(CheckShare, CleanBrokenExportedAndImported) {
    StartShown();
    {
        ModalScript script;
        AnswerModuleSelect(script, "kr_share");
        driver.Choose(frame->miFileOpen);
        script.VerifyAllUsed();
    }
    ASSERT_NE(frame->Module, nullptr);
    Pane()->ScriptsNode->Expand(false);
    driver.ProcessMessages();

    // The Build finds nothing to mend.
    Build("01-built-clean", [&](TdlgVerifyModule& dialog, Driver&) {
        EXPECT_EQ(Lines(dialog), std::vector<std::string>{AnsiText(Tlk(67112))});
        EXPECT_FALSE(dialog.WasCancelled());
    });

    // The gate trigger's enter script deleted from the contents pane; No to clearing the
    // references, so the trigger still names it.
    ASSERT_NE(ScriptLeaf(u"sh_gate_enter"), nullptr);
    ASSERT_TRUE(fs::exists(Work("sh_gate_enter.kss")));
    {
        ModalScript script;
        script.Box(Match::Exact(plat::rtl::ToUString(AnsiText(FormatTlkString(8088, "sh_gate_enter")))), Match::Any(), IDYES);
        script.Box(Match::Exact(Tlk(67420)), Match::Any(), IDNO);
        SelectInPane(ScriptLeaf(u"sh_gate_enter"));
        PressInPane(VK_DELETE);
        script.VerifyAllUsed();
    }
    EXPECT_FALSE(fs::exists(Work("sh_gate_enter.kss")));
    EXPECT_EQ(ScriptLeaf(u"sh_gate_enter"), nullptr);
    Milestone("02-script-deleted");

    // The missing script is listed against the trigger; a double-click on its line opens the
    // area with the trigger selected and its properties shown.
    const std::string missingLine =
        AnsiText(FormatTlkString(67106, "Gate Yard", ResourceTypeDisplayName(kTypeTrigger), 0, "sh_gate_enter", "kss"));
    std::string enterScript;
    Build(
        "03-missing-listed",
        [&](TdlgVerifyModule& dialog, Driver& d) {
            const std::vector<std::string> lines = Lines(dialog);
            ASSERT_EQ(lines, std::vector<std::string>{missingLine});
            const VerifyReport* report = dialog.Report(0);
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->Kind, 1);
            EXPECT_EQ(AnsiText(report->Name), "kr_sh_yard");
            EXPECT_EQ(report->Type, kTypeTrigger);
            d.ClickItem(dialog.lbResults, 0);
            d.DoubleClick(dialog.lbResults);
        },
        [&](ModalScript& script) {
            script.Form("dlgTriggerEdit", Match::Any(), [&](TForm& form, Driver& d) {
                auto& trigger = static_cast<TdlgTriggerEdit&>(form);
                enterScript = AnsiText(trigger.cbEvents[TdlgTriggerEdit::kOnEnter]->Text());
                d.Click(trigger.bCancel);
            });
        });
    EXPECT_EQ(enterScript, "sh_gate_enter") << "the trigger still names the deleted script";
    viewer = frame->AreaViewer;
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->GetArea(), nullptr);
    EXPECT_EQ(viewer->GetArea()->ResRef, CResRef("kr_sh_yard"));
    ASSERT_EQ(viewer->SelectionList.size(), 1u);
    ASSERT_EQ(viewer->InstanceFile->TriggerList.size(), 1u);
    EXPECT_EQ(viewer->SelectionList[0], viewer->InstanceFile->TriggerList.front().get());
    Milestone("04-trigger-found");

    // Export Area from the area's popup in the contents pane: the area with what it uses.
    const std::string erf = user + "/erf/sh_yard.erf";
    std::string missingInExport;
    {
        ModalScript script;
        EXPECT_FALSE(viewer->IsModified()) << "the trigger's dialog was cancelled: nothing to save first";
        script.Popup("pmMainArea", "miAreaExport");
        script.File(Match::Any(), Win(erf));
        script.Form("TdlgImportExport", Match::Any(), [&](TForm& form, Driver& d) {
            missingInExport = AnsiText(static_cast<TdlgImportExport&>(form).mMissingResources->Text());
            AcceptReview(form, d);
        });
        script.Box(Match::Any(), Match::Exact(Tlk(67289)), IDOK);
        SelectInPane(AreaNode("kr_sh_yard"));
        const TRect row = Pane()->tvMain->NodeRect(AreaNode("kr_sh_yard"));
        driver.ContextMenu(Pane()->tvMain, row.Left + 10, row.Top + 4);
        script.VerifyAllUsed();
    }
    EXPECT_NE(missingInExport.find("sh_gate_enter"), std::string::npos) << "the review names the missing script";
    {
        const std::optional<krtest::ErfContents> package = krtest::ReadEncapsulatedFile(erf);
        ASSERT_TRUE(package.has_value()) << erf;
        EXPECT_EQ(package->signature, "ERF ");
        std::vector<std::string> entries;
        for (const krtest::ErfEntry& entry : package->entries)
            entries.push_back(entry.name + "." + std::to_string(entry.type));
        // The area's three files and the script its crate names travel; the deleted script
        // cannot, and the blueprints of the placed objects stay behind (placed objects are
        // followed as they stand in the area).
        for (const auto& [name, type] : {std::pair{"kr_sh_yard", kTypeAre}, {"kr_sh_yard", kTypeGit},
                                         {"kr_sh_yard", kTypeGic}, {"sh_crate_used", kTypeScript}})
            EXPECT_NE(krtest::FindErfEntry(*package, name, type), nullptr)
                << name << "." << type << " in " << ::testing::PrintToString(entries);
        EXPECT_EQ(krtest::FindErfEntry(*package, "sh_gate_enter", kTypeScript), nullptr);
        EXPECT_EQ(krtest::FindErfEntry(*package, "kr_chest001", kTypePlaceable), nullptr);
    }

    // A second module through the module wizard, with one area of its own.
    {
        ModalScript wizards;
        wizards.Box(Match::Exact(Tlk(67395)), Match::Any(), IDNO);  // the first module's changes are let go
        AnswerNewModuleWizards(wizards, u"kr_second", 2, 2, false);
        driver.Choose(frame->miFileNew);
        wizards.VerifyAllUsed();
    }
    ASSERT_NE(frame->Module, nullptr);
    ASSERT_EQ(AreaNode("kr_sh_yard"), nullptr);
    const int areasBefore = Pane()->AreasNode->Count();

    // File > Import of the package, with the refresh after it.
    {
        ModalScript script;
        script.File(Match::Any(), Win(erf));
        script.Form("TdlgImportExport", Match::Any(), AcceptReview);
        driver.Choose(frame->miFileImport);
        script.VerifyAllUsed();
    }
    ASSERT_NE(AreaNode("kr_sh_yard"), nullptr);
    EXPECT_EQ(Pane()->AreasNode->Count(), areasBefore + 1);
    EXPECT_NE(ScriptLeaf(u"sh_crate_used"), nullptr);

    // The imported area opened by a double-click in the contents pane: every object is there.
    SelectInPane(AreaNode("kr_sh_yard"));
    driver.DoubleClick(Pane()->tvMain);
    driver.ProcessMessages();
    viewer = frame->AreaViewer;
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->GetArea()->ResRef, CResRef("kr_sh_yard"));
    for (const auto& [kind, tag] : {std::pair{kInstanceCreature, "KR_SH_KEEPER"}, {kInstanceTrigger, "SH_GATE"},
                                    {kInstanceWaypoint, "SH_WP_ARRIVAL"}, {kInstancePlaceable, "SH_CRATE"}})
        EXPECT_EQ(Tags(kind), std::vector<std::string>{tag}) << kind;
    Milestone("05-imported");

    // Saved under its name; the module file read back.
    SaveNewModuleAs(u"kr_second");
    driver.Choose(frame->miFileClose);
    ASSERT_EQ(frame->Module, nullptr);

    const krtest::ErfContents saved = ReadModule(UserModule("kr_second.mod"));
    EXPECT_EQ(saved.signature, "MOD ");
    EXPECT_NE(krtest::FindErfEntry(saved, "sh_crate_used", kTypeScript), nullptr);
    const krtest::ErfEntry* are = krtest::FindErfEntry(saved, "kr_sh_yard", kTypeAre);
    const krtest::ErfEntry* git = krtest::FindErfEntry(saved, "kr_sh_yard", kTypeGit);
    const krtest::ErfEntry* gic = krtest::FindErfEntry(saved, "kr_sh_yard", kTypeGic);
    ASSERT_NE(are, nullptr);
    ASSERT_NE(git, nullptr);
    ASSERT_NE(gic, nullptr);
    {
        krtest::GffFromBytes file(are->bytes);
        ASSERT_TRUE(file.Loaded());
        CResStruct top;
        ASSERT_TRUE(file.Gff().GetTopLevelStruct(&top));
        const std::vector<krtest::GffDumpField> fields = krtest::DumpGffFields(file.Gff(), top);
        EXPECT_EQ(krtest::FindGffField(fields, "Tag").value, "KR_SH_YARD");
        EXPECT_EQ(krtest::GffListElements(file.Gff(), top, "Tile_List").size(), 6u);
    }
    {
        krtest::GffFromBytes file(git->bytes);
        ASSERT_TRUE(file.Loaded());
        CResStruct top;
        ASSERT_TRUE(file.Gff().GetTopLevelStruct(&top));
        struct Expected {
            const char* list;
            const char* tagLabel;
            const char* tag;
            const char* blueprint;
        };
        for (const Expected& e : {Expected{"Creature List", "Tag", "KR_SH_KEEPER", "kr_wayfarer"},
                                  Expected{"TriggerList", "Tag", "SH_GATE", "kr_trg_generic"},
                                  Expected{"WaypointList", "Tag", "SH_WP_ARRIVAL", "kr_wp_note"},
                                  Expected{"Placeable List", "Tag", "SH_CRATE", "kr_chest001"}}) {
            const std::vector<CResStruct> objects = krtest::GffListElements(file.Gff(), top, e.list);
            ASSERT_EQ(objects.size(), 1u) << e.list;
            const std::vector<krtest::GffDumpField> fields = krtest::DumpGffFields(file.Gff(), objects[0]);
            EXPECT_EQ(krtest::FindGffField(fields, e.tagLabel).value, e.tag) << e.list;
            EXPECT_EQ(krtest::FindGffField(fields, "TemplateResRef").value, e.blueprint) << e.list;
            if (std::string(e.list) == "TriggerList") {
                EXPECT_EQ(krtest::FindGffField(fields, "ScriptOnEnter").value, "sh_gate_enter");
            }
            if (std::string(e.list) == "Placeable List") {
                EXPECT_EQ(krtest::FindGffField(fields, "OnUsed").value, "sh_crate_used");
                EXPECT_EQ(krtest::GffListElements(file.Gff(), objects[0], "ItemList").size(), 1u);
            }
        }
    }
    {
        krtest::GffFromBytes file(gic->bytes);
        ASSERT_TRUE(file.Loaded());
        CResStruct top;
        ASSERT_TRUE(file.Gff().GetTopLevelStruct(&top));
        EXPECT_EQ(krtest::GffListElements(file.Gff(), top, "TriggerList").size(), 1u);
    }
}

}  // namespace
