// The door dialog owned by the running main window on the user's copy of the sample module with
// its clearing open, in each of its modes: a new blueprint, a copy, an existing blueprint, the
// clearing's placed door and a caller that writes nothing, each read back from what it wrote; the
// door types of a tileset and the generic doors; the preview of the closed door; the Area
// Transition page with its loading screen, link and click script; the copy into the placed
// doors. Under Xvfb the dialog with its preview and its Area Transition page are saved as
// pictures (DoorDialogUnderXvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/dlgdooredit.h"
#include "dialogs/frasituatedadvanced.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/frasituatedscripts.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "panels/veyrapanel.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/testkit/displaygrab.h"
#include "services/windowtitle.h"
#include "situateddialogfixture.h"
#include "support/recordinggob.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/hitinfo.h"
#include "loadscreen/dlgloadscreen.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

constexpr uint16_t kUtd = 2042;

std::string Narrow(const UString& s) { return plat::rtl::ToAnsi(s); }
std::vector<std::string> Items(TComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->Items().Count(); ++i) items.push_back(Narrow(box->Items()[i]));
    return items;
}

// The dialog with recorders for the preview model, the instance update, the script editor and
// the two calls into the area transition dialog.
class RecordingDoorEdit : public TdlgDoorEdit {
public:
    using TdlgDoorEdit::TdlgDoorEdit;
    Gob* CreatePreviewModel(const CExoString& model) override {
        models.push_back(model.Text() ? model.Text() : "");
        return recordModels ? krtest::RecordingObjectCreate(model.Text()) : TdlgDoorEdit::CreatePreviewModel(model);
    }
    void RunInstanceUpdater(TKRDoorInstance& prototype, TGITFile* openArea) override {
        updaterRuns++;
        updaterArea = openArea;
        updaterHP = prototype.HP;
        updaterResRef = prototype.TemplateResRef;
    }
    void EditClickScript(const CExoString& name) override {
        edited.push_back(name.Text() ? name.Text() : "");
        if (!editorAnswer.empty())
            fraSituatedScripts1->Box(TfraSituatedScripts::kOnClick)->SetText(plat::rtl::ToUString(editorAnswer));
    }
    bool RunAreaTransition(TKRDoorInstance& source, TKRDoorInstance* placed, bool oneWay) override {
        transitions++;
        sourceTag = source.Tag.Text() ? source.Tag.Text() : "";
        sourceLinkedTo = source.LinkedTo.Text() ? source.LinkedTo.Text() : "";
        sourceFlags = source.LinkedToFlags;
        excluded = placed;
        askedOneWay = oneWay;
        if (!transitionAnswer) return false;
        source.LinkedTo = CExoString("KR_HOLLOW_DOOR");
        source.LinkedToFlags = linkAnswer;
        return true;
    }
    bool AreaTransitionAvailable() const override { return transitionAvailable; }
    CResRef MakeTransitionScript(const CExoString& tag) override {
        scriptTags.push_back(tag.Text() ? tag.Text() : "");
        return generated;
    }

    bool recordModels = false;
    std::vector<std::string> models;
    int updaterRuns = 0;
    TGITFile* updaterArea = nullptr;
    int16_t updaterHP = 0;
    CResRef updaterResRef;
    std::vector<std::string> edited;
    std::string editorAnswer;
    int transitions = 0;
    std::string sourceTag, sourceLinkedTo;
    uint8_t sourceFlags = 0;
    TKRDoorInstance* excluded = nullptr;
    bool askedOneWay = false;
    bool transitionAnswer = true;
    uint8_t linkAnswer = 1;
    bool transitionAvailable = true;
    std::vector<std::string> scriptTags;
    CResRef generated;
};

class DoorDialogInFrame : public krtest::SituatedDialogTest {
protected:
    RecordingDoorEdit* Make(bool copy, TKRDoorInstance* instance, const char* resRef, const char* tileSet = "tsample") {
        return new RecordingDoorEdit(frame, copy, instance, CResRef(CExoString(resRef)), CExoString(tileSet), nullptr);
    }
    // The clearing's placed door.
    TKRDoorInstance* PlacedDoor() const {
        for (const auto& base : *viewer->GetInstanceFile()->GetInstanceListByResType(kUtd))
            if (TKRDoorInstance* door = base->AsDoor()) return door;
        return nullptr;
    }
    int FilesNamed(const std::string& name) const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(WorkDir())) {
            std::string file = entry.path().filename().string(), wanted = name;
            for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (file == wanted) ++count;
        }
        return count;
    }
    static UString TemplateText(TdlgDoorEdit* dlg) { return dlg->fraSituatedAdvanced1->eTemplate->Text(); }
    static TComboBox* Appearances(TdlgDoorEdit* dlg) { return dlg->fraSituatedBasic1->cbAppearanceType; }
    static int ItemOf(TComboBox* box, int value) {
        for (int i = 0; i < box->Items().Count(); ++i)
            if (reinterpret_cast<intptr_t>(box->Items().GetObject(i)) == value) return i;
        return -1;
    }
};

