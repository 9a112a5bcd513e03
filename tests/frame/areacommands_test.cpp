// The Module Wizard and the area commands in the running main window: File New walking the
// wizard with two areas made by the Area Wizard, Finish writing the module information (and a
// write that fails), Back and Cancel; on a copy of the sample module deleting areas shown in a
// tab, in the single viewer and closed, their properties open and closed, resizing with the
// objects on the cut strips and one Undo, rotation by each choice and the statistics dialog.
// The pictures of the wizards and the resize form are saved under Xvfb too (AreaDialogsUnderXvfb).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/windowtitle.h"
#include "boxprinter.h"
#include "exobase/exoresman.h"
#include "frame/dlgmodulewizard.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/ifo.h"
#include "module/module.h"
#include "module/undomanager.h"
#include "areaview/dlgsystemusage.h"
#include "modulefixture.h"
#include "module/areafile.h"
#include "objects/gitfile.h"
#include "objects/soundinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/treeview.h"
#include "services/tlkstrings.h"
#include "viewer/dlgareaproperties.h"
#include "viewer/dlgareawizard.h"
#include "viewer/frmarearesize.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string Text(const CExoString& text) { return text.Text() ? text.Text() : ""; }
std::string Text(const UString& text) { return plat::rtl::ToAnsi(text); }
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

constexpr int kKinds[] = {1, 2, 4, 5, 6, 8, 9, 12, 15};

class AreaCommandsTest : public krtest::ModuleFrameTest {
protected:
    void TearDown() override {
        // Nothing changed is left to ask about at shutdown.
        if (frame != nullptr) {
            for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
            frame->Modified = 0;
        }
        krtest::ModuleFrameTest::TearDown();
    }
    void StartShown() {
        StartFrame();
        frame->Show();
        driver.ProcessMessages();
    }
    std::string WorkHost(const std::string& file) const {
        return plat::sys::ToHost(Text(frame->Module->WorkDirectory)) + "/" + file;
    }
    bool AreaFilesExist(const std::string& area) const {
        return std::filesystem::exists(WorkHost(area + ".are")) || std::filesystem::exists(WorkHost(area + ".git"));
    }
    // The module information as the work folder holds it, read by the module's own reader.
    std::unique_ptr<TIFO> ReadModuleInfo() {
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        auto info = std::make_unique<TIFO>();
        info->SetResRef(CResRef("module"));
        EXPECT_EQ(info->ReadGFF(), 1);
        return info;
    }
    int ObjectCount() {
        int count = 0;
        TGITFile* file = frame->AreaViewer->GetInstanceFile();
        for (int kind : kKinds)
            if (TInstanceList* list = file->GetInstanceList(kind)) count += static_cast<int>(list->size());
        return count;
    }
    std::string AreaNodeText(const char* resRef) {
        TTreeNode* node = frame->fraInventory->FindAreaNode(CResRef(resRef));
        return node != nullptr ? Text(node->Text()) : "<none>";
    }
    static Match DeleteText() { return Match::Exact(Tlk(67402)); }
    static constexpr unsigned kDeleteFlags = MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING;

    // Answers the Area Wizard: the named tileset, the size typed in, the finish boxes as given.
    static void AnswerAreaWizard(ModalScript& script, const char* tileSet, int width, int height, bool launch,
                                 bool open, std::vector<std::string>* names = nullptr) {
        script.Form("TdlgAreaWizard", Match::Exact(WindowTitle(Tlk(7780))), [=](TForm& form, Driver& d) {
            auto& w = static_cast<TdlgAreaWizard&>(form);
            if (names != nullptr) names->push_back(Text(w.eName->Text()));
            for (int i = 0; i < w.lbTileSets->Items().Count(); ++i)
                if (Text(w.lbTileSets->Items()[i]) == tileSet) d.ClickItem(w.lbTileSets, i);
            d.Click(w.bNext);
            d.Focus(w.eWidth);
            d.Paste(w.eWidth, plat::rtl::ToUString(std::to_string(width)));
            d.Focus(w.eHeight);
            d.Paste(w.eHeight, plat::rtl::ToUString(std::to_string(height)));
            d.Click(w.bNext);
            if (w.xbLaunchAreaDialog->Checked() != launch) d.Click(w.xbLaunchAreaDialog);
            if (w.xbOpenNewArea->Checked() != open) d.Click(w.xbOpenNewArea);
            d.Click(w.bFinish);
        });
    }
    // A tile layout: each cell's tile id and turn, row by row, with the size first.
    static std::vector<int> Layout(const TArea& area) {
        std::vector<int> cells{area.Width, area.Height};
        for (int r = 0; r < area.Height; ++r)
            for (int c = 0; c < area.Width; ++c) {
                const TAreaTile* tile = area.GetTile(r, c);
                cells.push_back(tile != nullptr ? tile->m_nTileId * 4 + tile->m_nOrientation : -1);
            }
        return cells;
    }
};

