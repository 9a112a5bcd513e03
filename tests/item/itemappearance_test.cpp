// The item editor's Appearance page and preview on the built sample game: the part lists, the
// colour block, the preview model's engine calls (recorded through the page's object maker),
// the icon layers (recorded through its layer composer), the mouse arithmetic, and one frame of
// the mannequin with a robe and of the three-part blade on the real engine, with an
// environment cube map.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "item/colorpicker.h"
#include "item/dlgitemedit.h"
#include "item/itemappearance.h"
#include "item/itemtexts.h"
#include "itemsamplefixture.h"
#include "objects/itemtemplate.h"
#include "panels/veyrapanel.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/imglist.h"
#include "plat/ui/listview.h"
#include "exobase/c2da.h"
#include "support/objects/previewengine.h"
#include "support/recordinggob.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/glrender.h"
#include "veyra/render/texture.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

namespace {

using namespace plat::ui;
using krtest::RecordedCalls;
using Calls = std::vector<std::string>;

// A recording object that also records its deletion and whole-object recolouring.
struct TrackedGob : krtest::RecordingGob {
    explicit TrackedGob(const char* name) : RecordingGob(name) {}
    ~TrackedGob() override { RecordedCalls().push_back(std::string(GetModelName()) + ": deleted"); }
    int ReplaceTexture(const char* oldName, const char* newName, int count, const uint16_t* rows) override {
        std::string call = std::string(GetModelName()) + ": ReplaceTexture '" + oldName + "' '" + newName + "'";
        for (int i = 0; i < count; ++i) call += " " + std::to_string(rows[i]);
        RecordedCalls().push_back(call);
        return Gob::ReplaceTexture(oldName, newName, count, rows);
    }
};

Gob* TrackedCreate(const char* modelName, const char*) {
    Model* model = Model::FindOrLoad(modelName);
    if (model == nullptr) return nullptr;
    auto* object = new TrackedGob(model->name);
    object->model = model;
    Model::AddUser(model, object);
    object->rootPart = BuildPartTree(model->root, object, true);
    if (object->rootPart != nullptr) object->rootPart->owner = object;
    CreateReferenceObjects(object, object->rootPart);
    CreateVertexPrimitives(object, object->rootPart);
    object->UpdateBoundingSphere();
    RecordedCalls().push_back(std::string(model->name) + ": created");
    return object;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string>& Layers() {
    static std::vector<std::string> layers;
    return layers;
}

bool RecordLayer(plat::rtl::TMemoryStream*, int width, int height, const CExoString& name, bool layered,
                 const uint8_t*) {
    Layers().push_back(std::string(layered ? "PLT " : "TGA ") + Lower(name.Text() ? name.Text() : "") + " " +
                       std::to_string(width) + "x" + std::to_string(height));
    return true;
}

std::vector<std::string> Captions(TComboBox* combo) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo->Items().Count(); ++i)
        texts.push_back(ItemAnsi(combo->Items()[i]) + "=" +
                        std::to_string(reinterpret_cast<intptr_t>(combo->Items().Objects(i))));
    return texts;
}

// The recorded calls holding the text, lower-cased (the names mix cases).
Calls Containing(const std::string& text) {
    Calls found;
    for (const std::string& call : RecordedCalls())
        if (Lower(call).find(Lower(text)) != std::string::npos) found.push_back(Lower(call));
    return found;
}
Calls Lowered(Calls calls) {
    for (std::string& call : calls) call = Lower(call);
    return calls;
}
Calls StartingWith(const std::string& prefix) {
    Calls found;
    for (const std::string& call : RecordedCalls())
        if (Lower(call).rfind(Lower(prefix), 0) == 0) found.push_back(Lower(call));
    return found;
}