TEST_F(DoorDialogInFrame, ANewBlueprintNeedsACategoryAndAFreeNameAndIsReadBackFromItsUtd) {
    RecordingDoorEdit* dlg = Make(false, nullptr, "");
    EXPECT_EQ(TemplateText(dlg).rfind(u"door", 0), 0u) << Narrow(TemplateText(dlg));
    EXPECT_FALSE(dlg->fraSituatedAdvanced1->eTemplate->ReadOnly());
    EXPECT_FALSE(dlg->fraSituatedAdvanced1->bUpdateInstancesInArea->Visible());
    EXPECT_EQ(dlg->ePaletteCategory->Text(), Tlk(67426));
    EXPECT_EQ(dlg->fraSituatedScripts1->ObjectKind(), 0);
    EXPECT_EQ(dlg->Caption(), WindowTitle(Tlk(7302)));
    // The defaults: the first items of both lists, a door as destination kind, no tag.
    EXPECT_EQ(dlg->SelectedAppearance(), 0);
    EXPECT_EQ(dlg->SelectedGenericType(), 2);  // "Curtain" sorts first
    EXPECT_TRUE(dlg->cbGenericType->Enabled());
    EXPECT_TRUE(dlg->rbLinkedToDoor->Checked());
    EXPECT_TRUE(dlg->eLinkedTo->Enabled());
    ModalScript script;
    script.Form("dlgDoorEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Click(dlg->bOK);  // no category
        dlg->SetPaletteCategory(0);
        dlg->fraSituatedAdvanced1->eTemplate->SetText(u"kr_door_normal");  // the game's door
        d.Click(dlg->bOK);
        dlg->fraSituatedAdvanced1->eTemplate->SetText(u"../Cellar Gate!");
        EXPECT_EQ(TemplateText(dlg), u"cellargate");
        d.Pick(dlg->cbGenericType, ItemOf(dlg->cbGenericType, 1));
        d.SelectTab(dlg->pcProperties, dlg->tsAreaTransition);
        d.Paste(dlg->eLinkedTo, u"KR_HOLLOW_DOOR");
        d.Click(dlg->rbLinkedToWaypoint);
        dlg->fraSituatedBasic1->udHP->SetPosition(40);
        d.Click(dlg->bOK);
    });
    script.Box(Match::Exact(Tlk(67083)), Match::Exact(Tlk(63838)), IDOK);
    script.Box(Match::Exact(Tlk(57960)), Match::Exact(Tlk(57961)), IDOK);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    script.VerifyAllUsed();
    EXPECT_EQ(dlg->BlueprintResRef, CResRef("cellargate"));
    EXPECT_EQ(FilesNamed("cellargate.utd"), 1);
    // The fields as the file holds them, through the project's GFF reader.
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    CResGFF gff(kUtd, "UTD ", CResRef("cellargate"));
    ASSERT_TRUE(gff.IsLoaded());
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    bool found = false;
    EXPECT_EQ(gff.GetDword(&top, "Appearance", found), 0u);
    EXPECT_EQ(gff.GetDword(&top, "GenericType_New", found), 1u);
    EXPECT_TRUE(found);
    EXPECT_STREQ(gff.GetString(&top, "LinkedTo", found).Text(), "KR_HOLLOW_DOOR");
    EXPECT_EQ(gff.GetByte(&top, "LinkedToFlags", found), 2);
    EXPECT_EQ(gff.GetByte(&top, "PaletteID", found), 0);
    EXPECT_EQ(gff.GetShort(&top, "HP", found), 40);
    // And through the object model, field by field.
    TKRDoorTemplate saved;
    ASSERT_TRUE(saved.Load("cellargate", kUtd));
    EXPECT_TRUE(saved.Compare(*dlg->WorkingBlueprint));
    EXPECT_EQ(saved.ResourceType, kUtd);
    dlg->Free();
}

