// The creature wizard's preview over a fixture appearance table on the sample game: which
// appearances can be shown and by which model, the part-based body it sets up, the object built
// (through recording engine objects, and once on the real engine) with its animation and camera,
// and the idle event it hands back when it goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "creaturewizardfixture.h"
#include "objects/creaturetemplate.h"
#include "plat/ui/dialogs.h"
#include "support/recordinggob.h"
#include "veymath/angles.h"
#include "cameras/veyrapaneleventhandlerforobject.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Takes the place of BlueprintModel through MakePreviewModel. It uses the model name and ignores
// the blueprint; an empty name gives null, which stands for an appearance with nothing to show.
Gob* RecordingPreview(TKRCreatureTemplate&, const CExoString& modelName) {
    return modelName.IsEmpty() ? nullptr : krtest::RecordingObjectCreate(modelName.Text());
}

class CreatureWizardPreview : public krtest::CreatureWizardTest {
protected:
    // Writes the table the tests index by row number. Its rows differ in MODELTYPE and RACE so
    // that each takes another case of the model choice; changing a row changes what the cases
    // below must expect.
    void PrepareOverride() override {
        std::filesystem::create_directories(install + "/ovr");
        std::ofstream out(install + "/ovr/appearance.2da");
        out << "2DA V2.0\n\n"
               "  LABEL        STRING_REF RACE      MODELTYPE ENVMAP  MOVERATE SIZECATEGORY PORTRAIT HELMET_SCALE_M\n"
               "0 Wayfarer     90010      H         P         default NORM     3            po_hu_   1.0\n"
               "1 Sylvan       90011      E         P         default NORM     3            ****     1.0\n"
               "2 Boulderbeast 90012      c_boulder SF        ****    SLOW     5            ****     1.0\n"
               "3 Skywyrm      90013      c_boulder PF        ****    FAST     4            ****     1.0\n"
               "4 Lanternwisp  90014      c_nosuch  S         ****    VFAST    1            ****     1.0\n"
               "5 Hiddenform   90015      c_boulder W         ****    NORM     3            ****     1.0\n"
               "6 Unnamedbeast 90016      c_boulder ****      ****    NORM     3            ****     1.0\n";
    }
    void SetUp() override {
        CreatureWizardTest::SetUp();
        // The record is shared by the tests, so calls left from an earlier one would spoil the
        // counts.
        krtest::RecordedCalls().clear();
    }
    void TearDown() override {
        // MakePreviewModel is static and outlives the wizard; without this the recording factory
        // would stay in place for the tests that follow.
        TdlgCreatureWizard::MakePreviewModel = &TdlgCreatureWizard::BlueprintModel;
        CreatureWizardTest::TearDown();
    }
    // Sets the blueprint and the combo box by hand, without going through the wizard's pages, so
    // that both name the same row. The item is found by the row kept in its object pointer, not by
    // its position.
    void ChooseAppearance(int row, uint8_t gender, uint8_t phenotype) {
        TKRCreatureTemplate& b = *wizard->Blueprint();
        b.SetAppearance(static_cast<uint16_t>(row));
        b.Gender = gender;
        b.Phenotype = phenotype;
        wizard->cbAppearance->SetItemIndex(
            wizard->cbAppearance->Items().IndexOfObject(reinterpret_cast<void*>(static_cast<intptr_t>(row))));
    }
};