// File New walks the whole wizard as a designer does: a suggested free name (counters 000 and
// 001 taken, one in capitals), an empty name keeping Next off, Back closing the module made on
// leaving the name page, two areas (the first opened with the start location at its centre,
// the second with its properties), Finish writing the module information. Then the Edit and
// Build menus resize, rotate and count the open area, and the second area is deleted.
TEST_F(AreaCommandsTest, FileNewBuildsAModuleWithTwoAreas) {
    StartShown();
    std::ofstream(user + "/modules/module000.mod") << "x";
    std::ofstream(user + "/modules/MODULE001.mod") << "x";
    std::vector<std::string> proposed;
    ModalScript script;
    script.Form("TdlgModuleWizard", Match::Exact(Tlk(53160)), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgModuleWizard&>(form);
        EXPECT_FALSE(w.bBack->Enabled());
        d.Click(w.bNext);
        ASSERT_EQ(w.GetCurrentPage(), 1);
        EXPECT_EQ(Text(w.eModuleName->Text()), "module002");
        d.Paste(w.eModuleName, u"");
        EXPECT_FALSE(w.bNext->Enabled());
        d.Paste(w.eModuleName, u"First Try");
        EXPECT_TRUE(w.bNext->Enabled());
        d.Click(w.bNext);
        ASSERT_EQ(w.GetCurrentPage(), 2);
        ASSERT_NE(frame->Module, nullptr);
        EXPECT_FALSE(w.bNext->Enabled()) << "no area yet";
        d.Click(w.bBack);
        EXPECT_EQ(frame->Module, nullptr) << "Back discards the module";
        ASSERT_EQ(w.GetCurrentPage(), 1);
        EXPECT_EQ(Text(w.eModuleName->Text()), "module002");
        d.Paste(w.eModuleName, u"Wizard Test");
        d.Click(w.bNext);
        ASSERT_NE(frame->Module, nullptr);
        d.Click(w.bNewArea);
        EXPECT_TRUE(w.bNext->Enabled());
        ASSERT_EQ(w.lbAreas->Items().Count(), 1);
        d.Click(w.bNewArea);
        ASSERT_EQ(w.lbAreas->Items().Count(), 2);
        EXPECT_EQ(Text(w.lbAreas->Items()[0]), proposed.at(0));
        d.Click(w.bNext);
        ASSERT_EQ(w.GetCurrentPage(), 3);
        // The closing words say more than the page's title once again ("Finish", "Finished").
        EXPECT_NE(w.lCongrats->Caption().rfind(w.lTitleFinish->Caption(), 0), 0u) << Text(w.lCongrats->Caption());
        d.Click(w.bFinish);
    });
    AnswerAreaWizard(script, "Sample Hills", 7, 5, false, true, &proposed);
    AnswerAreaWizard(script, "Old Sample Hills", 4, 4, true, false, &proposed);
    script.Box(Match::Contains(u"older layout"), Match::Any(), IDOK);
    script.Form("TdlgAreaProperties", Match::Any(),
                [](TForm& form, Driver& d) { d.Click(static_cast<TdlgAreaProperties&>(form).m_bCancel); });
    driver.Choose(frame->miFileNew);
    script.VerifyAllUsed();

    EXPECT_EQ(proposed, (std::vector<std::string>{"Area 001", "Area 002"}));
    ASSERT_NE(frame->Module, nullptr);
    std::unique_ptr<TIFO> info = ReadModuleInfo();
    CExoString moduleName;
    info->ModuleName.GetText(EditingLanguage, moduleName, 0);
    EXPECT_EQ(Text(moduleName), "Wizard Test");
    ASSERT_EQ(info->Areas.size(), 2u);
    EXPECT_EQ(Lower(Text(info->EntryArea.CopyToString())), "area001");
    EXPECT_FLOAT_EQ(info->EntryX, 30.0f) << "(7 / 2) x 10";
    EXPECT_FLOAT_EQ(info->EntryY, 20.0f) << "(5 / 2) x 10";
    EXPECT_FLOAT_EQ(info->EntryDirY, 1.0f);
    ASSERT_NE(frame->AreaViewer, nullptr);
    TArea* area = frame->AreaViewer->GetArea();
    EXPECT_EQ(Lower(Text(area->ResRef.CopyToString())), "area001");
    EXPECT_TRUE(frame->fraPalettes->sbTerrain->Down());
    EXPECT_EQ(AreaNodeText("area002"), "Area 002");

    // Resize from the Edit menu: 7 x 5 tiles become 6 columns and 4 rows.
    script.Form("TfrmAreaResize", Match::Exact(WindowTitle(Tlk(10475))), [](TForm& form, Driver& d) {
        auto& f = static_cast<TfrmAreaResize&>(form);
        EXPECT_EQ(f.GetRows(), 5);
        EXPECT_EQ(f.GetColumns(), 7);
        d.Focus(f.eRows);
        d.Paste(f.eRows, u"4");
        d.Focus(f.eColumns);
        d.Paste(f.eColumns, u"6");
        d.Click(f.bOk);
    });
    driver.Choose(frame->miResize);
    EXPECT_EQ(area->Width, 6);
    EXPECT_EQ(area->Height, 4);
    // Rotate: Clockwise 90 turns three quarters counter-clockwise.
    script.Form("TfrmAreaResize", Match::Exact(WindowTitle(Tlk(53180))), [](TForm& form, Driver& d) {
        auto& f = static_cast<TfrmAreaResize&>(form);
        d.Click(f.rbClockwise90);
        d.Click(f.bOk);
    });
    driver.Choose(frame->miRotateArea);
    EXPECT_EQ(area->Width, 4);
    EXPECT_EQ(area->Height, 6);
    script.Form("TdlgSystemUsage", Match::Any(),
                [](TForm& form, Driver& d) { d.Click(static_cast<TdlgSystemUsage&>(form).bDone); });
    driver.Choose(frame->miAreaStats);
    // The second area, closed, goes with its files.
    script.Box(DeleteText(), Match::Exact(Tlk(63840)), IDYES, kDeleteFlags);
    EXPECT_TRUE(frame->DeleteArea(CExoString("area002")));
    script.VerifyAllUsed();
    EXPECT_FALSE(AreaFilesExist("area002"));
    EXPECT_EQ(frame->Module->ModuleInfo->Areas.size(), 1u);
}