TEST_F(DoorDialogInFrame, ACopyLosesTheReservedPrefixAndAnEditSavesUnderItsOwnName) {
    RecordingDoorEdit* copy = Make(true, nullptr, "kr_door_tsample");
    const UString proposed = TemplateText(copy);
    EXPECT_EQ(proposed.rfind(u"door_tsample", 0), 0u) << Narrow(proposed);
    EXPECT_FALSE(copy->fraSituatedAdvanced1->bUpdateInstancesInArea->Visible());
    EXPECT_EQ(copy->SelectedAppearance(), 1);
    EXPECT_FALSE(copy->cbGenericType->Enabled());  // a door type of its own
    ModalScript script;
    script.Form("dlgDoorEdit", Match::Any(), [&](TForm&, Driver& d) { d.Click(copy->bOK); });
    EXPECT_EQ(copy->ShowModal(), mrOk);
    TKRDoorTemplate saved;
    ASSERT_TRUE(saved.Load(Narrow(proposed).c_str(), kUtd));
    EXPECT_EQ(saved.Appearance, 1u);
    EXPECT_STREQ(saved.Tag.Text(), "KR_DOOR_TSAMPLE");
    copy->Free();

    // The game's plain door: its generic type comes from the older byte field.
    RecordingDoorEdit* edit = Make(false, nullptr, "kr_door_normal");
    EXPECT_TRUE(edit->fraSituatedAdvanced1->bUpdateInstancesInArea->Visible());
    EXPECT_TRUE(edit->fraSituatedAdvanced1->eTemplate->ReadOnly());
    EXPECT_EQ(edit->SelectedAppearance(), 0);
    EXPECT_EQ(edit->SelectedGenericType(), 1);
    EXPECT_TRUE(edit->cbGenericType->Enabled());
    ModalScript again;
    again.Form("dlgDoorEdit", Match::Any(), [&](TForm&, Driver& d) {
        edit->fraSituatedBasic1->udHP->SetPosition(22);
        d.Click(edit->bOK);
    });
    AcceptReservedName(again);
    EXPECT_EQ(edit->ShowModal(), mrOk);
    edit->Free();
    EXPECT_EQ(FilesNamed("kr_door_normal.utd"), 1);
    TKRDoorTemplate normal;
    ASSERT_TRUE(normal.Load("kr_door_normal", kUtd));
    EXPECT_EQ(normal.HP, 22);
    EXPECT_EQ(normal.GenericType, 1u);
}