TEST_F(CreatureWizardPreview, TheModelTypeLettersDecideTheModel) {
    NewWizard();
    struct Case {
        int row;
        uint8_t gender, phenotype;
        bool shown;
        const char* model;
        bool weapons;
    };
    // In row 1 the race letter is E, gender 1 gives f and phenotype 2 ends the name: p, f, e, 2
    // make "pfe2". The model column is checked for refused rows too: "pfe2" is kept although it
    // cannot be shown, while the missing c_nosuch leaves an empty name.
    const Case cases[] = {
        {0, 0, 0, true, "pmh0", true},          // part-based: p, gender letter, race letter, phenotype
        {1, 1, 2, false, "pfe2", true},         // such a body does not exist
        {2, 0, 0, true, "c_boulder", false},    // "S" first, though "F" is in it too
        {3, 0, 0, true, "c_boulder", true},     // "F" anywhere
        {4, 0, 0, false, "", false},            // the model is missing
        {5, 0, 0, true, "", false},             // any other type is shown as it comes
        {6, 0, 0, false, "", false},            // no type
    };
    for (const Case& c : cases) {
        ChooseAppearance(c.row, c.gender, c.phenotype);
        ModalScript script;
        // The message is expected for a refused appearance alone. VerifyAllUsed then fails the
        // case if the wizard refused without showing it.
        if (!c.shown) script.Box(Match::Exact(Tlk(67117)), Match::Exact(Tlk(63838)), IDOK);
        EXPECT_EQ(wizard->CheckAppearanceModel(), c.shown) << c.row;
        script.VerifyAllUsed();
        // Text may be null for an empty name, and a std::string cannot be made from null.
        EXPECT_EQ(std::string(wizard->PreviewModelName.Text() ? wizard->PreviewModelName.Text() : ""), c.model)
            << c.row;
        // The flag is not compared for a refused row, so the last column of those cases has no
        // effect.
        if (c.shown) {
            EXPECT_EQ(wizard->WeaponsFlag, c.weapons) << c.row;
        }
    }
}

TEST_F(CreatureWizardPreview, APartBasedBodyHasBeltAndShouldersOff) {
    NewWizard();
    ChooseAppearance(0, 0, 0);
    TKRCreatureTemplate& b = *wizard->Blueprint();
    ASSERT_TRUE(b.HasBodyParts());
    ASSERT_TRUE(wizard->CheckAppearanceModel());
    // The parts switched off are the zeros at indexes 8, 14, 15 and 18; the others have model 1.
    const uint8_t body[19] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(b.BodyParts[i], body[i]) << i;
    EXPECT_EQ(b.AppearanceHead, 1);
    EXPECT_TRUE(wizard->HasSavedBodyParts());
    ASSERT_TRUE(b.HasColors());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Colors[i], wizard->SavedColours()[i]);
    // A whole-model appearance drops the saved body.
    ChooseAppearance(2, 0, 0);
    ASSERT_TRUE(wizard->CheckAppearanceModel());
    EXPECT_FALSE(wizard->HasSavedBodyParts());
}

TEST_F(CreatureWizardPreview, TheRebuiltObjectIdlesUnderItsCamera) {
    // Swapped in before the wizard exists, so a preview built at any time in this test goes to the
    // recorder.
    TdlgCreatureWizard::MakePreviewModel = &RecordingPreview;
    NewWizard();
    struct Case {
        int row;
        const char* model;
        const char* animation;
        Vector eye, target;
    };
    // The first camera stands 3 away and looks 0.8 down, about 15 degrees below the level; the
    // second stands 5 away and looks 1.5 down, about 17 degrees.
    const Case cases[] = {{0, "pmh0", "pause1", {0, 3, 1.8f}, {0, 0, 1}},
                          {3, "c_boulder", "creadyl", {0, 5, 3}, {0, 0, 1.5f}}};
    for (const Case& c : cases) {
        // Cleared for each case so that the counts of one below belong to this rebuild.
        krtest::RecordedCalls().clear();
        ChooseAppearance(c.row, 0, 0);
        ASSERT_TRUE(wizard->RebuildPreview()) << c.model;
        ASSERT_NE(wizard->PreviewModel(), nullptr);
        // After the second rebuild a controller still holding the first object would be caught
        // here.
        EXPECT_EQ(wizard->PreviewController()->Object(), wizard->PreviewModel());
        const std::string model = c.model;
        EXPECT_EQ(krtest::RecordedCallsStartingWith(model + ": AddToScene").size(), 1u) << model;
        EXPECT_EQ(krtest::RecordedCallsStartingWith(model + ": PlayAnimation " + c.animation + " 1 0 0").size(), 1u)
            << model;
        EXPECT_FLOAT_EQ(wizard->PreviewEye.x, c.eye.x);
        EXPECT_FLOAT_EQ(wizard->PreviewEye.y, c.eye.y);
        EXPECT_FLOAT_EQ(wizard->PreviewEye.z, c.eye.z);
        // The expected turn is worked out from eye and target with the engine's own angle helpers,
        // so the table above needs no quaternions.
        const Vector direction = (c.target - c.eye).Normalized();
        const Quaternion expected = Quaternion::Normalized(
            EulerDegreesToQuaternion(VectorYawDegrees(direction), VectorPitchDegrees(direction) + 90.0f, 0.0f));
        EXPECT_FLOAT_EQ(wizard->PreviewOrientation.w, expected.w);
        EXPECT_FLOAT_EQ(wizard->PreviewOrientation.x, expected.x);
        EXPECT_FLOAT_EQ(wizard->PreviewOrientation.y, expected.y);
        EXPECT_FLOAT_EQ(wizard->PreviewOrientation.z, expected.z);
    }
    // A missing model: the message, and the last object is gone.
    ChooseAppearance(4, 0, 0);
    ModalScript script;
    script.Box(Match::Exact(Tlk(67117)), Match::Any(), IDOK);
    EXPECT_FALSE(wizard->RebuildPreview());
    EXPECT_EQ(wizard->PreviewModel(), nullptr);
    // A type without a model of its own: nothing to show, and still true.
    ChooseAppearance(5, 0, 0);
    EXPECT_TRUE(wizard->RebuildPreview());
    EXPECT_EQ(wizard->PreviewModel(), nullptr);
}

