// The creature dialog's preview on the sample game, its engine objects recorded call by call:
// whole models with wings, tail and weapons; part-based bodies with armour parts, robe, head or
// helmet, cloak and its flags; weapons of blueprints and of placed items; the single changes of
// the Appearance page; the camera framing and the pose a rebuild keeps; the page's lists and the
// appearance change with its missing-model refusal; and one build on the real engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "creature/creaturepreview.h"
#include "creature/dlgcreatureedit.h"
#include "creatureformfixture.h"
#include "objects/baseitems.h"
#include "objects/container.h"
#include "objects/creatureinstance.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "panels/veyrapanel.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "services/krtoptions.h"
#include "support/recordinggob.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"

namespace {

using namespace plat::ui;
using krtest::RecordedCalls;
using krtest::RecordedCallsStartingWith;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using Calls = std::vector<std::string>;

constexpr int kHelmet = TKRCreatureInstance::kHelmetSlot, kArmour = TKRCreatureInstance::kArmourSlot,
              kRight = TKRCreatureInstance::kRightHandSlot, kLeft = TKRCreatureInstance::kLeftHandSlot,
              kCloak = TKRCreatureInstance::kCloakSlot;
// Appearance 7 of this fixture's table names a model that does not exist.
constexpr uint16_t kVanished = 7;

// Text() may be null for an empty string, and std::string must not be built from a null pointer.
std::string Chars(const CExoString& text) { return text.Text() ? text.Text() : ""; }
UString TlkText(uint32_t strRef) { return plat::rtl::ToUString(Chars(GetTlkString(strRef))); }

// The calls one object received, without its name; the scene's own frame updates left out.
Calls CallsOf(const std::string& model) {
    Calls calls;
    // The colon belongs to the prefix. Without it, asking for pmh0 would also bring in the calls
    // of pmh0_robe003 and pmh0_cloak_001. The two characters cut off after the name are the colon
    // and the space.
    for (const std::string& call : RecordedCallsStartingWith(model + ": "))
        if (call.compare(model.size() + 2, 7, "Update ") != 0) calls.push_back(call.substr(model.size() + 2));
    return calls;
}
// Keeps the calls in the order they were made, so comparing the result with a list checks order as
// well as content.
Calls Only(const Calls& calls, const std::string& prefix) {
    Calls found;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
}
bool Has(const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The node the object hangs from, "" when it hangs nowhere, with "*" when it dies with its parent.
std::string Hanging(Gob* object) {
    // A null object gives an empty string too, so a test on an object that was not built fails on
    // the comparison and does not crash here.
    CVeyBehaviorAttach* attach = object && object->behaviour ? object->behaviour->AsAttach() : nullptr;
    if (!attach || !attach->attachPart) return "";
    return std::string(attach->attachPart->GetName()) + (attach->dieWithoutParent ? "*" : "");
}
// Slots of attachedModels can be null and are passed over. The object itself must exist, so tests
// assert it first.
bool HasAttachedModel(Gob* object, const char* name) {
    for (Model* model : object->attachedModels)
        if (model && std::string(model->name) == name) return true;
    return false;
}
std::vector<std::string> Items(TComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->Items().Count(); ++i) items.push_back(plat::rtl::ToAnsi(combo->Items()[i]));
    return items;
}

// Builds previews against a recording object factory, so a test can read the engine calls in
// order. SetUp swaps in the factory and its own options, the helpers prepare blueprints and
// dialogs, and TearDown puts the globals back. A test that builds more than once clears the record
// in between.
class CreaturePreview : public krtest::CreatureFormTest {
protected:
    // The tests take their expected numbers from this table. Row 0 scales helmets by 1.25 for
    // males and 0.75 for females, so the gender shows in the calls, and row 3 scales wings and
    // tail by 1.1. The letters in MODELTYPE matter as well: FWT allows wings and a tail, a plain F
    // does not.
    void PrepareOverride() override {
        const std::string ovr = install + "/ovr/";
        std::filesystem::create_directories(ovr);
        // The sample's appearances, the female helmet scale changed and a row without a model.
        std::ofstream(ovr + "appearance.2da")
            << "2DA V2.0\n\n"
               "  LABEL STRING_REF RACE MODELTYPE ENVMAP MOVERATE SIZECATEGORY PORTRAIT HELMET_SCALE_M "
               "HELMET_SCALE_F WEAPONSCALE WING_TAIL_SCALE\n"
               "0 Wayfarer 90010 H P default NORM 3 po_hu_ 1.25 0.75 1.0 1.0\n"
               "1 Sylvan 90011 E P default NORM 3 po_el_ 0.95 0.95 1.0 1.0\n"
               "2 Boulderbeast 90012 c_boulder F **** SLOW 5 po_boulder_ 1.0 1.0 1.2 1.0\n"
               "3 Skywyrm 90013 c_skywyrm FWT **** FAST 4 po_skywyrm_ 1.0 1.0 1.5 1.1\n"
               "4 Lanternwisp 90014 c_wisp S **** VFAST 1 po_wisp_ 1.0 1.0 1.0 1.0\n"
               "5 Hiddenform 0 c_hidden S **** NORM 3 **** 1.0 1.0 1.0 1.0\n"
               "6 Unnamedbeast **** c_unnamed F **** NORM 3 **** 1.0 1.0 1.0 1.0\n"
               "7 Vanished 90013 c_vanished F **** NORM 3 **** 1.0 1.0 1.0 1.0\n";
        // The bow's holy effect model is written although no test wants to see it attached. Its
        // absence on a bow then proves the rule for ranged weapons and not merely a file that
        // could not be found.
        for (const char* model : {"pmh0_chest005", "pmh0_robe003", "w_sbow_b_011", "w_sbow_fxholy"})
            WriteModel(ovr, model);
        // Robe row 3 hides the shins, thighs, pelvis and belt.
        std::ofstream robes(ovr + "parts_robe.2da");
        robes << "2DA V2.0\n\n  COSTMODIFIER ACBONUS";
        // The order is that of the part numbers used throughout the tests: 7 is the chest, 9 the
        // neck and 18 the robe.
        const char* const names[19] = {"footr", "footl", "shinr", "shinl", "legl",  "legr",   "pelvis",
                                       "chest", "belt",  "neck",  "forer", "forel", "bicepr", "bicepl",
                                       "shor",  "shol",  "handr", "handl", "robe"};
        for (const char* name : names) robes << " HIDE" << name;
        robes << "\n";
        // Rows 0 to 2 hide nothing. In row 3 the parts 2 to 6 and 8 are set, which are both shins,
        // both legs, the pelvis and the belt. Part 7, the chest, lies between them and stays
        // visible.
        for (int row = 0; row < 4; ++row) {
            robes << row << " 0 0";
            for (int part = 0; part < 19; ++part)
                robes << ((row == 3 && ((part >= 2 && part <= 6) || part == 8)) ? " 1" : " 0");
            robes << "\n";
        }
    }
    // Writes the smallest text model the tests need: one dummy node named like the model, with no
    // parent and no mesh.
    static void WriteModel(const std::string& folder, const std::string& name) {
        std::ofstream(folder + name + ".mdl")
            << "newmodel " << name << "\nbeginmodelgeom " << name << "\nnode dummy " << name
            << "\n  parent NULL\nendnode\nendmodelgeom " << name << "\ndonemodel " << name << "\n";
    }
    void SetUp() override {
        CreatureFormTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before anything is built on a half-made fixture.
        if (HasFatalFailure()) return;
        savedOptions = KRTOptions;
        options.UseEnvironmentMapping = true;
        KRTOptions = &options;
        // Item blueprints of the cases, beside the sample's own.
        SaveItem("kr_armour001", "kr_armour005", [](TKRItem& item) { item.Parts[7] = 5; });
        // Every variant differs from its source in one field, so a change in the preview can be
        // put down to that field alone.
        SaveItem("kr_armour001", "kr_armour002", [](TKRItem& item) { item.Parts[7] = 2; });
        SaveItem("kr_armour001", "kr_robe003", [](TKRItem& item) { item.Parts[18] = 3; });
        // Model number 99 has no helmet model, which gives the test a helmet that cannot be made.
        SaveItem("kr_helm001", "kr_helm099", [](TKRItem& item) { item.Parts[0] = 99; });
        SaveItem("kr_cloak001", "kr_cloak002", [](TKRItem& item) { item.Parts[0] = 2; });
        // Only the base item changes, so the bow keeps the blade's holy property and would show
        // the effect if its kind did not forbid it.
        SaveItem("kr_blade002", "kr_bow001", [](TKRItem& item) { item.BaseItem = 11; });
        // The new item files are found by name only after the directory has been read again.
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        // Whatever was recorded before this point is dropped, so the first build of a test starts
        // on an empty record.
        RecordedCalls().clear();
        creature_preview::MakeObject = &krtest::RecordingObjectCreate;
    }
    // Both globals must be put back. KRTOptions points at a member of this fixture and would
    // dangle once the fixture is destroyed, and the factory would go on recording in later tests.
    void TearDown() override {
        creature_preview::MakeObject = &creature_preview::EngineObject;
        KRTOptions = savedOptions;
        Application->OnIdle = nullptr;
        CreatureFormTest::TearDown();
    }
    // Returns nothing because the ASSERT macros can only leave a void function. The change is a
    // plain function pointer, so the lambdas passed in cannot capture.
    void SaveItem(const char* from, const char* to, void (*change)(TKRItem&)) {
        TKRItemTemplate item;
        ASSERT_TRUE(item.Load(from, -1)) << from;
        change(item);
        item.TemplateResRef = CResRef(to);
        ASSERT_TRUE(item.SaveToFile((work + "/" + to + ".uti").c_str())) << to;
    }
    // A creature blueprint of the sample with its equipment replaced (null leaves a slot empty).
    static std::unique_ptr<TKRCreatureTemplate> Dressed(const char* resRef,
                                                        std::initializer_list<std::pair<int, const char*>> items) {
        auto blueprint = std::make_unique<TKRCreatureTemplate>();
        EXPECT_TRUE(blueprint->Load(resRef, -1)) << resRef;
        // The sample's own equipment goes first, so a creature wears exactly the listed items.
        // Each entry holds just the name of an item blueprint, and the equipment array owns the
        // entry.
        blueprint->ClearEquipment();
        for (const auto& [slot, item] : items) {
            auto entry = std::make_unique<KRInventoryObjectRef>();
            entry->ResRef = std::make_unique<CResRef>(item);
            (*blueprint->Equipment)[static_cast<size_t>(slot)] = std::move(entry);
        }
        return blueprint;
    }
    // A blueprint dialog on the creature, its preview built as handing it in builds it.
    TdlgCreatureEdit* Open(std::unique_ptr<TKRCreatureTemplate> blueprint) {
        auto* dialog = new TdlgCreatureEdit(nullptr, false, false, nullptr, nullptr);
        // The dialog is handed the raw pointer and the unique_ptr gives up the blueprint, so the
        // caller must not use it afterwards. Handing it over also builds the preview, which is why
        // tests can look at the objects without showing the dialog.
        dialog->EditObject(blueprint.release());
        return dialog;
    }

