// Export and import from the running main window on the sample game: the two checks that keep
// an import off the areas open in viewers, File Export and File Import of packages, Export Area
// and Import Area, the palette pane's Export entry, and the refresh of the contents pane, the
// module's area list and the palettes after an import. The Xvfb run saves the main window with
// the import and export dialog open over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "verify/importexport.h"
#include "build/resopen.h"
#include "exobase/exobase.h"
#include "module/area.h"
#include "module/erffile.h"
#include "exchange/moduleexchange.h"
#include "module/module.h"
#include "modulefixture.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/messages.h"
#include "services/dlgprogress.h"
#include "support/archivewriter.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::rtl::TStringList;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

void* TypeTag(uint16_t type) { return reinterpret_cast<void*>(static_cast<intptr_t>(type)); }

// Confirms every page of the review dialog, taking every overwrite candidate.
void AcceptReview(TForm& form, Driver& d) {
    auto& dlg = static_cast<TdlgImportExport&>(form);
    for (int step = 0; step < 4 && dlg.ModalResult() == mrNone; ++step) {
        TTabSheet* page = dlg.pcPages->ActivePage();
        if (page == dlg.tsMissing) {
            d.Click(dlg.bMissingContinueYes);
        } else if (page == dlg.tsOverwrite) {
            d.Click(dlg.bOverwriteSelectAll);
            d.Click(dlg.bOverwriteOK);
        } else if (page == dlg.tsComments) {
            d.Click(dlg.bCommentsOK);
        }
    }
}

// "name.type" of every entry of a package; empty when it cannot be read.
std::vector<std::string> PackageEntries(const std::string& hostPath) {
    std::vector<std::string> entries;
    TERFFile package;
    try {
        plat::rtl::TFileStream file(hostPath, plat::rtl::fmOpenRead);
        if (!package.Read(file)) return entries;
    } catch (const std::exception&) {
        return entries;
    }
    for (const auto& key : package.Keys) {
        const CExoString name = key->GetResRef();
        entries.push_back(std::string(name.Text() ? name.Text() : "") + "." + std::to_string(key->ResType));
    }
    return entries;
}

bool Holds(const std::vector<std::string>& entries, const std::string& entry) {
    for (const std::string& e : entries)
        if (e == entry) return true;
    return false;
}

class FrameExchangeTest : public krtest::ModuleFrameTest {
protected:
    void Open(bool tabs) {
        StartFrame();
        frame->TabsEnabled = tabs;
        frame->Show();
        driver.ProcessMessages();
        OpenSampleModule(UserModule("kr_sample.mod"));
        ASSERT_NE(frame->Module, nullptr);
    }
    void TearDown() override {
        OnExportProgressShown = nullptr;
        if (frame != nullptr) {
            for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
            frame->Modified = 0;
        }
        krtest::ModuleFrameTest::TearDown();
    }
    std::string Work(const std::string& file) const {
        return plat::sys::ToHost(std::string(frame->Module->WorkDirectory.Text())) + "/" + file;
    }
    std::string Erf(const std::string& file) const { return user + "/erf/" + file; }
    bool InAreaList(const char* area) const {
        for (const auto& entry : frame->Module->ModuleInfo->Areas)
            if (entry && *entry == CResRef(area)) return true;
        return false;
    }
    TTreeNode* AreaNode(const char* area) const { return frame->fraInventory->FindAreaNode(CResRef(area)); }
    int AreaNodeCount() const { return frame->fraInventory->AreasNode->Count(); }
    static Match SaveFirst() { return Match::Exact(Tlk(67412)); }
    static Match OpenRefused() { return Match::Exact(Tlk(67413)); }
    void ExpectExported(ModalScript& script) { script.Box(Match::Any(), Match::Exact(Tlk(67289)), IDOK); }
    // Switches to the module at the path, the open one closed without questions.
    void SwitchTo(const std::string& hostPath) {
        for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
        frame->Modified = 0;
        frame->CloseModule(false);
        frame->OpenModule(CExoString(Win(hostPath).c_str()));
        ASSERT_NE(frame->Module, nullptr);
    }
};