// A module information that cannot be written keeps the wizard on its last page with the module
// open; Cancel asks, No stays, Yes closes the module the wizard made.
TEST_F(AreaCommandsTest, ModuleWizardFinishFailureAndCancel) {
    StartShown();
    ModalScript script;
    script.Form("TdlgModuleWizard", Match::Any(), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgModuleWizard&>(form);
        d.Click(w.bCancel);
        EXPECT_EQ(w.ModalResult(), mrNone) << "No keeps the wizard";
        d.Click(w.bNext);
        d.Click(w.bNext);
        ASSERT_NE(frame->Module, nullptr);
        d.Click(w.bNewArea);
        // An area file that cannot be read shows as an empty line.
        std::ofstream(WorkHost("kr_junk.are")) << "not an area";
        d.Click(w.bNewArea);
        ASSERT_EQ(w.lbAreas->Items().Count(), 2);
        EXPECT_EQ(w.lbAreas->Items()[0], u"");
        std::filesystem::remove(WorkHost("kr_junk.are"));
        d.Click(w.bNext);
        ASSERT_EQ(w.GetCurrentPage(), 3);
        // A folder where the file goes makes the write fail.
        std::filesystem::remove(WorkHost("Module.IFO"));
        std::filesystem::remove(WorkHost("module.ifo"));
        std::filesystem::create_directory(WorkHost("Module.IFO"));
        d.Click(w.bFinish);
        EXPECT_EQ(w.ModalResult(), mrNone);
        EXPECT_EQ(w.GetCurrentPage(), 3);
        EXPECT_NE(frame->Module, nullptr);
        std::filesystem::remove(WorkHost("Module.IFO"));
        d.Click(w.bCancel);
    });
    script.Box(Match::Exact(Tlk(53173)), Match::Exact(Tlk(63840)), IDNO);
    AnswerAreaWizard(script, "Sample Hills", 9, 2, false, false);
    script.Form("TdlgAreaWizard", Match::Any(),
                [](TForm& form, Driver& d) { d.Click(static_cast<TdlgAreaWizard&>(form).bCancel); });
    script.Box(Match::Contains(u"Module.IFO"), Match::Exact(Tlk(63838)), IDOK);
    script.Box(Match::Exact(Tlk(53173)), Match::Any(), IDYES);
    frame->actNew->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(frame->Module, nullptr) << "Cancel's Yes closes the module";
    // Yes on the start page, before any module exists, closes the wizard with nothing to close.
    script.Form("TdlgModuleWizard", Match::Any(), [](TForm& form, Driver& d) {
        d.Click(static_cast<TdlgModuleWizard&>(form).bCancel);
    });
    script.Box(Match::Exact(Tlk(53173)), Match::Any(), IDYES);
    frame->actNew->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(frame->Module, nullptr);
}