    // Shows the dialog, runs the designer's steps on it and cancels it.
    static void Shown(TdlgCreatureEdit* dialog, ModalScript& script, const std::function<void(Driver&)>& steps) {
        // This only queues the steps, and they run when the caller reaches ShowModal. By then this
        // function has returned, so the dialog pointer and the steps are captured by value. A
        // reference captured inside the steps themselves must still be alive at that time.
        script.Form("dlgCreatureEdit", Match::Any(), [dialog, steps](TForm&, Driver& d) {
            steps(d);
            d.Click(dialog->bCancel);
        });
    }

    // Has to outlive every preview built in the test, since the global options pointer leads here
    // until TearDown.
    TKRTOptions options;
    TKRTOptions* savedOptions = nullptr;
};

TEST_F(CreaturePreview, WholeModelWithWeaponWingsAndTail) {
    TdlgCreatureEdit* dialog = Open(Dressed("kr_skywyrm", {{kRight, "kr_blade002"}, {kLeft, "kr_bow001"}}));
    ASSERT_NE(dialog->FCreatureObject, nullptr);
    EXPECT_EQ(CallsOf("c_skywyrm"),
              (Calls{"created", "AddToScene scene", "PlayAnimation pause1 1 0 0", "PlayAnimation cpause1 1 0 0"}))
        << "no environment map without an ENVMAP cell";
    // Looked up in the full record because CallsOf leaves the frame updates out.
    EXPECT_TRUE(Has(RecordedCalls(), "c_skywyrm: Update 0.1")) << "one frame of the first tick";
    // The factor 1.1 is WING_TAIL_SCALE of appearance row 3. The list is compared as a whole, so
    // the scaling must come before the attaching and the animations must come after it.
    EXPECT_EQ(CallsOf("c_wing_feather"),
              (Calls{"created", "SetEnvironmentTexture default", "SetModelFactor 1.1 0", "AttachTo c_skywyrm wings 0",
                     "PlayAnimation pause1 1 0 0", "PlayAnimation cpause1 1 0 0", "PlayAnimation creadyl 1 0 0",
                     "PlayAnimation pause1 1 0 0", "PlayAnimation cpause1 1 0 0"}));
    EXPECT_EQ(Only(CallsOf("c_tail_scaled"), "AttachTo"), (Calls{"AttachTo c_skywyrm tail 0"}));
    EXPECT_EQ(Only(CallsOf("c_tail_scaled"), "SetEnvironmentTexture"), (Calls{"SetEnvironmentTexture "}))
        << "a row without ENVMAP takes none";
    // The list holds the body, wings and tail in that order. The two weapons are on the model but
    // are not entered here.
    EXPECT_EQ(dialog->FPreviewObjects,
              (std::vector<Gob*>{dialog->FCreatureObject, dialog->FWingsObject, dialog->FTailObject}));
    // The blade's holy effect shows; the bow's does not (a ranged weapon), and both hang unturned.
    ASSERT_NE(dialog->FRightHandObject, nullptr);
    ASSERT_NE(dialog->FLeftHandObject, nullptr);
    EXPECT_EQ(Hanging(dialog->FRightHandObject), "rhand");
    EXPECT_EQ(Hanging(dialog->FLeftHandObject), "lhand");
    EXPECT_TRUE(HasAttachedModel(dialog->FRightHandObject, "w_sblade_fxholy"));
    EXPECT_FALSE(HasAttachedModel(dialog->FLeftHandObject, "w_sbow_fxholy"));
    EXPECT_EQ(dialog->FRightHandObject->GetOrientation(), Quaternion(1, 0, 0, 0));
    delete dialog;
}

TEST_F(CreaturePreview, HandRulesOfTheBaseItem) {
    // A blade of PropColumn 13 shows no effect in the right hand but does in the left, and a
    // left-hand weapon of WeaponWield 7 hangs on the forearm.
    CKRBaseItem* blade = g_pBaseItemArray->GetBaseItem(0);
    // The base item table is shared, so the change applies to every blade. It has to be made
    // before Open, because opening already builds both hands.
    ASSERT_NE(blade, nullptr);
    blade->PropColumn = 13;
    blade->WeaponWield = 7;
    TdlgCreatureEdit* dialog = Open(Dressed("kr_wayfarer", {{kRight, "kr_blade002"}, {kLeft, "kr_blade002"}}));
    ASSERT_NE(dialog->FRightHandObject, nullptr);
    ASSERT_NE(dialog->FLeftHandObject, nullptr);
    // Both hands hold the same blueprint, so any difference between them comes from the hand and
    // not from the item.
    EXPECT_FALSE(HasAttachedModel(dialog->FRightHandObject, "w_sblade_fxholy"));
    EXPECT_TRUE(HasAttachedModel(dialog->FLeftHandObject, "w_sblade_fxholy"));
    EXPECT_EQ(Hanging(dialog->FRightHandObject), "rhand");
    EXPECT_EQ(Hanging(dialog->FLeftHandObject), "lforearm");
    delete dialog;
}

TEST_F(CreaturePreview, PartBasedBodyWithoutArmour) {
    auto blueprint = Dressed("kr_wayfarer", {});
    // Part 0 is the right foot, so this line decides the pmh0_footr001 at the head of the list
    // below.
    blueprint->BodyParts[0] = 1;
    TdlgCreatureEdit* dialog = Open(std::move(blueprint));
    ASSERT_NE(dialog->FCreatureObject, nullptr);
    const Calls body = CallsOf("pmh0");
    // The full list fixes the order too: the eighteen body parts by number, then the head. The
    // torso is 002 because that is the wayfarer's own value, not a default.
    EXPECT_EQ(Only(body, "AttachModel"),
              (Calls{"AttachModel pmh0_footr001 rfoot_g", "AttachModel pmh0_footl001 lfoot_g",
                     "AttachModel pmh0_shinr001 rshin_g", "AttachModel pmh0_shinl001 lshin_g",
                     "AttachModel pmh0_legl001 lthigh_g", "AttachModel pmh0_legr001 rthigh_g",
                     "AttachModel pmh0_pelvis001 pelvis_g", "AttachModel pmh0_chest002 torso_g",
                     "AttachModel pmh0_belt001 belt_g", "AttachModel pmh0_neck001 neck_g",
                     "AttachModel pmh0_forer001 rfarm_g", "AttachModel pmh0_forel001 lfarm_g",
                     "AttachModel pmh0_bicepr001 rbicep_g", "AttachModel pmh0_bicepl001 lbicep_g",
                     "AttachModel pmh0_shor001 rshoul_g", "AttachModel pmh0_shol001 lshoul_g",
                     "AttachModel pmh0_handr001 rhand_g", "AttachModel pmh0_handl001 lhand_g",
                     "AttachModel pmh0_HEAD001 head_g"}));
    // The wayfarer's skin 2 and hair 5; no item colours.
    EXPECT_TRUE(Has(body, "ReplacePartTexture pmh0_chest002 pmh0_chest002 10 002 105 000 000 000 000 000 000 600 600"));
    // The second colour, 105, is hair 5: the first digit is the band and the rest is the colour.
    // Skin lies in band 0, hence 002. The six item colours are 000 as nothing is worn.
    EXPECT_TRUE(Has(body, "ReplacePartTexture pmh0_HEAD001 pmh0_HEAD001 10 002 105 000 000 000 000 000 000 600 600"));
    // The table says default in this row, and the part-based body is given Chrome1. The wings of
    // the whole model receive the word default as it stands.
    EXPECT_TRUE(Has(body, "SetEnvironmentTexture Chrome1"));
    EXPECT_EQ(Only(body, "PlayAnimation"), (Calls{"PlayAnimation pause1 1 0 0", "PlayAnimation cpause1 1 0 0"}));
    EXPECT_EQ(dialog->FPreviewObjects, std::vector<Gob*>{dialog->FCreatureObject});
    EXPECT_TRUE(dialog->cbHead->Enabled());
    delete dialog;
}

TEST_F(CreaturePreview, PhenotypeFallbacksAndBadRows) {
    // Phenotype 1 has no body of its own: the phenotype-0 body, and parts under its default 0.
    auto blueprint = Dressed("kr_wayfarer", {});
    blueprint->Phenotype = 1;
    TdlgCreatureEdit* dialog = Open(std::move(blueprint));
    ASSERT_NE(dialog->FCreatureObject, nullptr);
    // The name is made of p, the gender letter, the race letter from the table and the phenotype.
    // The last character being 0 and not 1 is therefore the sign of the fallback.
    EXPECT_STREQ(dialog->FCreatureObject->GetModelName(), "pmh0");
    EXPECT_TRUE(Has(CallsOf("pmh0"), "AttachModel pmh0_chest002 torso_g"));
    EXPECT_TRUE(Has(CallsOf("pmh0"), "AttachModel pmh0_HEAD001 head_g"));
    delete dialog;

    // Rows past the tables and numbers without models build what they can and nothing else.
    RecordedCalls().clear();
    blueprint = Dressed("kr_skywyrm", {});
    // Both values have the top bit set and turn negative when read as signed 32-bit numbers, -1
    // and the lowest one. They must count as rows that do not exist, neither wrapping round nor
    // reaching in front of the table.
    blueprint->Wings = 0xFFFFFFFFu;
    blueprint->Tail = 0x80000000u;
    dialog = Open(std::move(blueprint));
    ASSERT_NE(dialog->FCreatureObject, nullptr);
    EXPECT_EQ(dialog->FWingsObject, nullptr);
    EXPECT_EQ(dialog->FTailObject, nullptr);
    EXPECT_EQ(dialog->cbWings->ItemIndex(), -1);
    delete dialog;
    blueprint = Dressed("kr_wayfarer", {});
    // Without a table row there is no model name to build from, so the object stays null and the
    // head list stays empty. The dialog itself must still open and close.
    blueprint->SetAppearance(999);
    dialog = Open(std::move(blueprint));
    EXPECT_EQ(dialog->FCreatureObject, nullptr);
    EXPECT_EQ(dialog->cbHead->Items().Count(), 0);
    delete dialog;
    blueprint = Dressed("kr_wayfarer", {});
    blueprint->BodyParts[9] = 255;
    blueprint->AppearanceHead = 255;
    dialog = Open(std::move(blueprint));
    ASSERT_NE(dialog->FCreatureObject, nullptr);
    // The two kinds of part differ here. A missing neck is tried and the failure recorded, while a
    // missing head is noticed beforehand and no attach call is made at all.
    EXPECT_TRUE(Has(CallsOf("pmh0"), "AttachModel pmh0_neck255 neck_g failed"));
    EXPECT_TRUE(Only(CallsOf("pmh0"), "AttachModel pmh0_HEAD255").empty()) << "a missing head is not attached";
    delete dialog;
}

TEST_F(CreaturePreview, ChestArmourOverridesTheTorsoOnlyAboveTwo) {
    // The wayfarer's own torso is 2. Armour with chest 5 lies above two and replaces it with
    // chest005. Chest 2 does not, and neither does the chest of kr_armour001, so both leave
    // chest002.
    struct Case {
        const char* armour;
        const char* torso;
    };
    for (const Case& c : {Case{"kr_armour005", "AttachModel pmh0_chest005 torso_g"},
                          Case{"kr_armour002", "AttachModel pmh0_chest002 torso_g"},
                          Case{"kr_armour001", "AttachModel pmh0_chest002 torso_g"}}) {
        SCOPED_TRACE(c.armour);
        // Calls from the case before would otherwise satisfy the checks of this one, as all cases
        // build the same body model.
        RecordedCalls().clear();
        TdlgCreatureEdit* dialog = Open(Dressed("kr_wayfarer", {{kArmour, c.armour}}));
        const Calls body = CallsOf("pmh0");
        EXPECT_TRUE(Has(body, c.torso));
        // The armour's colours: cloth 3 and 4, leather 5 and 6, metal 7 and 8 (both in the 512 band).
        EXPECT_TRUE(
            Has(body, "ReplacePartTexture pmh0_neck001 pmh0_neck001 10 002 105 207 208 403 404 505 506 600 600"));
        delete dialog;
    }
}

TEST_F(CreaturePreview, RobeHidesTheLegsAndIsAnObjectOfItsOwn) {
    TdlgCreatureEdit* dialog = Open(Dressed("kr_wayfarer", {{kArmour, "kr_robe003"}}));
    ASSERT_NE(dialog->FRobeObject, nullptr);
    const Calls attached = Only(CallsOf("pmh0"), "AttachModel");
    // These six are the parts marked in robe row 3. The search is for the bare name, so a hidden
    // part is caught whatever number it would have had.
    for (const char* hidden : {"shinr", "shinl", "legl", "legr", "pelvis", "belt"})
        for (const std::string& call : attached) EXPECT_EQ(call.find(hidden), std::string::npos) << call;
    EXPECT_TRUE(Has(attached, "AttachModel pmh0_chest002 torso_g"));
    EXPECT_EQ(CallsOf("pmh0_robe003"),
              (Calls{"created", "AttachTo pmh0 robe_g 0", "SetEnvironmentTexture Chrome1",
                     "ReplacePartTexture pmh0_robe003 pmh0_robe003 10 002 105 207 208 403 404 505 506 600 600",
                     "PlayAnimation pause1 1 0 0", "PlayAnimation cpause1 1 0 0"}));
    // The star means the robe dies with the body. Wings, tail and weapons hang without it, so they
    // are not removed by that flag.
    EXPECT_EQ(Hanging(dialog->FRobeObject), "robe_g*");
    EXPECT_EQ(dialog->FPreviewObjects, (std::vector<Gob*>{dialog->FCreatureObject, dialog->FRobeObject}));
    delete dialog;
}

TEST_F(CreaturePreview, HelmetScaledByGenderOrTheHeadWhenItCannotBeMade) {
    for (const uint8_t gender : {0, 1}) {
        SCOPED_TRACE(gender);
        RecordedCalls().clear();
        auto blueprint = Dressed("kr_wayfarer", {{kHelmet, "kr_helm001"}});
        // The gender changes two things at once: the body becomes pfh0 instead of pmh0, and the
        // helmet takes the female scale 0.75 instead of 1.25.
        blueprint->Gender = gender;
        TdlgCreatureEdit* dialog = Open(std::move(blueprint));
        EXPECT_EQ(CallsOf("helm_011"),
                  (Calls{"created", gender == 1 ? "SetModelFactor 0.75 0" : "SetModelFactor 1.25 0",
                         gender == 1 ? "AttachTo pfh0 head_g 0" : "AttachTo pmh0 head_g 0",
                         "ReplacePartTexture helm_011 helm_011 10 002 105 207 208 403 404 505 506 600 600",
                         "SetEnvironmentTexture Chrome1"}));
        EXPECT_EQ(Hanging(dialog->FHelmetObject), "head_g*");
        EXPECT_FALSE(dialog->cbHead->Enabled());
        EXPECT_TRUE(Only(CallsOf(gender == 1 ? "pfh0" : "pmh0"),
                         "AttachModel p" + std::string(gender == 1 ? "f" : "m") + "h0_HEAD")
                        .empty());
        // Under a helmet the head does not change.
        RecordedCalls().clear();
        // An empty record shows that no part was detached or attached. The head under a helmet is
        // not on the model, so there is nothing to swap.
        dialog->ChangeHead(2);
        EXPECT_TRUE(RecordedCalls().empty());
        delete dialog;
    }
    RecordedCalls().clear();
    // The fallback has to work in both places: the head goes on the body, and the head list is
    // enabled again as if no helmet were worn.
    TdlgCreatureEdit* dialog = Open(Dressed("kr_wayfarer", {{kHelmet, "kr_helm099"}}));
    EXPECT_EQ(dialog->FHelmetObject, nullptr);
    EXPECT_TRUE(Has(CallsOf("pmh0"), "AttachModel pmh0_HEAD001 head_g")) << "the head shows instead";
    EXPECT_TRUE(dialog->cbHead->Enabled());
    delete dialog;
}

TEST_F(CreaturePreview, CloakRowsDecideWingsTailAndShoulders) {
    struct Case {
        const char* item;
        const char* cloakModel;  // null: no cloak object
        bool wings, tail, shoulders;
    };
    // The last flag tells whether the body's two shoulder nodes are taken off. A blade in the
    // cloak slot makes no cloak, so everything the blueprint asks for stays on.
    const Case cases[] = {
        {"kr_cloak001", "pmh0_cloak_001", false, true, false},  // row 1 hides the wings
        {"kr_cloak002", "pmh0_cloak_002", false, false, true},  // row 2 hides all
        {"kr_blade001", nullptr, true, true, false},            // not a layered item: no cloak
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        RecordedCalls().clear();
        auto blueprint = Dressed("kr_wayfarer", {{kCloak, c.item}});
        // Both are asked for in every case, so a missing object can only be the cloak's doing.
        blueprint->Wings = 1;
        blueprint->Tail = 1;
        TdlgCreatureEdit* dialog = Open(std::move(blueprint));
        if (c.cloakModel) {
            // The colours are hexadecimal with the band in the first digit: 20d is 512 + 13 and
            // 40a is 1024 + 10. The digit at index 13 of the model name, the last one, picks the
            // texture, so pmh0_cloak_001 goes with cloak_001.
            const Calls cloak = CallsOf(c.cloakModel);
            // The comparison below takes the first six calls, so at least that many must exist
            // before the iterators are formed.
            ASSERT_GE(cloak.size(), 6u);
            EXPECT_EQ((Calls(cloak.begin(), cloak.begin() + 6)),
                      (Calls{"created", "SetUserTag 11", "SetUserData", "AttachTo pmh0 root 0",
                             std::string("ReplacePartTexture ") + c.cloakModel + " cloak_00" + c.cloakModel[13] +
                                 " 10 002 105 20d 20e 409 40a 50b 50c 600 600",
                             "SetEnvironmentTexture Chrome1"}));
            // A part left out because of the cloak must not leave a null entry behind in the list.
            EXPECT_TRUE(std::find(dialog->FPreviewObjects.begin(), dialog->FPreviewObjects.end(), nullptr) ==
                        dialog->FPreviewObjects.end());
        } else {
            EXPECT_TRUE(RecordedCallsStartingWith("pmh0_cloak").empty());
        }
        EXPECT_EQ(dialog->FWingsObject != nullptr, c.wings);
        EXPECT_EQ(dialog->FTailObject != nullptr, c.tail);
        const Calls body = CallsOf("pmh0");
        // Both sides must be detached for this to be true. One shoulder alone would count as not
        // hidden.
        EXPECT_EQ(Has(body, "DetachModel lshoulder_g") && Has(body, "DetachModel rshoulder_g"), c.shoulders);
        delete dialog;
    }
}

TEST_F(CreaturePreview, SingleChangesOnTheLivingModel) {
    TdlgCreatureEdit* dialog = Open(Dressed("kr_skywyrm", {}));
    // Kept to tell by its address whether the rebuild left the tail alone or made a new one.
    Gob* tail = dialog->FTailObject;
    ASSERT_NE(tail, nullptr);
    ASSERT_NE(dialog->FWingsObject, nullptr);
    // A rebuild whose tail row names no model keeps the old tail.
    dialog->Form.FTail = 0;
    // The form's value is set directly here, and a rebuild with tail row 0 leaves the old object
    // in place. ChangeTail(0) further down is the call that really takes the tail off.
    dialog->BuildPreviewModel(true);
    EXPECT_EQ(dialog->FTailObject, tail);
    // A rebuild of an appearance without wings and tail leaves none of the earlier ones.
    dialog->Form.FTail = 1;
    dialog->Form.FAppearance = 2;
    // Appearance 2 is a plain F model. Tail row 1 alone is not enough to get a tail, because the
    // model type has to allow one.
    dialog->BuildPreviewModel(true);
    EXPECT_EQ(dialog->FWingsObject, nullptr);
    EXPECT_EQ(dialog->FTailObject, nullptr);
    EXPECT_EQ(dialog->FRightHandObject, nullptr);
    dialog->Form.FAppearance = 3;
    dialog->BuildPreviewModel(true);
    ASSERT_NE(dialog->FTailObject, nullptr);
    dialog->ChangeTail(0);
    EXPECT_EQ(dialog->FTailObject, nullptr);
    EXPECT_EQ(dialog->Form.FTail, 0u);
    dialog->ChangeTail(1);
    ASSERT_NE(dialog->FTailObject, nullptr);
    EXPECT_EQ(Hanging(dialog->FTailObject), "tail");
    delete dialog;

    auto blueprint = Dressed("kr_wayfarer", {{kArmour, "kr_armour005"}});
    dialog = Open(std::move(blueprint));
    RecordedCalls().clear();
    // Three calls in a fixed order and no rebuild: the old neck comes off, the new one goes on and
    // is then coloured. The colours are those of the armour, so a swapped part matches the rest of
    // the body.
    dialog->SetBodyPart(9, 2);
    EXPECT_EQ(CallsOf("pmh0"), (Calls{"DetachModel pmh0_neck001", "AttachModel pmh0_neck002 neck_g",
                                      "ReplacePartTexture pmh0_neck002 pmh0_neck002 10 002 105 207 208 403 404 505 "
                                      "506 600 600"}));
    EXPECT_EQ(dialog->Form.FBodyParts[9], 2);
    RecordedCalls().clear();
    // Setting the value a part already has makes no engine call.
    dialog->SetBodyPart(9, 2);
    dialog->SetBodyPart(7, 1);  // the armour's torso 5 stays
    EXPECT_TRUE(RecordedCalls().empty());
    // The choice is stored although the model does not change, so the blueprint's own torso is not
    // lost while armour covers it.
    EXPECT_EQ(dialog->Form.FBodyParts[7], 1);
    dialog->ChangeHead(2);
    EXPECT_EQ(CallsOf("pmh0"), (Calls{"DetachModel pmh0_HEAD001", "AttachModel pmh0_HEAD002 head_g",
                                      "ReplacePartTexture pmh0_HEAD002 pmh0_HEAD002 10 002 105 207 208 403 404 505 "
                                      "506 600 600"}));
    RecordedCalls().clear();
    // Head 0 only takes the old head off. Nothing is attached in its place and so nothing is
    // coloured.
    dialog->ChangeHead(0);
    EXPECT_EQ(CallsOf("pmh0"), (Calls{"DetachModel pmh0_HEAD002"}));
    delete dialog;
}

TEST_F(CreaturePreview, FramingAndARebuildKeepingThePose) {
    TdlgCreatureEdit* dialog = Open(Dressed("kr_wayfarer", {}));
    ASSERT_NE(dialog->FCreatureObject, nullptr);
    Vector centre;
    float radius = 0.0f;
    dialog->FCreatureObject->GetBoundingSphere(&centre, &radius);
    ASSERT_GT(radius, 0.0f);
    Camera* camera = dialog->vpCreature->GetCamera();
    // Just far enough for the whole sphere to be in view across the panel's narrower angle.
    const float halfHigh = camera->GetFieldOfView() * 3.14159265f / 360.0f;
    const float aspect = static_cast<float>(dialog->vpCreature->ClientWidth()) /
                         static_cast<float>(dialog->vpCreature->ClientHeight());
    // The horizontal half angle follows from the vertical one through the aspect. With 30 degrees
    // and an aspect of 0.5 it is about 16.1 degrees, whose sine is 0.277, so the camera stands
    // about 3.6 radii away. A wide panel would be limited by the vertical angle instead.
    const float framed = radius / std::sin(std::min(halfHigh, std::atan(std::tan(halfHigh) * aspect)));
    // The dialog also keeps a least distance of 2.2 radii. If that one won here, the checks below
    // would not test the formula.
    ASSERT_GT(framed, 2.2f * radius) << "a panel narrow enough to need more than the least distance";
    const Vector position = camera->GetPosition();
    EXPECT_NEAR(position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(position.y, framed, 1e-4f);
    EXPECT_NEAR(position.z, centre.z, 1e-4f);
    // A unit quaternion, as 0.64 + 0.36 = 1, and a turn about the z axis only. It differs from the
    // unturned pose, so keeping it can be told from resetting it.
    const Quaternion turned(0.8f, 0.0f, 0.0f, 0.6f);
    dialog->FCreatureObject->SetPosition(Vector(1.0f, 0.0f, 0.5f));
    dialog->FCreatureObject->SetOrientation(turned);
    camera->SetPosition(0.0f, 7.0f, 0.0f);
    // With false the rebuild keeps the pose and the camera, and with true it puts the creature
    // back at the origin and frames it again. The object is read from the dialog after each build,
    // since a rebuild may replace it.
    dialog->BuildPreviewModel(false);
    EXPECT_EQ(dialog->FCreatureObject->GetPosition(), Vector(1.0f, 0.0f, 0.5f));
    EXPECT_EQ(dialog->FCreatureObject->GetOrientation(), turned);
    EXPECT_EQ(camera->GetPosition().y, 7.0f) << "the camera stays";
    dialog->BuildPreviewModel(true);
    EXPECT_EQ(dialog->FCreatureObject->GetPosition(), Vector(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(camera->GetPosition().y, framed, 1e-4f);
    delete dialog;
}

TEST_F(CreaturePreview, AppearancePageListsAndEnabling) {
    TdlgCreatureEdit* dialog = Open(Dressed("kr_wayfarer", {}));
    EXPECT_EQ(Items(dialog->cbHead), (std::vector<std::string>{"pmh0_HEAD000", "pmh0_HEAD001", "pmh0_HEAD002"}));
    EXPECT_EQ(dialog->cbHead->ItemIndex(), 1);
    EXPECT_EQ(Items(dialog->cbNeck), (std::vector<std::string>{"pmh0_neck000", "pmh0_neck001", "pmh0_neck002"}));
    // The part numbers have gaps: the third entry is 200. A list index is therefore not the part
    // number and must be translated.
    EXPECT_EQ(Items(dialog->cbHandRight),
              (std::vector<std::string>{"pmh0_handr000", "pmh0_handr001", "pmh0_handr200"}));
    // PrepareOverride also writes pmh0_chest005, yet the list ends at 002. Torsos above two come
    // from armour and are not offered as a body part.
    EXPECT_EQ(Items(dialog->cbTorso), (std::vector<std::string>{"pmh0_chest000", "pmh0_chest001", "pmh0_chest002"}));
    EXPECT_EQ(dialog->cbTorso->ItemIndex(), 2);
    EXPECT_EQ(Items(dialog->cbTail), (std::vector<std::string>{"None", "Scaled"}));
    EXPECT_EQ(Items(dialog->cbWings), (std::vector<std::string>{"None", "Feathered"}));
    EXPECT_TRUE(dialog->cbNeck->Enabled());
    EXPECT_TRUE(dialog->cbWings->Enabled());
    // Picking a part swaps it on the model.
    {
        // The script lives only for this one showing, and the same dialog is deleted after the
        // block.
        ModalScript script;
        Shown(dialog, script, [&](Driver& d) {
            d.SelectTab(dialog->pcProperties, dialog->tsAppearance);
            // Cleared after the page is up, so the attach call looked for below can only come from
            // the pick.
            RecordedCalls().clear();
            d.Pick(dialog->cbNeck, 2);
            EXPECT_TRUE(Has(CallsOf("pmh0"), "AttachModel pmh0_neck002 neck_g"));
            d.Pick(dialog->cbTail, 1);
            EXPECT_NE(dialog->FTailObject, nullptr);
        });
        EXPECT_EQ(dialog->ShowModal(), mrCancel);
    }
    delete dialog;

    // Whole models: no head or parts; wings and tail by the letters.
    for (const auto& [resRef, wingsAndTail] : {std::pair{"kr_skywyrm", true}, std::pair{"kr_boulder", false}}) {
        SCOPED_TRACE(resRef);
        // The expected values follow MODELTYPE: FWT for the skywyrm gives wings and a tail, while
        // the boulder's F gives neither.
        dialog = Open(Dressed(resRef, {}));
        EXPECT_EQ(dialog->cbHead->Items().Count(), 0);
        EXPECT_EQ(dialog->cbNeck->Items().Count(), 0);
        EXPECT_FALSE(dialog->cbHead->Enabled());
        EXPECT_FALSE(dialog->cbFootLeft->Enabled());
        EXPECT_EQ(dialog->cbWings->Enabled(), wingsAndTail);
        EXPECT_EQ(dialog->cbTail->Enabled(), wingsAndTail);
        EXPECT_EQ(dialog->cbTail->Items().Count() > 0, wingsAndTail);
        delete dialog;
    }
}

TEST_F(CreaturePreview, AppearanceChangeRebuildsOrRevertsAMissingModel) {
    TdlgCreatureEdit* dialog = Open(Dressed("kr_wayfarer", {}));
    // Translates an appearance row into its place in the combo box, since the entries need not
    // stand in row order. Gives -1 for a row that is not listed, which is asserted for the two
    // rows that matter most.
    const auto itemOf = [&](uint16_t row) {
        for (int i = 0; i < dialog->Form.Appearance.Count(); ++i)
            if (dialog->Form.Appearance.Items[static_cast<size_t>(i)].Object == row) return i;
        return -1;
    };
    ASSERT_GE(itemOf(2), 0);
    ASSERT_GE(itemOf(kVanished), 0);
    ModalScript script;
    Shown(dialog, script, [&](Driver& d) {
        d.Pick(dialog->cbAppearance, itemOf(2));
        ASSERT_NE(dialog->FCreatureObject, nullptr);
        EXPECT_STREQ(dialog->FCreatureObject->GetModelName(), "c_boulder");
        EXPECT_EQ(dialog->Form.FBodyPartCount, 0);
        EXPECT_EQ(dialog->cbHead->Items().Count(), 0);
        EXPECT_FALSE(dialog->cbPhenotype->Enabled());
        // Back to the part-based row: its default parts (torso 1), lists filled, the model rebuilt.
        d.Pick(dialog->cbAppearance, itemOf(0));
        // The blueprint came with torso 2. Going to another appearance and back does not restore
        // it, as the parts start again from the defaults.
        EXPECT_EQ(dialog->Form.FBodyParts[7], 1);
        EXPECT_EQ(dialog->cbTorso->ItemIndex(), 1);
        EXPECT_STREQ(dialog->FCreatureObject->GetModelName(), "pmh0");
        EXPECT_TRUE(dialog->cbPhenotype->Enabled());
        // Picking the same row again changes nothing.
        Gob* same = dialog->FCreatureObject;
        // The same address means that no rebuild took place, so a repeated pick does not throw
        // away changed parts either.
        d.Pick(dialog->cbAppearance, itemOf(0));
        EXPECT_EQ(dialog->FCreatureObject, same);
        // The refused pick leaves row 0 in the form, its entry in the combo box and its three
        // torsos in the list. The preview object is null at this point, so code that runs after a
        // refusal must not expect a model.
        d.Pick(dialog->cbAppearance, itemOf(kVanished));
        EXPECT_EQ(dialog->FCreatureObject, nullptr);
        EXPECT_EQ(dialog->Form.FAppearance, 0);
        EXPECT_EQ(dialog->cbAppearance->ItemIndex(), itemOf(0));
        EXPECT_EQ(dialog->cbTorso->Items().Count(), 3);
    });
    // Queued after the steps but before ShowModal, so it is ready when the pick of the missing
    // model raises its message in the middle of them.
    script.Box(Match::Exact(TlkText(67075)), Match::Exact(TlkText(63838)), IDOK);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    delete dialog;
}

TEST_F(CreaturePreview, ALoadedCreatureWithAMissingModelKeepsItsAppearance) {
    auto blueprint = Dressed("kr_boulder", {});
    blueprint->SetAppearance(kVanished);
    ModalScript script;
    // The script must exist before Open, because the message comes up while the preview is built
    // on loading and not in a shown dialog. Unlike a pick in the list, loading has no earlier
    // appearance to go back to, so the form keeps the row.
    script.Box(Match::Exact(TlkText(67075)), Match::Exact(TlkText(63838)), IDOK);
    TdlgCreatureEdit* dialog = Open(std::move(blueprint));
    EXPECT_EQ(dialog->Form.FAppearance, kVanished);
    EXPECT_EQ(dialog->FCreatureObject, nullptr);
    delete dialog;
}

TEST_F(CreaturePreview, PlacedCreatureHoldsItsItemsOwnObjects) {
    auto blueprint = Dressed("kr_wayfarer", {{kRight, "kr_blade002"}, {kLeft, "kr_bow001"}});
    TKRCreatureInstance placed(nullptr, blueprint.get());
    // Turns the blueprint's item names into item instances, and the assertion below makes sure the
    // right hand really holds one.
    placed.LoadEquipmentFromResRefs(*blueprint);
    TKRItemInstance* blade = nullptr;
    {
        const auto& entry = (*placed.Equipment)[kRight];
        ASSERT_TRUE(entry && entry->Instance);
    }
    auto* dialog = new TdlgCreatureEdit(nullptr, true, false, nullptr, &placed);
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        // The blade is taken from the container that the dialog's form works on, not from the
        // placed creature passed in.
        blade = (*dialog->Form.FContainer->Equipment)[kRight]->Instance.get();
        ASSERT_NE(dialog->FRightHandObject, nullptr);
        // For a placed creature the hand shows the scene object that the item instance already
        // owns, so the two pointers must be equal and the dialog makes no second object for it.
        EXPECT_EQ(static_cast<CVeyObject*>(dialog->FRightHandObject), blade->SceneObject);
        EXPECT_TRUE(HasAttachedModel(dialog->FRightHandObject, "w_sblade_fxholy"));
        EXPECT_FALSE(HasAttachedModel(dialog->FLeftHandObject, "w_sbow_fxholy"));
        EXPECT_EQ(Hanging(dialog->FRightHandObject), "rhand");
        d.Click(dialog->bCancel);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    delete dialog;
}

TEST_F(CreaturePreview, RealEngineBuildOfAPartBasedCreature) {
    // Puts the engine's own factory back in place of the recorder that SetUp installed, so this
    // test must look at the parts and nodes themselves and not at recorded calls. TearDown sets
    // the same factory again, which does no harm.
    creature_preview::MakeObject = &creature_preview::EngineObject;
    TdlgCreatureEdit* dialog = Open(Dressed("kr_wayfarer", {{kHelmet, "kr_helm001"}, {kRight, "kr_blade001"}}));
    Gob* body = dialog->FCreatureObject;
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->GetModelName(), "pmh0");
    EXPECT_NE(body->FindPart("pmh0_chest002"), nullptr);
    EXPECT_EQ(body->FindPart("pmh0_HEAD001"), nullptr) << "the helmet hides the head";
    ASSERT_NE(dialog->FHelmetObject, nullptr);
    EXPECT_STREQ(dialog->FHelmetObject->GetModelName(), "helm_011");
    EXPECT_EQ(Hanging(dialog->FRightHandObject), "rhand");
    // The body has to be in the scene of the dialog's own panel, as that is the one the designer
    // looks at.
    EXPECT_EQ(body->GetScene(), dialog->vpCreature->GetScene());
    delete dialog;
}

}  // namespace
