// Shutdown and destruction order, the sound device, and the start location.
#include <gtest/gtest.h>

#include <cmath>

#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "framefixture.h"
#include "module/ifo.h"
#include "module/module.h"
#include "module/undomanager.h"
#include "objects/baseitems.h"
#include "objects/ruletables.h"
#include "objects/startposition.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "sound/exosound.h"

namespace {

using namespace plat::ui;
using krtest::FrameTest;

// Notes what was still there when it was freed.
struct PreviewProbe : TForm {
    // The flags belong to the caller and have to outlive the form, because the destructor writes
    // through these pointers.
    explicit PreviewProbe(plat::rtl::TComponent* owner, bool* pointerCleared, bool* baseAlive)
        : TForm(owner), cleared(pointerCleared), alive(baseAlive) {}
    // The globals are read at the moment of destruction, which is the only way to see the order
    // inside Shutdown: the pointer to the preview is cleared first, then the preview is freed, and
    // the base and the string table go later.
    ~PreviewProbe() override {
        *cleared = PreviewWindow == nullptr;
        *alive = g_pExoBase != nullptr && g_pTlkTable != nullptr;
    }
    bool* cleared;
    bool* alive;
};

TEST_F(FrameTest, ShutdownFreesTheServicesAndTheDestructorTheRest) {
    StartFrame();
    // Both start as false, so a probe that is never destroyed fails the checks too.
    bool cleared = false, baseAlive = false;
    // The frame owns the probe and would free it in the end anyway, but the flags are checked
    // before the frame goes, so Shutdown itself has to do it.
    PreviewWindow = new PreviewProbe(frame, &cleared, &baseAlive);
    frame->Shutdown();
    EXPECT_TRUE(cleared);  // no box can reach the freed preview window
    EXPECT_TRUE(baseAlive);
    EXPECT_EQ(PreviewWindow, nullptr);
    // The globals have different types; the casts let one list hold them all.
    for (const void* pointer : {static_cast<const void*>(g_pBaseItemArray), static_cast<const void*>(g_pTwoDimArrays),
                                static_cast<const void*>(g_pExoBase), static_cast<const void*>(g_pExoResMan),
                                static_cast<const void*>(g_pVeyraInterface), static_cast<const void*>(g_pTlkTable),
                                static_cast<const void*>(g_pExoSound)})
        EXPECT_EQ(pointer, nullptr);
    EXPECT_FALSE(SoundStarted);
    // The destructor's share is still there.
    EXPECT_NE(KRTOptions, nullptr);
    EXPECT_NE(g_pUndoManager, nullptr);
    EXPECT_NE(ToolsetGlobals.MessageQueue, nullptr);
    // Index 18 is the last of the nineteen lists.
    EXPECT_NE(frame->CategoryLists[18], nullptr);
    frame->Hide();
    frame->Free();
    // The fixture keeps this pointer, so it is cleared to stop the teardown from using the freed
    // window.
    frame = nullptr;
    EXPECT_EQ(KRTOptions, nullptr);
    EXPECT_EQ(g_pUndoManager, nullptr);
    EXPECT_EQ(ToolsetGlobals.MessageQueue, nullptr);
    EXPECT_EQ(frmFrame, nullptr);
    // Application outlives the frame, so a handler left here would be called on a freed window.
    EXPECT_FALSE(static_cast<bool>(Application->OnIdle));
}

// The sound system keeps no speaker type, so six of the seven values can be read back.
TEST(SoundDevice, RestoresTheSavedValues) {
    CExoSound sound(8, 8, "Software 3D Mixer");
    // The saved values are put straight into the globals and RestoreSoundDevice is static, so this
    // test needs no main window.
    ToolsetGlobals.SavedBias2D3D = 0.5f;
    ToolsetGlobals.SavedVoiceVolume = 0.25f;
    ToolsetGlobals.SavedMusicVolume = 0.75f;
    ToolsetGlobals.SavedSoundFXVolume = 0.5f;
    ToolsetGlobals.SavedSpeakerType = 2;
    ToolsetGlobals.SavedEnvironmentEffects = 1;
    ToolsetGlobals.SavedEnvironmentEffectsLevel = 0.3f;
    TfrmFrame::RestoreSoundDevice(sound);
    // Without the internal object nothing is compared, and the test then shows only that restoring
    // gets through.
    if (sound.m_pcExoSoundInternal) {
        EXPECT_FLOAT_EQ(sound.Get2D3DBias(), 0.5f);
        EXPECT_FLOAT_EQ(sound.GetVoiceVolume(), 0.25f);
        EXPECT_FLOAT_EQ(sound.GetMusicVolume(), 0.75f);
        EXPECT_FLOAT_EQ(sound.GetSoundFXVolume(), 0.5f);
        EXPECT_EQ(sound.GetEnvironmentEffects(), 1);
        EXPECT_FLOAT_EQ(sound.GetEnvironmentEffectsLevel(), 0.3f);
    }
}

TEST_F(FrameTest, StartUpSavesTheDeviceValuesAndSetsTheEditorsOwn) {
    StartFrame();
    ASSERT_NE(g_pExoSound, nullptr);
    // The voice volume is set to full, while the bias and the environment effects come from the
    // options.
    EXPECT_FLOAT_EQ(g_pExoSound->GetVoiceVolume(), 1.0f);
    EXPECT_FLOAT_EQ(g_pExoSound->Get2D3DBias(), KRTOptions->Bias2D3D);
    EXPECT_EQ(g_pExoSound->GetEnvironmentEffects(), KRTOptions->EnvironmentEffects);
}

class StartLocationTest : public FrameTest {
protected:
    // The module is put together by hand instead of being opened from a file. SetStartLocation
    // needs both the module's info and the marker, and the tests below take them away one at a
    // time.
    void SetUp() override {
        FrameTest::SetUp();
        StartFrame();
        frame->Module = new TModule();
        if (!frame->Module->ModuleInfo) frame->Module->ModuleInfo = std::make_unique<TIFO>();
        frame->StartLocationMarker = new TKRStartPositionInstance(nullptr);
    }
    // Valid only while ModuleInfo is set; once a test has reset it, this must not be called.
    TIFO& Info() { return *frame->Module->ModuleInfo; }
};

TEST_F(StartLocationTest, StoresTheHeadingAsTheFacingVector) {
    struct Case {
        float headingDegrees;  // about the vertical axis, counter-clockwise from +Y
        float dirX, dirY;
    };
    // The expected vector is +Y turned by the heading h, which is (-sin h, cos h). For 90 degrees
    // that gives (-1, 0), for -90 it gives (1, 0), and for 45 it gives (-0.7071, 0.7071).
    const Case cases[] = {{0.0f, 0.0f, 1.0f}, {90.0f, -1.0f, 0.0f}, {180.0f, 0.0f, -1.0f},
                          {-90.0f, 1.0f, 0.0f}, {45.0f, -0.70710677f, 0.70710677f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headingDegrees);
        const Quaternion q = EulerDegreesToQuaternion(c.headingDegrees, 0.0f, 0.0f);
        // Cleared in each round, so that Modified being 1 below comes from this call and not from
        // the case before.
        frame->SetModified(0);
        frame->SetStartLocation("kr_area01", q, 1.5f, 2.25f, 0.5f);
        EXPECT_NEAR(Info().EntryDirX, c.dirX, 1e-5f);
        EXPECT_NEAR(Info().EntryDirY, c.dirY, 1e-5f);
        EXPECT_FLOAT_EQ(Info().EntryX, 1.5f);
        EXPECT_FLOAT_EQ(Info().EntryY, 2.25f);
        EXPECT_FLOAT_EQ(Info().EntryZ, 0.5f);
        EXPECT_EQ(frame->Modified, 1);
        CExoString area;
        frame->GetModuleEntryArea(area);
        EXPECT_STREQ(area.Text(), "kr_area01");
        // The orientation read back turns +Y the same way.
        const Quaternion back = frame->GetModuleEntryOrientation();
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped. If q is (1, 0, 0, 0) and (-1, 0, 0, 0) comes back, the product is -1 and still
        // counts as equal.
        EXPECT_NEAR(std::fabs(back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z), 1.0f, 1e-4f);
    }
    const Vector position = frame->GetModuleEntryPosition();
    EXPECT_FLOAT_EQ(position.y, 2.25f);
    frame->SetModified(0);  // no save question at shutdown
}

TEST_F(StartLocationTest, DoesNothingWithoutMarkerOrModule) {
    // First the marker is missing while the info is there. EntryX would read 9 if the call had
    // stored anything.
    delete frame->StartLocationMarker;
    frame->StartLocationMarker = nullptr;
    frame->SetStartLocation("kr_area01", Quaternion(), 9.0f, 9.0f, 9.0f);
    EXPECT_FLOAT_EQ(Info().EntryX, 0.0f);
    EXPECT_EQ(frame->Modified, 0);
    // The marker is back before the info goes, so the second call can be stopped only by the
    // missing info.
    frame->StartLocationMarker = new TKRStartPositionInstance(nullptr);
    frame->Module->ModuleInfo.reset();
    frame->SetStartLocation("kr_area01", Quaternion(), 9.0f, 9.0f, 9.0f);
    EXPECT_EQ(frame->Modified, 0);
}

TEST_F(FrameTest, NineteenCategoryListsComeAndGo) {
    StartFrame();
    for (auto* list : frame->CategoryLists) {
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->empty());
    }
    frame->FreeCategoryLists();
    for (auto* list : frame->CategoryLists) EXPECT_EQ(list, nullptr);
    // Made again so that the frame goes into teardown with its lists, as StartFrame left it.
    frame->CreateCategoryLists();
}

}  // namespace