// File New over a changed module asks to save first; Cancel shows no wizard.
TEST_F(AreaCommandsTest, FileNewAsksToSaveTheOpenModule) {
    StartShownWithSampleModule();
    frame->SetModified(1);
    ModalScript script;
    script.Box(Match::Exact(Tlk(67395)), Match::Any(), IDCANCEL);
    driver.Choose(frame->miFileNew);
    script.VerifyAllUsed();
    ASSERT_NE(frame->Module, nullptr);
    // No closes it without saving, and the wizard comes.
    script.Box(Match::Exact(Tlk(67395)), Match::Any(), IDNO);
    script.Form("TdlgModuleWizard", Match::Any(), [this](TForm& form, Driver& d) {
        EXPECT_EQ(frame->Module, nullptr);
        d.Click(static_cast<TdlgModuleWizard&>(form).bCancel);
    });
    script.Box(Match::Exact(Tlk(53173)), Match::Any(), IDYES);
    driver.Choose(frame->miFileNew);
    script.VerifyAllUsed();
}

// The first area of an empty module takes the start location by the formula; a later one
// leaves it; a module that refuses the area adds nothing to the tree.
TEST_F(AreaCommandsTest, AreaWizardStartLocationAndRefusal) {
    StartShown();
    frame->NewModule(CExoString("Starts"));
    ASSERT_NE(frame->Module, nullptr);
    ModalScript script;
    AnswerAreaWizard(script, "Sample Hills", 9, 3, false, false);
    AnswerAreaWizard(script, "Sample Hills", 2, 2, false, false);
    frame->actWizardArea->Execute();
    frame->actWizardArea->Execute();
    script.VerifyAllUsed();
    TIFO& info = *frame->Module->ModuleInfo;
    EXPECT_EQ(info.Areas.size(), 2u);
    EXPECT_EQ(Lower(Text(info.EntryArea.CopyToString())), "area001");
    EXPECT_FLOAT_EQ(info.EntryX, 40.0f);
    EXPECT_FLOAT_EQ(info.EntryY, 10.0f);
    // Without a work folder the module refuses the area.
    const CExoString work = frame->Module->WorkDirectory;
    frame->Module->WorkDirectory = CExoString();
    AnswerAreaWizard(script, "Sample Hills", 4, 4, false, true);
    script.Box(Match::Exact(Tlk(67404)), Match::Exact(Tlk(63838)), IDOK);
    frame->actWizardArea->Execute();
    script.VerifyAllUsed();
    frame->Module->WorkDirectory = work;
    EXPECT_EQ(info.Areas.size(), 2u);
    EXPECT_EQ(AreaNodeText("area003"), "<none>");
    EXPECT_EQ(frame->AreaViewer, nullptr);
}