class ItemAppearance : public SampleItemEditor {
protected:
    void SetUp() override {
        SampleItemEditor::SetUp();
        if (HasFatalFailure()) return;
        engine = std::make_unique<krtest::PreviewEngine>();
        RecordedCalls().clear();
        Layers().clear();
        item_appearance::MakeObject = &TrackedCreate;
        item_appearance::ComposeLayer = &RecordLayer;
    }
    void TearDown() override {
        if (dlg) dlg->Free();
        dlg = nullptr;
        item_appearance::MakeObject = &item_appearance::EngineObject;
        item_appearance::ComposeLayer = &item_appearance::ComposePictureLayer;
        if (engine) engine->Finish();
        engine.reset();
        SampleItemEditor::TearDown();
    }
    // The dialog on a sample blueprint, its lists filled as at show time; the calls so far cleared.
    TdlgItemEdit* Open(const char* resRef) {
        blueprint = std::make_unique<TKRItemTemplate>();
        EXPECT_TRUE(blueprint->Load(resRef, -1)) << resRef;
        dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, false);
        dlg->SetTemplate(blueprint.get());
        dlg->Show();
        driver.SelectTab(dlg->pgAdvanced, dlg->tsAppearance);
        driver.ProcessMessages();
        return dlg;
    }
    int RobePosition(int row) const {
        for (int p = 0; p < 8; ++p)
            if (dlg->ArmorRow(18, p) == row) return p;
        return -1;
    }

    std::unique_ptr<krtest::PreviewEngine> engine;
    std::unique_ptr<TKRItemTemplate> blueprint;
    TdlgItemEdit* dlg = nullptr;
};