TEST_F(CreatureWizardPreview, TheRealEngineBuildsTheSampleModels) {
    // MakePreviewModel is left alone here, so the objects come from BlueprintModel and not from
    // the recorder.
    NewWizard();
    // The part-based body, and a whole model that has no "creadyl" to play.
    for (int row : {0, 3}) {
        ChooseAppearance(row, 0, 0);
        ASSERT_TRUE(wizard->RebuildPreview()) << row;
        ASSERT_NE(wizard->PreviewModel(), nullptr) << row;
        // Painting and idling are called directly, as the test has no message loop running to
        // bring them about.
        wizard->FormPaint(wizard);
        // Starts as the opposite of the expected answer, so a handler that leaves it untouched
        // fails. The inactive case below starts from false for the same reason.
        bool done = true;
        wizard->IdleRender(nullptr, done);
        EXPECT_FALSE(done) << "more idle calls while the application is active";
    }
    Application->UserSetActive(false);
    bool done = false;
    wizard->IdleRender(nullptr, done);
    EXPECT_TRUE(done) << "an inactive application waits";
    // The active state belongs to the whole application and must be put back for later tests.
    Application->UserSetActive(true);
}

TEST_F(CreatureWizardPreview, TheIdleEventIsHandedBackWithTheWizard) {
    NewWizard();
    // target gives null unless the event holds exactly this handler type. The pointer leads into
    // OnIdle itself, so it must not be used once the event is replaced.
    const auto* idle = Application->OnIdle.target<CreatureWizardIdle>();
    ASSERT_NE(idle, nullptr) << "showing installs the wizard's handler";
    EXPECT_EQ(idle->Wizard, wizard);
    delete wizard;
    // Set to null because TearDown deletes the same pointer again.
    wizard = nullptr;
    EXPECT_EQ(Application->OnIdle, nullptr);

    // A caller that already put its own handler back keeps it.
    NewWizard();
    int calls = 0;
    Application->OnIdle = [&calls](plat::rtl::TObject*, bool&) { ++calls; };
    delete wizard;
    wizard = nullptr;
    ASSERT_NE(Application->OnIdle, nullptr);
    bool done = false;
    // Calling through the event shows that it is still the caller's handler, which a check against
    // null alone would not.
    Application->OnIdle(nullptr, done);
    EXPECT_EQ(calls, 1);
    // The handler refers to the local calls, which is gone when the test body ends, before
    // TearDown would empty the event.
    Application->OnIdle = nullptr;
}

}  // namespace