// Both checks over the open areas, in the single viewer and with tabs; in tabs mode the area
// open in a tab that is not current counts as well.
TEST_F(FrameExchangeTest, TheChecksGuardEveryOpenArea) {
    for (bool tabs : {false, true}) {
        SCOPED_TRACE(tabs ? "tabs" : "single viewer");
        Open(tabs);
        // Without a viewer every area passes and is recorded with whether it existed.
        frame->ImportedAreaNames = new TStringList();
        // The work folder's file is found whatever the case of the name.
        EXPECT_TRUE(frame->CheckNewAreaName(CExoString("KR_Clearing")));
        EXPECT_TRUE(frame->CheckNewAreaName(CExoString("kr_brandnew")));
        ASSERT_EQ(frame->ImportedAreaNames->Count(), 2);
        EXPECT_EQ(reinterpret_cast<intptr_t>(frame->ImportedAreaNames->Objects(0)), 1);
        EXPECT_EQ(reinterpret_cast<intptr_t>(frame->ImportedAreaNames->Objects(1)), 0);
        delete frame->ImportedAreaNames;
        frame->ImportedAreaNames = nullptr;
        TStringList list;
        list.AddObject(u"kr_clearing", TypeTag(2012));
        EXPECT_TRUE(frame->CheckImportOverOpenArea(frame, &list));

        ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
        if (tabs) {
            ASSERT_TRUE(frame->SelectArea(CExoString("kr_ridge")));
        }
        TfrmViewerArea* clearing = frame->FindOpenViewerOfArea(CResRef("kr_clearing"));
        ASSERT_NE(clearing, nullptr);
        {
            ModalScript script;
            script.Box(OpenRefused(), Match::Exact(Tlk(63838)), IDOK);
            EXPECT_FALSE(frame->CheckNewAreaName(CExoString("KR_Clearing")));
            // Without a list an area of another name passes and nothing is recorded.
            EXPECT_TRUE(frame->CheckNewAreaName(CExoString("kr_hollow")));
            script.VerifyAllUsed();
        }
        struct Case {
            const char* entry;
            uint16_t type;
            bool modified;
            int answer;  // 0: no question
            bool result;
        };
        const Case cases[] = {
            {"kr_clearing", 2012, false, 0, true},   // unmodified
            {"kr_hollow", 2012, true, 0, true},      // another area
            {"kr_clearing", 2027, true, 0, true},    // another type of that name
            {"kr_clearing", 2012, true, IDNO, false},
            {"KR_CLEARING", 2012, true, IDYES, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.type) + " " + std::to_string(c.answer));
            clearing->AreaModified = c.modified;
            std::filesystem::remove(Work("kr_clearing.are"));
            TStringList entries;
            entries.AddObject(u"kr_ridge_x", TypeTag(2012));
            entries.AddObject(plat::rtl::ToUString(c.entry), TypeTag(c.type));
            ModalScript script;
            if (c.answer) script.Box(SaveFirst(), Match::Exact(Tlk(63391)), c.answer);
            EXPECT_EQ(frame->CheckImportOverOpenArea(frame, &entries), c.result);
            script.VerifyAllUsed();
            EXPECT_EQ(clearing->IsModified(), c.modified && c.answer != IDYES);
            EXPECT_EQ(std::filesystem::exists(Work("kr_clearing.are")), c.answer == IDYES) << "saved on Yes only";
        }
        EXPECT_TRUE(frame->CheckImportOverOpenArea(frame, nullptr));
        for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
        frame->Modified = 0;
        CloseFrame();
    }
}