TEST_F(AreaCommandsTest, DeleteAreasInTheSingleViewerClosedAndInTabs) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    {
        ModalScript script;
        script.Box(DeleteText(), Match::Exact(Tlk(63840)), IDNO, kDeleteFlags);
        EXPECT_FALSE(frame->DeleteArea(CExoString("kr_clearing")));
    }
    EXPECT_TRUE(AreaFilesExist("kr_clearing"));
    EXPECT_NE(frame->AreaViewer, nullptr);
    frame->AreaViewer->SetModified(true);
    {
        // The open, changed area goes without a save question.
        ModalScript script;
        script.Box(DeleteText(), Match::Any(), IDYES);
        EXPECT_TRUE(frame->DeleteArea(CExoString("kr_clearing")));
    }
    EXPECT_EQ(frame->AreaViewer, nullptr);
    EXPECT_FALSE(AreaFilesExist("kr_clearing"));
    EXPECT_FALSE(frame->sbRecenter->Enabled());
    EXPECT_FALSE(frame->fraPalettes->Visible());
    EXPECT_FALSE(frame->actAreaResize->Enabled());
    {
        ModalScript script;
        script.Box(DeleteText(), Match::Any(), IDYES);
        EXPECT_TRUE(frame->DeleteArea(CExoString("kr_hollow")));
    }
    EXPECT_FALSE(AreaFilesExist("kr_hollow"));
    EXPECT_EQ(frame->Module->ModuleInfo->Areas.size(), 1u);

    // With tabs: the tab of the changed area closes without a question.
    frame->CloseModule(false);
    frame->TabsEnabled = true;
    OpenSampleModule(UserModule("kr_sample.mod"));
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_ridge")));
    ASSERT_EQ(frame->EditorTabs->PageCount(), 2);
    frame->AreaViewer->SetModified(true);
    {
        ModalScript script;
        script.Box(DeleteText(), Match::Any(), IDYES);
        EXPECT_TRUE(frame->DeleteArea(CExoString("kr_ridge")));
    }
    EXPECT_EQ(frame->EditorTabs->PageCount(), 1);
    EXPECT_FALSE(AreaFilesExist("kr_ridge"));
    ASSERT_NE(frame->AreaViewer, nullptr);
    EXPECT_EQ(Text(frame->AreaViewer->GetArea()->ResRef.CopyToString()), "kr_clearing");
}