TEST(ItemColorBlock, EveryEntryComesFromItsColourAndPalette) {
    // Leather1, Leather2, Cloth1, Cloth2, Metal1, Metal2.
    const uint8_t colours[6] = {5, 6, 3, 4, 7, 255};
    uint16_t block[10];
    item_appearance::ColorBlock(colours, block);
    const uint16_t expected[10] = {0, 256, 512 + 7, 512 + 255, 1024 + 3, 1024 + 4, 1280 + 5, 1280 + 6, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(block[i], expected[i]) << i;
}

TEST(ItemPreviewArithmetic, PlaneTurnsAndWheel) {
    using namespace item_appearance;
    // The ray from (0, 2, 1) straight down and slanted meets Y = 0 below and ahead.
    const Vector below = PointOnGround(Vector(0, 2, 1), Vector(0, -1, 0));
    EXPECT_FLOAT_EQ(below.x, 0.0f);
    EXPECT_FLOAT_EQ(below.z, 1.0f);
    const Vector ahead = PointOnGround(Vector(0, 2, 1), Vector(0.5f, -1, -0.25f));
    EXPECT_FLOAT_EQ(ahead.x, 1.0f);
    EXPECT_FLOAT_EQ(ahead.z, 0.5f);

    EXPECT_EQ(TurnAxisOf(6, 2), TurnAxis::ReversedZ);
    EXPECT_EQ(TurnAxisOf(7, 0), TurnAxis::ReversedZ);
    EXPECT_EQ(TurnAxisOf(0, 2), TurnAxis::Y);
    EXPECT_EQ(TurnAxisOf(56, 0), TurnAxis::Y);
    EXPECT_EQ(TurnAxisOf(17, 1), TurnAxis::Z);

    const float tilt = 3.14159265f / 64.0f, spin = 3.14159265f / 32.0f;
    const Quaternion none;
    struct Case {
        float dx, dz;
        TurnAxis axis;
        Quaternion expected;  // from the identity
    };
    const Case cases[] = {
        // Vertical drags tilt about world X by the sign of dz, however far.
        {0.0f, 0.3f, TurnAxis::Z, {std::cos(tilt / 2), std::sin(tilt / 2), 0, 0}},
        {0.1f, -2.0f, TurnAxis::Y, {std::cos(tilt / 2), -std::sin(tilt / 2), 0, 0}},
        // Horizontal drags spin against the sign of dx about the own axis: Z, Y, or Z reversed.
        {0.4f, 0.1f, TurnAxis::Z, {std::cos(spin / 2), 0, 0, -std::sin(spin / 2)}},
        {-0.4f, 0.0f, TurnAxis::Y, {std::cos(spin / 2), 0, std::sin(spin / 2), 0}},
        {0.4f, 0.0f, TurnAxis::ReversedZ, {std::cos(spin / 2), 0, 0, std::sin(spin / 2)}},
        // Equal changes spin.
        {0.2f, 0.2f, TurnAxis::Z, {std::cos(spin / 2), 0, 0, -std::sin(spin / 2)}},
        {0.0f, 0.0f, TurnAxis::Z, none},
    };
    for (const Case& c : cases) {
        const Quaternion q = TurnStep(none, c.dx, c.dz, c.axis);
        EXPECT_NEAR(q.w, c.expected.w, 1e-5f) << c.dx << " " << c.dz;
        EXPECT_NEAR(q.x, c.expected.x, 1e-5f) << c.dx << " " << c.dz;
        EXPECT_NEAR(q.y, c.expected.y, 1e-5f) << c.dx << " " << c.dz;
        EXPECT_NEAR(q.z, c.expected.z, 1e-5f) << c.dx << " " << c.dz;
    }
    // A vertical turn is about world X whatever the object's orientation: applied first.
    const Quaternion turned(std::cos(0.5f), 0, 0, std::sin(0.5f));
    const Quaternion tilted = TurnStep(turned, 0, 1, TurnAxis::Z);
    const Quaternion expected = Quaternion::Multiply(Quaternion(std::cos(tilt / 2), std::sin(tilt / 2), 0, 0), turned);
    EXPECT_NEAR(Quaternion::Dot(tilted, expected), 1.0f, 1e-5f);

    float y = 0.75f;
    for (int i = 0; i < 5; ++i) y = WheelCameraY(y, true);
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_FLOAT_EQ(WheelCameraY(40.0f, false), 40.1f);
}

// The sample game offers two parts or more of every model type to choose from.
TEST_F(ItemAppearance, EveryModelTypeOffersTwoParts) {
    struct Case {
        const char* blueprint;
        int32_t modelType;
        std::function<int(TdlgItemEdit&)> offered;
    };
    const Case cases[] = {
        {"kr_band001", 0, [](TdlgItemEdit& d) { return d.lvSimple->Items().Count(); }},
        {"kr_helm001", 1, [](TdlgItemEdit& d) { return d.cbSimple->Items().Count(); }},
        {"kr_blade001", 2, [](TdlgItemEdit& d) { return d.cbWeaponBottom->Items().Count(); }},
        {"kr_armour001", 3, [](TdlgItemEdit& d) { return d.cbTorso->Items().Count(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blueprint);
        Open(c.blueprint);
        EXPECT_EQ(blueprint->ModelType, c.modelType);
        EXPECT_GE(c.offered(*dlg), 2);
        dlg->Free();
        dlg = nullptr;
    }
}

TEST_F(ItemAppearance, WeaponListsAndTheBladeWithAFireEffect) {
    Open("kr_blade001");
    // Model part 11 of 11..23: models 1 and 2 (tens 10 and 20), model 1 in two colours.
    EXPECT_EQ(Captions(dlg->cbWeaponBottom), (std::vector<std::string>{"1=10", "2=20"}));
    EXPECT_EQ(Captions(dlg->cbWeaponTopColor), (std::vector<std::string>{"1=1", "2=2"}));
    EXPECT_EQ(dlg->cbWeaponMiddle->ItemIndex(), 0);
    EXPECT_EQ(dlg->cbWeaponMiddleColor->ItemIndex(), 0);
    // A weapon none of whose parts exists (the unnamed row 81): no models and the single colour 9999.
    dlg->FBaseItem = 81;
    plat::rtl::TStringList models, colours;
    dlg->FillWeaponPartLists(0, &models, &colours);
    EXPECT_EQ(models.Count(), 0);
    ASSERT_EQ(colours.Count(), 1);
    EXPECT_EQ(ItemAnsi(colours[0]), "9999");
    EXPECT_EQ(reinterpret_cast<intptr_t>(colours.Objects(0)), 9999);
    dlg->FBaseItem = 0;

    // The top's second colour rebuilds the blade with w_sblade_t_012.
    RecordedCalls().clear();
    Layers().clear();
    driver.Pick(dlg->cbWeaponTopColor, 1);
    EXPECT_EQ(dlg->FParts[2], 12);
    EXPECT_EQ(StartingWith("w_sblade_b_011: AttachModel"),
              Lowered(Calls{"w_sblade_b_011: AttachModel w_sblade_m_011 w_sblade_b_011",
                     "w_sblade_b_011: AttachModel w_sblade_t_012 w_sblade_b_011"}));
    EXPECT_EQ(Layers(), (std::vector<std::string>{"TGA iw_sblade_b_011 32x96", "TGA iw_sblade_m_011 32x96",
                                                   "TGA iw_sblade_t_012 32x96"}));
    EXPECT_EQ(Containing(": deleted").size(), 1u);

    // A fire property gives the effect model under the main model's node.
    KRItemPropertyDef fire{83, 3, 0, 0, 255, 0, 100};
    blueprint->AppendProperty(fire);
    RecordedCalls().clear();
    dlg->ItemToForm(*blueprint);
    EXPECT_EQ(Containing("fxfire"), Lowered(Calls{"w_sblade_b_011: AttachModel w_sblade_fxfire w_sblade_b_011"}));
}

TEST_F(ItemAppearance, ANewItemIsBuiltFromItsDefaultParts) {
    struct Case {
        int32_t baseItem;
        const char* model;
        size_t layers;
    };
    const Case cases[] = {{0, "w_sblade_b_011: created", 3}, {16, "pmh0: created", 0}, {17, "helm_011: created", 1}};
    for (const Case& c : cases) {
        RecordedCalls().clear();
        Layers().clear();
        auto* dialog = new TdlgItemEdit(nullptr, nullptr, nullptr, false);
        dialog->InitNewItem(c.baseItem);
        const Calls created = Containing("created");
        ASSERT_FALSE(created.empty()) << c.baseItem;
        EXPECT_EQ(created[0], Lower(c.model)) << c.baseItem;
        EXPECT_EQ(Layers().size(), c.layers) << c.baseItem;
        EXPECT_NE(dialog->FPreview, nullptr) << c.baseItem;
        dialog->Free();
    }
}

TEST_F(ItemAppearance, SimpleListsFollowModelsOrIconsAndTheIconSize) {
    Open("kr_helm001");
    // Base item 17 lists its models.
    EXPECT_EQ(Captions(dlg->cbSimple), (std::vector<std::string>{"helm_011=11", "helm_012=12"}));
    EXPECT_EQ(dlg->cbSimple->ItemIndex(), 0);
    // The buckler (icons): only the icon of its inventory size is offered.
    dlg->FBaseItem = 14;
    dlg->FParts[0] = 11;
    plat::rtl::TStringList icons;
    dlg->FillSimpleList(&icons);
    EXPECT_EQ(icons.Count(), 2);
    dlg->FillIconList();
    ASSERT_EQ(dlg->lvSimple->Items().Count(), 1);
    EXPECT_EQ(ItemAnsi(dlg->lvSimple->Items()[0]->Caption()), "ii_buckler_011");
    EXPECT_EQ(dlg->ilSimple->Width(), 64);
    EXPECT_EQ(dlg->ilSimple->Height(), 96);
}

TEST_F(ItemAppearance, ScrollsShowTheIconOfTheirSpell) {
    struct Case {
        int spell;  // -1: no spell
        std::string icon;
    };
    // "Mend" has an icon of its own; "Spark" has none, so the scroll's own icon is drawn.
    const Case cases[] = {{-1, "TGA ii_sscroll_011 32x32"}, {0, "TGA is_mend 32x32"}, {1, "TGA ii_sscroll_011 32x32"}};
    for (const Case& c : cases) {
        TKRItemTemplate scroll;
        scroll.BaseItem = TdlgItemEdit::kScrollBaseItem;
        scroll.SetModelType(0);
        scroll.Parts[0] = 11;
        if (c.spell >= 0) scroll.AppendProperty(KRItemPropertyDef{15, static_cast<uint16_t>(c.spell), 3, 1, 0, 0, 100});
        auto* dialog = new TdlgItemEdit(nullptr, nullptr, nullptr, false);
        Layers().clear();
        dialog->SetTemplate(&scroll);
        EXPECT_EQ(Layers(), (std::vector<std::string>{c.icon})) << c.spell;
        dialog->Free();
    }
}

TEST_F(ItemAppearance, CloaksWithAndWithoutAModelCell) {
    Open("kr_cloak001");
    EXPECT_EQ(Captions(dlg->cbSimple),
              (std::vector<std::string>{"None=0", "Travel_Cloak=1", "Mantle=2", "Shawl=3"}));
    struct Case {
        int row;
        Calls calls;
        std::string icon;
    };
    const Case cases[] = {
        {2, {"pmh0_cloak_002: ReplacePartTexture pmh0_cloak_002 cloak_002 10 000 100 2"}, "PLT icloak_m_002 64x96"},
        {3, {"pmh0_cloak_001: ReplacePartTexture pmh0_cloak_001 cloak_001 10 000 100 2"}, "PLT icloak_m_001 64x96"},
    };
    for (const Case& c : cases) {
        RecordedCalls().clear();
        Layers().clear();
        driver.Pick(dlg->cbSimple, c.row);
        const Calls replaced = Containing("ReplacePartTexture");
        ASSERT_EQ(replaced.size(), 1u) << c.row;
        EXPECT_EQ(replaced[0].substr(0, c.calls[0].size()), Lower(c.calls[0])) << c.row;
        EXPECT_EQ(Layers(), (std::vector<std::string>{c.icon})) << c.row;
        ASSERT_NE(dlg->vpItem->GetCamera(), nullptr);
        EXPECT_FLOAT_EQ(dlg->vpItem->GetCamera()->GetPosition().y, 2.5f);
    }
}

TEST_F(ItemAppearance, ThePoseOfASimpleModelIsKeptAcrossARebuild) {
    Open("kr_helm001");
    ASSERT_NE(dlg->FPreview, nullptr);
    dlg->FPreview->SetPosition(Vector(0.25f, 0.0f, -0.5f));
    const Quaternion turned(std::cos(0.3f), 0, std::sin(0.3f), 0);
    dlg->FPreview->SetOrientation(turned);
    RecordedCalls().clear();
    dlg->RefreshAppearance();
    ASSERT_NE(dlg->FPreview, nullptr);
    EXPECT_EQ(Containing("deleted"), Lowered(Calls{"helm_011: deleted"}));
    EXPECT_FLOAT_EQ(dlg->FPreview->GetPosition().x, 0.25f);
    EXPECT_FLOAT_EQ(dlg->FPreview->GetPosition().z, -0.5f);
    EXPECT_NEAR(Quaternion::Dot(dlg->FPreview->GetOrientation(), turned), 1.0f, 1e-5f);
}

TEST_F(ItemAppearance, TheArmourMannequinItsCombosRobeAndPartChanges) {
    Open("kr_armour001");
    // The combos show the list positions in the order of the AC bonus and carry the rows.
    EXPECT_EQ(Captions(dlg->cbTorso), (std::vector<std::string>{"000=0", "001=4", "002=1", "003=2", "004=3"}));
    EXPECT_EQ(dlg->cbTorso->ItemIndex(), 2);
    EXPECT_TRUE(dlg->pArmorControls->Visible());
    EXPECT_FALSE(dlg->pWeapon->Visible());

    // The mannequin in the item's colours: every part of a row above 0, then the head.
    RecordedCalls().clear();
    Layers().clear();
    dlg->rbFemale->SetChecked(true);
    EXPECT_EQ(dlg->FGender, 'f');
    const Calls attached = StartingWith("pfh0: AttachModel");
    ASSERT_EQ(attached.size(), 16u);  // 19 parts without belt, shoulders and robe, and the head
    EXPECT_EQ(attached.front(), "pfh0: attachmodel pfh0_footr001 rfoot_g");
    EXPECT_EQ(attached.back(), "pfh0: attachmodel pfh0_head001 head_g");
    EXPECT_EQ(Containing("pfh0: ReplacePartTexture pfh0_chest001")[0],
              Lower("pfh0: ReplacePartTexture pfh0_chest001 pfh0_chest001 10 000 100 207 208 403 404 505 506 000 000"));
    EXPECT_EQ(StartingWith("pfh0: PlayAnimation"), Lowered(Calls{"pfh0: PlayAnimation pause1 1 0 0"}));
    // Female icon layers fall back to the "IPM" names where no female one exists.
    EXPECT_EQ(Layers(), (std::vector<std::string>{"PLT ipf_pelvis001 64x96", "PLT ipm_chest001 64x96"}));

    // A changed part swaps one model on the living mannequin.
    dlg->rbMale->SetChecked(true);
    Gob* mannequin = dlg->FPreview;
    RecordedCalls().clear();
    driver.Pick(dlg->cbTorso, 3);  // row 2
    EXPECT_EQ(dlg->FPreview, mannequin);
    Calls changes;
    for (const std::string& call : RecordedCalls())
        if (call.find("Update") == std::string::npos) changes.push_back(call);
    EXPECT_EQ(changes, (Calls{"pmh0: DetachModel pmh0_chest001", "pmh0: AttachModel pmh0_chest002 torso_g",
                                      "pmh0: ReplacePartTexture pmh0_chest002 pmh0_chest002 10 000 100 207 208 403 "
                                      "404 505 506 000 000"}));
    EXPECT_EQ(ItemAnsi(dlg->meArmor2->Text()), "4");
    // Both feet, the right one last.
    RecordedCalls().clear();
    driver.Pick(dlg->cbFeet, 0);
    EXPECT_EQ(StartingWith("pmh0: DetachModel"),
              Lowered(Calls{"pmh0: DetachModel pmh0_footl001", "pmh0: DetachModel pmh0_footr001"}));
    EXPECT_EQ(dlg->FParts[0], 0);
    EXPECT_EQ(dlg->FParts[1], 0);

    // The hiding robe: a new mannequin without the hidden parts and with the robe object.
    const int robe = RobePosition(1);
    ASSERT_GT(robe, 0);
    RecordedCalls().clear();
    Layers().clear();
    dlg->FPreview->SetPosition(Vector(0.5f, 0, 0));
    driver.Pick(dlg->cbRobe, robe);
    EXPECT_EQ(Containing("pmh0_robe001: AttachTo"), Lowered(Calls{"pmh0_robe001: AttachTo pmh0 robe_g 0"}));
    ASSERT_NE(dlg->FRobePreview, nullptr);
    EXPECT_FLOAT_EQ(dlg->FPreview->GetPosition().x, 0.5f);
    for (const char* hidden : {"pelvis001", "belt", "shinr001", "legl001"})
        EXPECT_TRUE(Containing(std::string("AttachModel pmh0_") + hidden).empty()) << hidden;
    EXPECT_EQ(Containing("pmh0_robe001: PlayAnimation").size(), 1u);
    EXPECT_EQ(Containing("pmh0_robe001: Update 1").size(), 1u);
    EXPECT_TRUE(Layers().empty());  // the pelvis hidden; chest 002 and the robe have no icon

    // A robe that cannot hang on its node is deleted at once.
    ASSERT_NE(dlg->FPartNames, nullptr);
    dlg->FPartNames->m_pCells[18][2] = CExoString("nowhere_g");
    RecordedCalls().clear();
    dlg->rbGenderClick(dlg->rbMale);
    // The old robe goes with its mannequin; the new one is deleted at once.
    EXPECT_EQ(Containing("pmh0_robe001"), Lowered(Calls{"pmh0_robe001: deleted", "pmh0_robe001: created", "pmh0_robe001: AttachTo pmh0 nowhere_g 0 failed",
                                                 "pmh0_robe001: deleted"}));
    EXPECT_EQ(dlg->FRobePreview, nullptr);
}

TEST_F(ItemAppearance, TheMouseMovesAndTurnsThePreviewAndTheWheelMovesTheCamera) {
    Open("kr_helm001");
    Gob* preview = dlg->FPreview;
    ASSERT_NE(preview, nullptr);
    const int w = dlg->vpItem->Width(), h = dlg->vpItem->Height();
    // The item follows the mouse on the ground plane.
    const Vector start = preview->GetPosition();
    const Vector from = dlg->MousePointOnGround(w / 2, h / 2), to = dlg->MousePointOnGround(w / 2 + 20, h / 2 - 10);
    EXPECT_FLOAT_EQ(from.y, 0.0f);
    driver.MouseDown(dlg->vpItem, mbLeft, ssLeft, w / 2, h / 2);
    driver.MouseMove(dlg->vpItem, ssLeft, w / 2 + 20, h / 2 - 10);
    driver.MouseUp(dlg->vpItem, mbLeft, 0, w / 2 + 20, h / 2 - 10);
    EXPECT_NEAR(preview->GetPosition().x, start.x + to.x - from.x, 1e-4f);
    EXPECT_NEAR(preview->GetPosition().z, start.z + to.z - from.z, 1e-4f);
    EXPECT_NE(to.x, from.x);
    EXPECT_FLOAT_EQ(preview->GetPosition().y, start.y);
    // The middle button neither moves nor turns.
    const Vector moved = preview->GetPosition();
    const Quaternion pose = preview->GetOrientation();
    driver.MouseDown(dlg->vpItem, mbMiddle, ssMiddle, w / 2, h / 2);
    driver.MouseMove(dlg->vpItem, ssMiddle, w / 2 + 30, h / 2 + 30);
    driver.MouseUp(dlg->vpItem, mbMiddle, 0, w / 2 + 30, h / 2 + 30);
    EXPECT_FLOAT_EQ(preview->GetPosition().x, moved.x);
    EXPECT_EQ(preview->GetOrientation(), pose);
    // The right button turns by one step per move.
    driver.MouseDown(dlg->vpItem, mbRight, ssRight, w / 2, h / 2);
    driver.MouseMove(dlg->vpItem, ssRight, w / 2 + 40, h / 2);
    driver.MouseUp(dlg->vpItem, mbRight, 0, w / 2 + 40, h / 2);
    EXPECT_NEAR(std::fabs(Quaternion::Dot(pose, preview->GetOrientation())), std::cos(3.14159265f / 64.0f), 1e-4f);
    // The wheel: nearer stops at Y = 0.5.
    Camera* camera = dlg->vpItem->GetCamera();
    for (int i = 0; i < 30; ++i) driver.Wheel(dlg->vpItem, 120);
    EXPECT_FLOAT_EQ(camera->GetPosition().y, 0.5f);
    driver.Wheel(dlg->vpItem, -120);
    EXPECT_FLOAT_EQ(camera->GetPosition().y, 0.6f);
    // Without a preview object a move changes nothing, not even the anchor.
    dlg->FDragAnchor[0] = 7.0f;
    delete dlg->FPreview;
    dlg->FPreview = nullptr;
    driver.MouseMove(dlg->vpItem, ssLeft, 3, 3);
    EXPECT_FLOAT_EQ(dlg->FDragAnchor[0], 7.0f);
}

TEST_F(ItemAppearance, TheIdleHandlerRendersOnlyWhileTheApplicationIsActive) {
    Open("kr_helm001");
    dlg->StartIdleAnimation();
    ASSERT_TRUE(Application->OnIdle);
    bool done = true;
    Application->UserSetActive(true);
    Application->OnIdle(Application, done);
    EXPECT_FALSE(done);
    Application->UserSetActive(false);
    Application->OnIdle(Application, done);
    EXPECT_TRUE(done);
    TCloseAction action = caHide;
    dlg->FormClose(dlg, action);
    EXPECT_FALSE(Application->OnIdle);
}

TEST_F(ItemAppearance, PicksRecolourThePreviewAndCancelPutsTheColoursBack) {
    Open("kr_helm001");
    ASSERT_TRUE(dlg->bColorChooser->Visible());
    const std::vector<uint8_t> before = dlg->FColors;
    plat::testkit::ModalScript script;
    script.Form("ColorPicker", plat::testkit::Match::Any(), [&](TForm& form, plat::testkit::Driver& d) {
        auto& picker = static_cast<TColorPicker&>(form);
        EXPECT_EQ(picker.TexLayerList->Items().Count(), 6);
        RecordedCalls().clear();
        d.Pick(picker.TexLayerList, 2);  // Cloth 1
        d.MouseDown(picker.Image, mbLeft, ssLeft, 5 * 32 + 3, 3);
        d.MouseMove(picker.Image, ssLeft, 6 * 32 + 3, 3);
        d.MouseUp(picker.Image, mbLeft, 0, 6 * 32 + 3, 3);
        EXPECT_EQ(dlg->FColors[2], 6);
        // Each new colour recolours every texture of the preview; a repeated one changes nothing.
        const Calls recoloured = Containing("ReplaceTexture ''");
        ASSERT_EQ(recoloured.size(), 2u);
        EXPECT_NE(recoloured[0].find(" 1029 "), std::string::npos);  // cloth 1 = 1024 + 5
        EXPECT_NE(recoloured[1].find(" 1030 "), std::string::npos);
        RecordedCalls().clear();
        d.Click(picker.m_bCancel);
    });
    dlg->bColorChooserClick(dlg->bColorChooser);
    EXPECT_EQ(dlg->FColors, before);
    const Calls restored = Containing("ReplaceTexture ''");
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_NE(restored[0].find(" " + std::to_string(1024 + before[2]) + " "), std::string::npos);
}

// The real engine: the mannequin with the hiding robe and the blade render one frame.
TEST_F(ItemAppearance, TheMannequinWithARobeAndTheBladeRenderOnTheEngine) {
    item_appearance::MakeObject = &item_appearance::EngineObject;
    item_appearance::ComposeLayer = &item_appearance::ComposePictureLayer;
    engine->options.UseEnvironmentMapping = true;
    Open("kr_armour001");
    const int robe = RobePosition(1);
    ASSERT_GT(robe, 0);
    dlg->SetArmorPart(18, robe);
    ASSERT_NE(dlg->FPreview, nullptr);
    ASSERT_NE(dlg->FRobePreview, nullptr);
    dlg->FormPaint(dlg);
    EXPECT_GT(dlg->FIconStream->Size(), 0);
    dlg->Free();
    dlg = nullptr;
    Open("kr_blade001");
    ASSERT_NE(dlg->FPreview, nullptr);
    EXPECT_EQ(std::string(dlg->FPreview->GetModelName()), "w_sblade_b_011");
    ASSERT_TRUE(dlg->FPreview->environmentTexture);  // "Chrome1", as the setting asks
    // The environment pass of a cube map is drawn too.
    EXPECT_TRUE(dlg->FPreview->SetEnvironmentTexture("kr_envcube"));
    ASSERT_TRUE(dlg->FPreview->environmentTexture);
    EXPECT_TRUE(dlg->FPreview->environmentTexture->IsCubeMap());
    dlg->FormPaint(dlg);  // the panel's context current
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    dlg->FormPaint(dlg);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GT(dlg->FIconStream->Size(), 0);
}

}  // namespace