// The whole round: File Export of a closed area through the picker, Export Area of the open,
// modified area (No stops, Yes saves and exports), then in the second module File Import of
// the first package and Import Area of a single area file, with the refresh afterwards.
TEST_F(FrameExchangeTest, PackagesTravelFromTheSampleModuleIntoTheCrossing) {
    Open(false);
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    frame->AreaViewer->SetModified(true);
    bool progressShown = false;
    OnExportProgressShown = [&](TdlgProgress& progress) { progressShown = progressShown || progress.Visible(); };

    // File Export of kr_hollow through the picker.
    g_nLastExportResType = 2012;
    {
        ModalScript script;
        script.Form("TdlgImportExport", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dlg = static_cast<TdlgImportExport&>(form);
            d.Click(dlg.bSelectForExport);
            d.Click(dlg.bExportContinue);
        });
        script.Form("TdlgResOpen", Match::Any(), [&](TForm& form, Driver& d) {
            auto& browser = static_cast<TdlgResOpen&>(form);
            TListItems& items = browser.lvResources->Items();
            for (int i = 0; i < items.Count(); ++i)
                if (ToAnsi(items[i]->Caption()) == "kr_hollow") d.SelectItem(items[i]);
            d.Click(browser.bOK);
        });
        script.File(Match::Any(), Win(Erf("hollow.erf")));
        script.Form("TdlgImportExport", Match::Any(), AcceptReview);
        ExpectExported(script);
        driver.Choose(frame->miFileExport);
        script.VerifyAllUsed();
    }
    EXPECT_TRUE(progressShown);
    const std::vector<std::string> hollow = PackageEntries(Erf("hollow.erf"));
    EXPECT_TRUE(Holds(hollow, "kr_hollow.2012"));
    EXPECT_TRUE(Holds(hollow, "kr_hollow.2023"));
    EXPECT_TRUE(frame->AreaViewer->IsModified()) << "the open area was not in the export";

    // Export Area of the open, modified area: No stops, Yes saves the view first.
    TfraMainInventory* pane = frame->fraInventory;
    ASSERT_NE(AreaNode("kr_clearing"), nullptr);
    AreaNode("kr_clearing")->MakeVisible();
    driver.ProcessMessages();
    ASSERT_TRUE(driver.SelectNode(AreaNode("kr_clearing")));
    {
        ModalScript script;
        script.Box(SaveFirst(), Match::Exact(Tlk(63391)), IDNO);
        pane->actAreaExport->Execute();
        script.VerifyAllUsed();
    }
    EXPECT_FALSE(std::filesystem::exists(Erf("clearing.erf")));
    EXPECT_TRUE(frame->AreaViewer->IsModified());
    std::filesystem::remove(Work("kr_clearing.are"));
    {
        ModalScript script;
        script.Popup("pmMainArea", "miAreaExport");
        script.Box(SaveFirst(), Match::Exact(Tlk(63391)), IDYES);
        script.File(Match::Any(), Win(Erf("clearing.erf")));
        script.Form("TdlgImportExport", Match::Any(), AcceptReview);
        ExpectExported(script);
        const TRect row = pane->tvMain->NodeRect(AreaNode("kr_clearing"));
        pane->pmMainArea->Popup(row.Left + 10, row.Top + 4);
        script.VerifyAllUsed();
    }
    EXPECT_FALSE(frame->AreaViewer->IsModified());
    EXPECT_TRUE(std::filesystem::exists(Work("kr_clearing.are")));
    EXPECT_TRUE(Holds(PackageEntries(Erf("clearing.erf")), "kr_clearing.2012"));

    // A closed area exports without a question.
    {
        ModalScript script;
        script.File(Match::Any(), Win(Erf("ridge.erf")));
        script.Form("TdlgImportExport", Match::Any(), AcceptReview);
        ExpectExported(script);
        EXPECT_TRUE(frame->ExportArea(CExoString("kr_ridge")));
        script.VerifyAllUsed();
    }
    EXPECT_TRUE(Holds(PackageEntries(Erf("ridge.erf")), "kr_ridge.2012"));

    // Import Area of the open area's file is refused and changes nothing.
    const std::string single = folder.MakeSubfolder("single");
    ASSERT_TRUE(TERFFile::ExtractToDirectory(CExoString(Erf("clearing.erf").c_str()), CExoString(single.c_str())));
    {
        ModalScript script;
        script.File(Match::Any(), Win(single + "/kr_clearing.are"));
        script.Box(OpenRefused(), Match::Exact(Tlk(63838)), IDOK);
        frame->Modified = 0;
        frame->actAreaImport->Execute();
        script.VerifyAllUsed();
    }
    EXPECT_EQ(frame->Modified, 0);
    EXPECT_EQ(frame->ImportedAreaNames, nullptr);
    // So is a package that holds it, before anything is copied.
    const int sampleAreas = AreaNodeCount();
    {
        ModalScript script;
        script.File(Match::Any(), Win(Erf("clearing.erf")));
        script.Box(OpenRefused(), Match::Exact(Tlk(63838)), IDOK);
        frame->actFileImport->Execute();
        script.VerifyAllUsed();
    }
    EXPECT_EQ(frame->Modified, 0);
    EXPECT_EQ(AreaNodeCount(), sampleAreas);
    EXPECT_EQ(frame->ImportedAreaNames, nullptr);

    // Into the second module.
    SwitchTo(UserModule("kr_crossing.mod"));
    const int before = AreaNodeCount();
    ASSERT_EQ(AreaNode("kr_hollow"), nullptr);
    {
        ModalScript script;
        script.File(Match::Any(), Win(Erf("hollow.erf")));
        script.Form("TdlgImportExport", Match::Any(), AcceptReview);
        driver.Choose(frame->miFileImport);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(frame->ImportedAreaNames, nullptr);
    EXPECT_EQ(frame->Modified, 1);
    ASSERT_NE(AreaNode("kr_hollow"), nullptr);
    EXPECT_EQ(ToAnsi(AreaNode("kr_hollow")->Text()), "kr_hollow") << "an empty name shows the resref";
    EXPECT_TRUE(InAreaList("kr_hollow"));
    EXPECT_EQ(AreaNodeCount(), before + 1);
    for (const std::string& entry : hollow) {
        const std::string name = entry.substr(0, entry.find('.'));
        const std::string type = entry.substr(entry.find('.') + 1);
        if (type == "2009") {
            EXPECT_NE(pane->FindChildByText(plat::rtl::ToUString(name), pane->ScriptsNode), nullptr) << name;
        } else if (type == "2029") {
            EXPECT_NE(pane->FindChildByText(plat::rtl::ToUString(name), pane->ConversationsNode), nullptr) << name;
        } else if (type == "2044" || type == "2027" || type == "2025") {
            EXPECT_NE(frame->fraPalettes->SelectBlueprint(std::stoi(type), false, CResRef(name.c_str())), nullptr)
                << name;
        }
    }

    // The same package again: the area existed, so its node is refreshed, not doubled.
    {
        ModalScript script;
        script.File(Match::Any(), Win(Erf("hollow.erf")));
        script.Form("TdlgImportExport", Match::Any(), AcceptReview);
        frame->actFileImport->Execute();
        script.VerifyAllUsed();
    }
    EXPECT_EQ(AreaNodeCount(), before + 1);

    // A cancelled import changes nothing.
    frame->Modified = 0;
    {
        ModalScript script;
        script.File(Match::Any(), std::nullopt);
        frame->actFileImport->Execute();
        script.VerifyAllUsed();
    }
    EXPECT_EQ(frame->Modified, 0);

    // Import Area of a single area file: the area joins the contents pane and the area list,
    // and an area a hak holds does not: it is no area of this module.
    {
        krtest::ErfContents hak;
        hak.signature = "HAK ";
        hak.entries.push_back({"kr_hakarea", 2012, krtest::Bytes{'A', 'R', 'E', ' '}});
        const krtest::Bytes bytes = krtest::WriteEncapsulatedFile(hak);
        std::filesystem::create_directories(user + "/hak");
        std::ofstream(user + "/hak/kr_areahak.hak", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(g_pExoResMan->AddEncapsulatedResourceFile(CExoString("HAK:kr_areahak")));
    }
    {
        ModalScript script;
        script.File(Match::Any(), Win(single + "/kr_clearing.are"));
        script.Form("TdlgImportExport", Match::Any(), AcceptReview);
        frame->actAreaImport->Execute();
        script.VerifyAllUsed();
    }
    ASSERT_NE(AreaNode("kr_clearing"), nullptr);
    EXPECT_TRUE(InAreaList("kr_clearing"));
    EXPECT_FALSE(InAreaList("kr_hakarea"));
    g_pExoResMan->RemoveEncapsulatedResourceFile(CExoString("HAK:kr_areahak"));
    EXPECT_TRUE(std::filesystem::exists(Work("kr_clearing.git")));
    EXPECT_EQ(AreaNodeCount(), before + 2);
    EXPECT_EQ(frame->ImportedAreaNames, nullptr);
}

// The palette pane's Export entry: a blueprint node of the active custom tree exports, a
// category node offers no Export.
TEST_F(FrameExchangeTest, ThePaletteExportsABlueprintNode) {
    Open(false);
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    TfraMainPalette* palettes = frame->fraPalettes;
    TTreeView* tree = nullptr;
    TTreeNode *blueprint = nullptr, *category = nullptr;
    for (int index = 10; index < 19 && blueprint == nullptr; ++index) {
        TTreeView* candidate = palettes->GetTreeView(index);
        blueprint = category = nullptr;
        for (int i = 0; candidate != nullptr && i < candidate->Items().Count(); ++i) {
            TTreeNode* node = candidate->Items().Item(i);
            if (NodeData(node) != nullptr && blueprint == nullptr) blueprint = node;
            if (NodeData(node) == nullptr && category == nullptr) category = node;
        }
        if (blueprint != nullptr && category != nullptr) tree = candidate;
        else blueprint = nullptr;
    }
    ASSERT_NE(tree, nullptr) << "a custom palette with a blueprint";
    palettes->pcMain->SetActivePage(palettes->tsCustom);
    for (int kind = 0; kind < kPaletteKindCount; ++kind)
        if (palettes->GetTreeView(kPaletteKinds[kind].CustomIndex) == tree)
            palettes->pcCustom->SetActivePage(palettes->CustomPages[kind]);
    ASSERT_EQ(palettes->GetActiveTreeView(), tree);
    auto rightClick = [&](TTreeNode* node) {
        node->MakeVisible();
        driver.ProcessMessages();
        const TRect row = tree->NodeRect(node);
        driver.MouseDown(tree, mbRight, 0, row.Left + 20, row.Top + 4);
        driver.MouseUp(tree, mbRight, 0, row.Left + 20, row.Top + 4);
    };
    const PaletteData data = *NodeData(blueprint);
    const std::string package = Erf("blueprint.erf");
    {
        ModalScript script;
        script.Popup("pmFrame", "miExport");
        script.File(Match::Any(), Win(package));
        script.Form("TdlgImportExport", Match::Any(), AcceptReview);
        ExpectExported(script);
        rightClick(blueprint);
        script.VerifyAllUsed();
    }
    const CExoString name = data.ResRef.CopyToString();
    EXPECT_TRUE(Holds(PackageEntries(package), std::string(name.Text()) + "." + std::to_string(data.ResourceType)));
    EXPECT_TRUE(palettes->miExport->Enabled());
    {
        ModalScript script;
        script.Popup("pmFrame", std::nullopt);
        rightClick(category);
        script.VerifyAllUsed();
    }
    EXPECT_FALSE(palettes->miExport->Visible());
    // Chosen on a category node anyway, it exports nothing.
    tree->SetSelected(category);
    palettes->miExport->Click();

    // The hidden Import takes a file of the custom tree's kind; a cancelled one reloads nothing.
    const std::string unpacked = folder.MakeSubfolder("blueprint");
    ASSERT_TRUE(TERFFile::ExtractToDirectory(CExoString(package.c_str()), CExoString(unpacked.c_str())));
    const std::string extension = std::string(ExoExtensionOfType(static_cast<uint16_t>(data.ResourceType)).Text());
    {
        ModalScript script;
        script.File(Match::Any(), std::nullopt);
        EXPECT_FALSE(palettes->ImportIntoCustomPalette());
        script.VerifyAllUsed();
    }
    {
        ModalScript script;
        script.File(Match::Any(), Win(unpacked + "/" + name.Text() + "." + extension));
        script.Form("TdlgImportExport", Match::Any(), AcceptReview);
        EXPECT_TRUE(palettes->ImportIntoCustomPalette());
        script.VerifyAllUsed();
    }
    EXPECT_NE(palettes->SelectBlueprint(data.ResourceType, false, data.ResRef), nullptr) << "the palettes reloaded";
}

class FrameExchangeScreen : public FrameExchangeTest {};

TEST_F(FrameExchangeScreen, SavesTheMainWindowWithTheImportAndExportDialog) {
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    Open(false);
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    ModalScript script;
    script.File(Match::Any(), Win(Erf("screen.erf")));
    script.Form("TdlgImportExport", Match::Any(), [&](TForm& form, Driver& d) {
        ASSERT_TRUE(plat::testkit::WaitForExposed(&form));
        d.ProcessMessages();
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
        EXPECT_GT(image.width, 0);
        EXPECT_TRUE(plat::testkit::SaveImage(image, KR_IMPORTEXPORT_SCREENSHOT));
        form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(frame->ExportArea(CExoString("kr_hollow")));
}

}  // namespace