TEST_F(AreaCommandsTest, PropertiesOfOpenAndClosedAreas) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    EXPECT_FALSE(frame->ShowAreaProperties(CExoString("kr_nosuch")));
    {
        ModalScript script;
        script.Form("TdlgAreaProperties", Match::Any(),
                    [](TForm& form, Driver& d) { d.Click(static_cast<TdlgAreaProperties&>(form).m_bCancel); });
        EXPECT_TRUE(frame->ShowAreaProperties(CExoString("kr_clearing")));
    }
    // The closed area: a new name and the cave ambience, whose preset sounds are placed.
    const auto before = std::filesystem::last_write_time(WorkHost("kr_ridge.are"));
    {
        ModalScript script;
        script.Form("TdlgAreaProperties", Match::Any(), [](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgAreaProperties&>(form);
            EXPECT_FALSE(dialog.eResRef->Enabled()) << "identity locked";
            d.Paste(dialog.eName, u"Ridge Renamed");
            for (int i = 0; i < dialog.cbAmbientSoundDay->Items().Count(); ++i)
                if (reinterpret_cast<intptr_t>(dialog.cbAmbientSoundDay->Items().GetObject(i)) == 2)
                    dialog.cbAmbientSoundDay->SetItemIndex(i);
            d.Click(dialog.m_bOK);
        });
        EXPECT_TRUE(frame->ShowAreaProperties(CExoString("kr_ridge")));
        script.VerifyAllUsed();
    }
    EXPECT_NE(std::filesystem::last_write_time(WorkHost("kr_ridge.are")), before);
    EXPECT_EQ(Text(ReadAreaName("kr_ridge", EditingLanguage)), "Ridge Renamed");
    EXPECT_EQ(AreaNodeText("kr_ridge"), "Ridge Renamed");
    TGITFile instances(nullptr, nullptr);
    instances.Load(CExoString("kr_ridge"));
    bool drips = false;
    for (const auto& placed : *instances.GetInstanceList(15))
        if (TKRSoundInstance* sound = placed->AsSound())
            drips = drips || Lower(Text(sound->TemplateResRef.CopyToString())) == "kr_snd_drips";
    EXPECT_TRUE(drips);
    EXPECT_EQ(frame->Modified, 1);

    // A damaged area file opens no dialog and is not written over.
    std::ofstream(WorkHost("kr_hollow.are"), std::ios::binary | std::ios::trunc) << "damaged";
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    {
        ModalScript script;
        script.Box(Match::Contains(u"kr_hollow"), Match::Exact(Tlk(63840)), IDOK);
        EXPECT_TRUE(frame->ShowAreaProperties(CExoString("kr_hollow")));
        script.VerifyAllUsed();
    }
    std::ifstream damaged(WorkHost("kr_hollow.are"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(damaged), {}), "damaged");
}

// Shrinking rows and columns deletes the objects on the cut strips in the same single undo step,
// after a question that lets the designer keep them; one Undo gives tiles and objects back;
// growth follows.
TEST_F(AreaCommandsTest, ResizeWithObjectsAndOneUndo) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    TArea* area = frame->AreaViewer->GetArea();
    const std::vector<int> tiles = Layout(*area);
    const int objects = ObjectCount();
    ModalScript script;
    auto resize = [&](int rows, int columns) {
        script.Form("TfrmAreaResize", Match::Any(), [=](TForm& form, Driver& d) {
            auto& f = static_cast<TfrmAreaResize&>(form);
            d.Focus(f.eRows);
            d.Paste(f.eRows, plat::rtl::ToUString(std::to_string(rows)));
            d.Focus(f.eColumns);
            d.Paste(f.eColumns, plat::rtl::ToUString(std::to_string(columns)));
            d.Click(f.bOk);
        });
    };
    const int doomed = frame->AreaViewer->CountInstancesBeyond(4, 5);
    ASSERT_GT(doomed, 0);
    // Cancelled at the question, the area and its objects stay as they were, with no undo step.
    const int32_t steps = g_pUndoManager->GetUndoCount();
    resize(4, 5);
    script.Box(Match::Exact(Tlk(114009)), Match::Any(), IDCANCEL);
    frame->actAreaResize->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(Layout(*area), tiles);
    EXPECT_EQ(ObjectCount(), objects);
    EXPECT_EQ(g_pUndoManager->GetUndoCount(), steps);
    // Answered OK, the objects the question counted go, and no warning follows.
    resize(4, 5);
    script.Box(Match::Exact(Tlk(114009)), Match::Any(), IDOK);
    frame->actAreaResize->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(area->Width, 5);
    EXPECT_EQ(area->Height, 4);
    EXPECT_EQ(ObjectCount(), objects - doomed);
    EXPECT_TRUE(frame->AreaViewer->Selection().empty());
    driver.Choose(frame->miUndo);
    EXPECT_EQ(Layout(*area), tiles);
    EXPECT_EQ(ObjectCount(), objects);
    resize(8, 7);
    frame->actAreaResize->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(area->Width, 7);
    EXPECT_EQ(area->Height, 8);
    EXPECT_EQ(ObjectCount(), objects);
    // Cancel changes nothing.
    script.Form("TfrmAreaResize", Match::Any(), [](TForm& form, Driver& d) {
        d.Click(static_cast<TfrmAreaResize&>(form).bCancel);
    });
    frame->actAreaResize->Execute();
    EXPECT_EQ(area->Width, 7);
}