TEST_F(DoorDialogInFrame, ThePlacedDoorTakesItsOpenStateAndLinkWithoutAFile) {
    TKRDoorInstance* door = PlacedDoor();
    ASSERT_NE(door, nullptr);
    RecordingDoorEdit* dlg = Make(false, door, "");
    EXPECT_FALSE(dlg->pPaletteCategory->Visible());
    EXPECT_FALSE(dlg->fraSituatedBasic1->cbAppearanceType->Enabled());
    EXPECT_FALSE(dlg->cbGenericType->Enabled());
    EXPECT_TRUE(dlg->fraSituatedAdvanced1->cbOpenState->Enabled());
    ModalScript script;
    script.Form("dlgDoorEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dlg->pcProperties, dlg->tsAdvanced);
        TComboBox* states = dlg->fraSituatedAdvanced1->cbOpenState;
        d.Pick(states, ItemOf(states, 2));
        d.SelectTab(dlg->pcProperties, dlg->tsAreaTransition);
        EXPECT_TRUE(dlg->rbLinkedToNothing->Checked());
        EXPECT_FALSE(dlg->eLinkedTo->Enabled());
        d.Click(dlg->rbLinkedToDoor);
        d.Paste(dlg->eLinkedTo, u"KR_HOLLOW_DOOR");
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    EXPECT_EQ(door->AnimationState, 2);
    EXPECT_STREQ(door->LinkedTo.Text(), "KR_HOLLOW_DOOR");
    EXPECT_EQ(door->LinkedToFlags, TKRDoor::kLinkDoor);
    EXPECT_EQ(door->Appearance, 1u);
    EXPECT_EQ(FilesNamed("kr_door_tsample.utd"), 0);
}

TEST_F(DoorDialogInFrame, WithTheWriteFlagClearedOkWritesNothing) {
    RecordingDoorEdit* dlg = Make(false, nullptr, "");
    dlg->WriteFlag = false;
    dlg->SetPaletteCategory(0);
    const std::string name = Narrow(TemplateText(dlg));
    ModalScript script;
    script.Form("dlgDoorEdit", Match::Any(), [&](TForm&, Driver& d) {
        dlg->fraSituatedBasic1->eTag->SetText(u"KR_PLOT_DOOR");
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(FilesNamed(name + ".utd"), 0);
    TKRDoorTemplate taken;
    dlg->ControlsToDoor(&taken);
    EXPECT_STREQ(taken.Tag.Text(), "KR_PLOT_DOOR");
    dlg->Free();
}

// Filled from a blueprint the module already has, as the plot wizard fills it after Browse: the
// name being taken is no reason to refuse when no file is written, and the file stays as it was.
TEST_F(DoorDialogInFrame, WithTheWriteFlagClearedATakenNameIsNoRefusal) {
    TKRDoorTemplate existing;
    ASSERT_TRUE(existing.Load("kr_door_normal", -1));
    ASSERT_TRUE(existing.SaveToFile(WorkFile("plotgate.utd").c_str()));
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    const auto written = std::filesystem::last_write_time(WorkFile("plotgate.utd"));
    existing.TemplateResRef = CResRef("plotgate");
    RecordingDoorEdit* dlg = Make(false, nullptr, "");
    dlg->WriteFlag = false;
    dlg->DoorToControls(&existing);
    dlg->SetPaletteCategory(0);
    ModalScript script;
    script.Form("dlgDoorEdit", Match::Any(), [&](TForm&, Driver& d) {
        ASSERT_EQ(TemplateText(dlg), u"plotgate");
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(std::filesystem::last_write_time(WorkFile("plotgate.utd")), written);
    dlg->Free();
}

TEST_F(DoorDialogInFrame, AFileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
    // A folder in the file's place: the write fails whoever runs the test.
    std::filesystem::create_directory(WorkFile("brokendoor.UTD"));
    RecordingDoorEdit* dlg = Make(false, nullptr, "");
    dlg->SetPaletteCategory(0);
    ModalScript script;
    script.Form("dlgDoorEdit", Match::Any(), [&](TForm&, Driver& d) {
        dlg->fraSituatedAdvanced1->eTemplate->SetText(u"brokendoor");
        d.Click(dlg->bOK);
        EXPECT_TRUE(dlg->Visible());
        EXPECT_FALSE(dlg->BlueprintResRef.IsSet());
        d.Click(dlg->bCancel);
    });
    script.Box(Match::Any(), Match::Exact(Tlk(8130)), IDOK);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    dlg->Free();
    EXPECT_TRUE(std::filesystem::is_directory(WorkFile("brokendoor.UTD")));
}

TEST_F(DoorDialogInFrame, SeveralDoorsShowWhatTheyShareAndTakeOnlyWhatIsSet) {
    TKRDoorInstance doors[2];
    for (TKRDoorInstance& door : doors) {
        door.Appearance = 0;
        door.LinkedToFlags = 1;
        door.LoadScreenID = 3;
    }
    doors[0].GenericType = 0;
    doors[1].GenericType = 1;
    doors[0].LinkedTo = CExoString("KR_A");
    doors[1].LinkedTo = CExoString("KR_B");
    doors[1].LinkedToFlags = 2;
    RecordingDoorEdit* dlg = Make(false, &doors[0], "");
    dlg->SetInstances(nullptr, {&doors[1]});
    dlg->DoorsToControls(&doors[0]);
    EXPECT_EQ(dlg->SelectedAppearance(), 0);  // shared
    EXPECT_EQ(dlg->SelectedGenericType(), -1);
    EXPECT_TRUE(dlg->eLinkedTo->Text().empty());
    EXPECT_FALSE(dlg->rbLinkedToNothing->Checked() || dlg->rbLinkedToDoor->Checked() ||
                 dlg->rbLinkedToWaypoint->Checked());
    EXPECT_EQ(dlg->LoadScreenRow(), 3);
    // Nothing set beyond the shared appearance: each door keeps its own values.
    dlg->ControlsToDoors(&doors[0]);
    EXPECT_EQ(doors[1].GenericType, 1u);
    EXPECT_STREQ(doors[0].LinkedTo.Text(), "KR_A");
    EXPECT_STREQ(doors[1].LinkedTo.Text(), "KR_B");
    EXPECT_EQ(doors[0].LinkedToFlags, 1);
    EXPECT_EQ(doors[1].LinkedToFlags, 2);
    // What is set goes into every door.
    dlg->eLinkedTo->SetText(u"KR_HOLLOW_DOOR");
    dlg->rbLinkedToWaypoint->SetChecked(true);
    dlg->cbGenericType->SetItemIndex(ItemOf(dlg->cbGenericType, 2));
    dlg->ControlsToDoors(&doors[0]);
    for (TKRDoorInstance& door : doors) {
        EXPECT_STREQ(door.LinkedTo.Text(), "KR_HOLLOW_DOOR");
        EXPECT_EQ(door.LinkedToFlags, 2);
        EXPECT_EQ(door.GenericType, 2u);
        EXPECT_EQ(door.LoadScreenID, 3);
    }
    dlg->Free();
}

TEST_F(DoorDialogInFrame, TheDoorTypesOfATilesetAndTheGenericDoors) {
    struct Case {
        const char* tileSet;
        std::vector<std::string> items;
    };
    // Row 0 goes on top; a row of another tileset comes in by a further tileset cell (in any
    // case) or by having no visible model; a row without a name never.
    const Case cases[] = {
        {"tsample", {"No Door", "Borrowed Gate", "Open Archway", "Wooden Door"}},
        {"TSample", {"No Door", "Borrowed Gate", "Open Archway", "Wooden Door"}},
        {"toldset", {"No Door", "Borrowed Gate", "Iron Door", "Open Archway"}},
        {"", {"No Door", "Borrowed Gate", "Iron Door", "Open Archway", "Wooden Door"}},
        {"tnowhere", {"No Door", "Open Archway"}},
    };
    for (const Case& c : cases) {
        RecordingDoorEdit* dlg = Make(false, nullptr, "", c.tileSet);
        EXPECT_EQ(Items(Appearances(dlg)), c.items) << c.tileSet;
        dlg->Free();
    }
    RecordingDoorEdit* dlg = Make(false, nullptr, "");
    // The generic doors sorted, each model at its item's index.
    EXPECT_EQ(Items(dlg->cbGenericType), (std::vector<std::string>{"Curtain", "Iron Gate", "Plank Door"}));
    ASSERT_EQ(dlg->GenericModels().size(), 3u);
    EXPECT_STREQ(dlg->GenericModels()[0].Text(), "gdr_curtain01");
    EXPECT_STREQ(dlg->GenericModels()[2].Text(), "gdr_plank01");
    // A door type disables the generic box; the generic door enables it.
    dlg->Show();
    driver.Pick(Appearances(dlg), ItemOf(Appearances(dlg), 1));
    EXPECT_FALSE(dlg->cbGenericType->Enabled());
    EXPECT_FALSE(dlg->pGenericAppearance->Enabled());
    driver.Pick(Appearances(dlg), ItemOf(Appearances(dlg), 0));
    EXPECT_TRUE(dlg->cbGenericType->Enabled());
    // A door without a visible model stands open, and its open state cannot be changed.
    TKRDoorTemplate arch;
    arch.Appearance = 3;
    arch.UpdateVisibleModel();
    dlg->DoorToControls(&arch);
    EXPECT_FALSE(dlg->fraSituatedAdvanced1->cbOpenState->Enabled());
    EXPECT_EQ(dlg->fraSituatedAdvanced1->SelectedOpenState(), 1);
    TKRDoorTemplate wooden;
    wooden.Appearance = 1;
    wooden.UpdateVisibleModel();
    dlg->DoorToControls(&wooden);
    EXPECT_TRUE(dlg->fraSituatedAdvanced1->cbOpenState->Enabled());
    dlg->Free();
}

TEST_F(DoorDialogInFrame, ThePreviewShowsTheClosedDoorAndTheHitTestOpacityComesBack) {
    const float before = FaintObjectThreshold;
    RecordingDoorEdit* dlg = Make(false, nullptr, "kr_door_tsample");
    EXPECT_FLOAT_EQ(FaintObjectThreshold, 1.0f);
    dlg->recordModels = true;
    krtest::RecordedCalls().clear();
    dlg->BuildPreview();
    ASSERT_NE(dlg->PreviewObject, nullptr);
    EXPECT_EQ(dlg->models, (std::vector<std::string>{"tsm_door01"}));
    EXPECT_EQ(krtest::RecordedCallsStartingWith("tsm_door01: PlayAnimation"),
              (std::vector<std::string>{"tsm_door01: PlayAnimation closed 1 0 0"}));
    EXPECT_FLOAT_EQ(dlg->vpAppearance->GetCamera()->GetPosition().y, 8.0f);
    // The generic door shows the model of the chosen generic type.
    dlg->Show();
    driver.Pick(Appearances(dlg), ItemOf(Appearances(dlg), 0));
    driver.Pick(dlg->cbGenericType, ItemOf(dlg->cbGenericType, 0));
    EXPECT_EQ(dlg->models.back(), "gdr_plank01");
    ASSERT_NE(dlg->PreviewObject, nullptr);
    dlg->Hide();
    // With no generic type there is nothing to show and nothing to report.
    dlg->models.clear();
    dlg->cbGenericType->SetItemIndex(-1);
    ModalScript none;
    dlg->BuildPreview();
    EXPECT_EQ(dlg->PreviewObject, nullptr);
    EXPECT_TRUE(dlg->models.empty());
    none.VerifyAllUsed();
    // No appearance at all names no model the game has: the message, no preview.
    Appearances(dlg)->SetItemIndex(-1);
    ModalScript missing;
    missing.Box(Match::Exact(Tlk(67117)), Match::Exact(Tlk(63838)), IDOK);
    dlg->BuildPreview();
    EXPECT_EQ(dlg->PreviewObject, nullptr);
    missing.VerifyAllUsed();
    dlg->Free();
    EXPECT_FLOAT_EQ(FaintObjectThreshold, before);
}

TEST_F(DoorDialogInFrame, TheAreaTransitionPageShowsAndWritesTheLink) {
    RecordingDoorEdit* dlg = Make(false, nullptr, "kr_door_tsample");
    struct Case {
        uint8_t flags;
        TRadioButton* checked;
        bool tagEnabled;
        uint8_t written;
    };
    const Case cases[] = {
        {0, dlg->rbLinkedToNothing, false, 0},
        {1, dlg->rbLinkedToDoor, true, 1},
        {2, dlg->rbLinkedToWaypoint, true, 2},
        {7, dlg->rbLinkedToNothing, false, 0},  // no kind the game knows
    };
    for (const Case& c : cases) {
        TKRDoorTemplate door;
        door.LinkedTo = CExoString("KR_TRG_TRANSIT");
        door.LinkedToFlags = c.flags;
        dlg->DoorToControls(&door);
        EXPECT_TRUE(c.checked->Checked()) << int(c.flags);
        EXPECT_EQ(dlg->eLinkedTo->Enabled(), c.tagEnabled) << int(c.flags);
        EXPECT_EQ(dlg->lLinkedTo->Enabled(), c.tagEnabled) << int(c.flags);
        EXPECT_EQ(dlg->eLinkedTo->Text(), u"KR_TRG_TRANSIT");
        TKRDoorTemplate written;
        dlg->ControlsToDoor(&written);
        EXPECT_EQ(written.LinkedToFlags, c.written) << int(c.flags);
    }
    dlg->Show();
    driver.SelectTab(dlg->pcProperties, dlg->tsAreaTransition);
    driver.Click(dlg->rbLinkedToDoor);
    // The tag box keeps a tag's characters, at most 32.
    driver.Paste(dlg->eLinkedTo, u"../KR \"gate\"\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    EXPECT_EQ(dlg->eLinkedTo->Text(), u"KRgateABCDEFGHIJKLMNOPQRSTUVWXYZ");
    driver.Click(dlg->rbLinkedToNothing);
    EXPECT_FALSE(dlg->eLinkedTo->Enabled());
    driver.Click(dlg->rbLinkedToDoor);
    EXPECT_TRUE(dlg->eLinkedTo->Enabled());
    EXPECT_FALSE(dlg->lPartyRequired->Visible());
    EXPECT_FALSE(dlg->xbPartyRequired->Visible());

    // The loading screen: the picker filtered by the clearing's tileset, for a transition, on
    // the random row while the door has none.
    EXPECT_EQ(dlg->LoadScreenRow(), 0);
    EXPECT_EQ(dlg->eLoadScreen->Text(), Tlk(63795));
    ModalScript script;
    script.Form("dlgLoadScreen", Match::Any(), [&](TForm& form, Driver& d) {
        auto& picker = static_cast<TdlgLoadScreen&>(form);
        EXPECT_TRUE(picker.ForTransition());
        EXPECT_TRUE(picker.xbFilterTileSet->Checked());
        EXPECT_TRUE(picker.xbRandom->Checked());
        d.Click(picker.xbRandom);
        ASSERT_GT(picker.lvLoadScreens->Items().Count(), 0);
        EXPECT_TRUE(d.SelectItem(picker.lvLoadScreens->Items()[0]));
        d.Click(picker.bOK);
    });
    driver.Click(dlg->bBrowseAreaTransitionBitmap);
    script.VerifyAllUsed();
    const int row = dlg->LoadScreenRow();
    EXPECT_GT(row, 0);
    EXPECT_EQ(dlg->eLoadScreen->Text(), plat::rtl::ToUString(GetLoadScreenName(row, true).Text()));
    TKRDoorTemplate written;
    dlg->ControlsToDoor(&written);
    EXPECT_EQ(written.LoadScreenID, row);
    dlg->Free();
}

TEST_F(DoorDialogInFrame, SetupAreaTransitionHandsOverACopyAndTakesTheLinkBack) {
    TKRDoorInstance* door = PlacedDoor();
    ASSERT_NE(door, nullptr);
    RecordingDoorEdit* dlg = Make(false, door, "");
    dlg->Show();
    EXPECT_TRUE(dlg->bSetupAreaTransition->Enabled());  // an area is open
    driver.SelectTab(dlg->pcProperties, dlg->tsAreaTransition);
    driver.Click(dlg->rbLinkedToWaypoint);
    driver.Paste(dlg->eLinkedTo, u"KR_OLD_TARGET");
    driver.Click(dlg->bSetupAreaTransition);
    ASSERT_EQ(dlg->transitions, 1);
    // A temporary copy of the controls, the real door left out of the targets, both ways.
    EXPECT_EQ(dlg->sourceTag, "KR_DOOR_TSAMPLE");
    EXPECT_EQ(dlg->sourceLinkedTo, "KR_OLD_TARGET");
    EXPECT_EQ(dlg->sourceFlags, 2);
    EXPECT_EQ(dlg->excluded, door);
    EXPECT_FALSE(dlg->askedOneWay);
    EXPECT_EQ(dlg->eLinkedTo->Text(), u"KR_HOLLOW_DOOR");
    EXPECT_TRUE(dlg->rbLinkedToDoor->Checked());
    EXPECT_STREQ(door->LinkedTo.Text(), "");  // the door changes only on OK
    // Cancelled: the controls stay as they are.
    dlg->transitionAnswer = false;
    driver.Click(dlg->bSetupAreaTransition);
    EXPECT_EQ(dlg->eLinkedTo->Text(), u"KR_HOLLOW_DOOR");
    dlg->Free();

    // A blueprint that several placed doors share links one way only.
    RecordingDoorEdit* blueprint = Make(false, nullptr, "kr_door_tsample");
    blueprint->SetInstances(viewer->GetInstanceFile(), {door});
    blueprint->linkAnswer = 2;
    blueprint->bSetupAreaTransitionClick(nullptr);
    EXPECT_TRUE(blueprint->askedOneWay);
    EXPECT_EQ(blueprint->excluded, nullptr);
    EXPECT_TRUE(blueprint->rbLinkedToWaypoint->Checked());
    blueprint->Free();

    // The real button opens the area transition dialog on the open area; its Cancel keeps the
    // controls.
    TdlgDoorEdit* plain = new TdlgDoorEdit(frame, false, door, CResRef(), CExoString("tsample"), nullptr);
    plain->SetHost(frame);
    plain->Show();
    ASSERT_TRUE(plain->bSetupAreaTransition->Enabled());
    driver.SelectTab(plain->pcProperties, plain->tsAreaTransition);
    driver.Click(plain->rbLinkedToDoor);
    driver.Paste(plain->eLinkedTo, u"KR_OLD_TARGET");
    bool shown = false;
    {
        ModalScript script;
        script.Form("dlgAreaTransition", Match::Any(), [&](TForm& form, Driver& d) {
            shown = true;
            d.Click(static_cast<TControl*>(form.FindComponent("bCancel")));
        });
        driver.Click(plain->bSetupAreaTransition);
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(plain->eLinkedTo->Text(), u"KR_OLD_TARGET");
    plain->Free();
}

TEST_F(DoorDialogInFrame, TheClickScriptOfATransitionIsGeneratedOnce) {
    RecordingDoorEdit* dlg = Make(false, nullptr, "kr_door_tsample");
    TComboBox* box = dlg->fraSituatedScripts1->Box(TfraSituatedScripts::kOnClick);
    TButton* edit = dlg->fraSituatedScripts1->RowAt(TfraSituatedScripts::kOnClick).edit;
    dlg->Show();
    driver.SelectTab(dlg->pcProperties, dlg->tsEvents);
    // No destination: a new script.
    dlg->rbLinkedToDoor->SetChecked(true);
    dlg->eLinkedTo->SetText(u"");
    driver.Click(edit);
    EXPECT_EQ(dlg->edited, (std::vector<std::string>{""}));
    EXPECT_TRUE(dlg->scriptTags.empty());
    // A destination but no script can be made: no editor, the box as it was.
    dlg->eLinkedTo->SetText(u"KR_HOLLOW_DOOR");
    driver.Click(edit);
    EXPECT_EQ(dlg->scriptTags, (std::vector<std::string>{"KR_DOOR_TSAMPLE"}));
    EXPECT_EQ(dlg->edited.size(), 1u);
    EXPECT_TRUE(box->Text().empty());
    // The generated script opens; a closed editor that named nothing leaves the name in the box.
    dlg->generated = CResRef("at_kr_door_ts001");
    driver.Click(edit);
    EXPECT_EQ(dlg->edited.back(), "at_kr_door_ts001");
    EXPECT_EQ(box->Text(), u"at_kr_door_ts001");
    TKRDoorTemplate written;
    dlg->ControlsToDoor(&written);
    EXPECT_EQ(written.Scripts[12], CResRef("at_kr_door_ts001"));
    // A name in the box is edited as it is; no second script is made.
    driver.Click(edit);
    EXPECT_EQ(dlg->edited.back(), "at_kr_door_ts001");
    EXPECT_EQ(dlg->scriptTags.size(), 2u);
    // "None" never generates one.
    box->SetText(u"");
    dlg->rbLinkedToNothing->SetChecked(true);
    driver.Click(edit);
    EXPECT_EQ(dlg->edited.back(), "");
    EXPECT_EQ(dlg->scriptTags.size(), 2u);
    // The box keeps a resref's characters.
    box->UserReplaceText(u"at_../x y");
    EXPECT_EQ(box->Text(), u"at_xy");
    dlg->Free();
}

TEST_F(DoorDialogInFrame, UpdateInstancesHandsTheControlsToTheUpdater) {
    RecordingDoorEdit* dlg = Make(false, nullptr, "kr_door_tsample");
    dlg->Show();
    dlg->fraSituatedBasic1->udHP->SetPosition(55);
    driver.SelectTab(dlg->pcProperties, dlg->tsAdvanced);
    driver.Click(dlg->fraSituatedAdvanced1->bUpdateInstancesInArea);
    EXPECT_EQ(dlg->updaterRuns, 1);
    EXPECT_EQ(dlg->updaterArea, viewer->GetInstanceFile());
    EXPECT_EQ(dlg->updaterHP, 55);
    EXPECT_EQ(dlg->updaterResRef, CResRef("kr_door_tsample"));
    EXPECT_TRUE(dlg->InstancesUpdated());
    dlg->Free();

    // The real updater over every area reaches the clearing's door.
    TdlgDoorEdit* real = new TdlgDoorEdit(frame, false, nullptr, CResRef("kr_door_tsample"), CExoString("tsample"),
                                          nullptr);
    real->SetInstances(viewer->GetInstanceFile(), {});
    ModalScript script;
    script.Form("dlgDoorEdit", Match::Any(), [&](TForm&, Driver& d) {
        real->fraSituatedBasic1->udHP->SetPosition(44);
        d.SelectTab(real->pcProperties, real->tsAdvanced);
        d.Click(real->fraSituatedAdvanced1->bUpdateInstancesInArea);
        d.Click(real->bCancel);
    });
    script.Box(Match::Exact(Tlk(67189)), Match::Any(), IDYES);  // every area
    script.Box(Match::Exact(Tlk(67194)), Match::Any(), IDNO);
    script.Box(Match::Exact(Tlk(67196)), Match::Any(), IDOK);
    EXPECT_EQ(real->ShowModal(), mrCancel);
    EXPECT_TRUE(real->InstancesUpdated());
    real->Free();
    TKRDoorInstance* door = PlacedDoor();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->HP, 44);
}

// The palette with no area open: Setup Area Transition cannot work and stays disabled.
class DoorDialogWithoutArea : public krtest::ModuleFrameTest {};

TEST_F(DoorDialogWithoutArea, SetupAreaTransitionNeedsAnOpenArea) {
    StartShownWithSampleModule();
    ASSERT_EQ(CurrentInstanceViewer(), nullptr);
    auto* dlg = new RecordingDoorEdit(frame, false, nullptr, CResRef("kr_door_tsample"), CExoString(), nullptr);
    dlg->Show();
    EXPECT_FALSE(dlg->bSetupAreaTransition->Enabled());
    dlg->bSetupAreaTransitionClick(nullptr);
    EXPECT_EQ(dlg->transitions, 0);
    EXPECT_TRUE(dlg->eLinkedTo->Text().empty());
    dlg->Free();
}

// --- pictures -------------------------------------------------------------------------------------

class DoorDialogScreens : public DoorDialogInFrame {
protected:
    // The form read back from the display under Xvfb (its GL panel included), else the layer's
    // own picture.
    void Save(plat::ui::TForm* form, Driver& d, const char* name) { krtest::SaveFormPicture(form, d, name); }
};

TEST_F(DoorDialogScreens, TheDoorDialogWithItsPreviewAndItsAreaTransitionPage) {
    auto* ctx = static_cast<plat::gl::Context*>(frame->ViewerRenderContext());
    TdlgDoorEdit* dlg = new TdlgDoorEdit(frame, false, nullptr, CResRef("kr_door_tsample"), CExoString("tsample"), ctx);
    ModalScript script;
    script.Form("dlgDoorEdit", Match::Any(), [&](TForm& form, Driver& d) {
        EXPECT_NE(dlg->PreviewObject, nullptr);
        Save(&form, d, "door");
        d.SelectTab(dlg->pcProperties, dlg->tsAreaTransition);
        d.Click(dlg->rbLinkedToDoor);
        EXPECT_TRUE(dlg->rbLinkedToDoor->Checked());
        EXPECT_TRUE(dlg->eLinkedTo->Enabled());
        EXPECT_TRUE(dlg->rbLinkedToDoor->Showing());
        d.Paste(dlg->eLinkedTo, u"KR_HOLLOW_DOOR");
        Save(&form, d, "door_transition");
        d.Click(dlg->bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

}  // namespace