// Each rotation choice gives what the area's own rotation by the mapped count gives.
TEST_F(AreaCommandsTest, RotationByEachChoice) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_ridge")));
    TArea* area = frame->AreaViewer->GetArea();
    const std::vector<int> original = Layout(*area);
    const int turns[] = {1, 2, 3, 3, 2, 1};
    for (int button = 0; button < TAreaResizeModel::kRotationCount; ++button) {
        SCOPED_TRACE(button);
        ModalScript script;
        script.Form("TfrmAreaResize", Match::Exact(WindowTitle(Tlk(53180))), [=](TForm& form, Driver& d) {
            auto& f = static_cast<TfrmAreaResize&>(form);
            TRadioButton* const buttons[] = {f.rbCounterClockwise90, f.rbCounterClockwise180, f.rbCounterClockwise270,
                                             f.rbClockwise90,        f.rbClockwise180,        f.rbClockwise270};
            d.Click(buttons[button]);
            d.Click(f.bOk);
        });
        frame->actAreaRotate->Execute();
        script.VerifyAllUsed();
        const std::vector<int> rotated = Layout(*area);
        driver.Choose(frame->miUndo);
        ASSERT_EQ(Layout(*area), original);
        area->RotateWithUndo(turns[button]);
        EXPECT_EQ(Layout(*area), rotated);
        driver.Choose(frame->miUndo);
        ASSERT_EQ(Layout(*area), original);
    }
    ModalScript script;
    script.Form("TdlgSystemUsage", Match::Exact(Tlk(7972)),
                [](TForm& form, Driver& d) { d.Click(static_cast<TdlgSystemUsage&>(form).bDone); });
    frame->actShowAreaStats->Execute();
}

// Pictures of the module wizard's area page, the Area Wizard's pages and the resize and rotate
// forms over the running main window.
class AreaDialogScreens : public AreaCommandsTest {};

TEST_F(AreaDialogScreens, WizardsAndResizeForm) {
    StartShown();
    ModalScript script;
    script.Form("TdlgModuleWizard", Match::Any(), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgModuleWizard&>(form);
        d.Click(w.bNext);
        d.Click(w.bNext);
        d.Click(w.bNewArea);
        d.Screenshot(&w, "modulewizard-areas");
        d.Click(w.bNext);
        d.Click(w.bFinish);
    });
    script.Form("TdlgAreaWizard", Match::Any(), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgAreaWizard&>(form);
        d.ClickItem(w.lbTileSets, 1);
        d.Screenshot(&w, "areawizard-name");
        d.Click(w.bNext);
        d.Screenshot(&w, "areawizard-size");
        d.Click(w.bNext);
        d.Screenshot(&w, "areawizard-finish");
        d.Click(w.bFinish);
    });
    frame->actNew->Execute();
    ASSERT_NE(frame->AreaViewer, nullptr);
    script.Form("TfrmAreaResize", Match::Any(), [](TForm& form, Driver& d) {
        d.Screenshot(static_cast<TWinControl*>(&form), "resize");
        d.Click(static_cast<TfrmAreaResize&>(form).bCancel);
    });
    script.Form("TfrmAreaResize", Match::Any(), [](TForm& form, Driver& d) {
        d.Screenshot(static_cast<TWinControl*>(&form), "rotate");
        d.Click(static_cast<TfrmAreaResize&>(form).bCancel);
    });
    driver.Choose(frame->miResize);
    driver.Choose(frame->miRotateArea);
    script.VerifyAllUsed();
}

}  // namespace
