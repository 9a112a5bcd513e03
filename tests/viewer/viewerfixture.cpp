#include "viewerfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "module/erffile.h"
#include "objects/startposition.h"
#include "plat/sys/paths.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/uitest.h"
#include "services/toolsetglobals.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace krtest {

using namespace plat::ui;

// Each menu item and button starts disabled, so a test that finds one enabled knows that the
// viewer did it. The holder form is their owner.
RecordingFrameLink::RecordingFrameLink() {
    holder = new TForm(nullptr);
    holder->SetName("frmRecordingFrame");
    auto menu = [&](const char* name) {
        auto* item = new TMenuItem(holder);
        item->SetName(name);
        item->SetEnabled(false);
        return item;
    };
    auto button = [&](const char* name) {
        auto* b = new TToolButton(holder);
        b->SetName(name);
        b->SetEnabled(false);
        return b;
    };
    items.miUndo = menu("miUndo");
    items.sbUndo = button("sbUndo");
    items.miRedo = menu("miRedo");
    items.sbRedo = button("sbRedo");
    items.miEditAreaProperties = menu("miEditAreaProperties");
    items.miObjectProperties = menu("miObjectProperties");
    items.miRefresh = menu("miRefresh");
    items.miFog = menu("miFog");
    items.tbFog = button("tbFog");
    items.miFadeGeometry = menu("miFadeGeometry");
    items.miFadeGeometryNever = menu("miFadeGeometryNever");
    items.miFadeGeometryObjectModeOnly = menu("miFadeGeometryObjectModeOnly");
    items.miFadeGeometryAlways = menu("miFadeGeometryAlways");
    items.miDisplayGrid = menu("miDisplayGrid");
    items.miDisplayShadows = menu("miDisplayShadows");
    items.tbDisplayShadows = button("tbDisplayShadows");
    items.miUseAreaLighting = menu("miUseAreaLighting");
    items.tbUseAreaLighting = button("tbUseAreaLighting");
    items.miResize = menu("miResize");
    items.miRotateArea = menu("miRotateArea");
    items.miCamera = menu("miCamera");
    items.miVerifyArea = menu("miVerifyArea");
    items.miAreaStats = menu("miAreaStats");
    auto* actions = new TActionList(holder);
    items.actShowPaneVisualCameraControls = new TAction(holder);
    items.actShowPaneVisualCameraControls->SetName("actShowPaneVisualCameraControls");
    items.actShowPaneVisualCameraControls->SetActionList(actions);
}

// Deleting the holder frees the items, buttons and actions it owns; the marker is deleted on its
// own.
RecordingFrameLink::~RecordingFrameLink() {
    delete marker;
    delete holder;
}

// Keeps the last values given and adds the call's name to the list, so a test can check both the
// data and the order of calls.
void RecordingFrameLink::SetStartLocation(const CExoString& areaName, const Quaternion& orientation, float x, float y,
                                          float z) {
    entryArea = areaName;
    entryOrientation = orientation;
    entryPosition = Vector(x, y, z);
    calls.push_back("SetStartLocation");
}

void RecordingFrameLink::ClearModuleEntry() {
    entryArea = CExoString();
    entryPosition = Vector(0.0f, 0.0f, 0.0f);
    calls.push_back("ClearModuleEntry");
}

// The count covers the whole engine registry, so it says something only when compared with a count
// taken earlier in the same test.
int LiveEngineObjects() { return GobRegistry::Objects().count; }

void ViewerTest::SetUp() {
    SampleObjectsTest::SetUp();
    if (HasFatalFailure()) return;
    workHost = folder.MakeSubfolder("work");
    work = plat::sys::FromHost(workHost);
    ASSERT_TRUE(services.AddResourceFolder("WORKTEMP", workHost));
    // The folder must be registered first, because this call ends by refreshing the WORKTEMP
    // resources.
    RestoreWorkFolder();
    g_pUndoManager = &undo;
    undo.SetNotification(&TArea::NotifyUndoChange);
    queue.AddStringList(&log);
    ToolsetGlobals.MessageQueue = &queue;
}

// The viewer uses what the base is about to free, so it goes first.
void ViewerTest::FreeUsers() {
    CloseViewer();
    SampleObjectsTest::FreeUsers();
}

void ViewerTest::TearDown() {
    SampleObjectsTest::TearDown();
    // Messages still waiting are handled before the check for open forms and while the undo
    // manager and the queue can still be reached.
    driver.ProcessMessages();
    plat::testkit::CheckNoFormsLeftOpen();
    ToolsetGlobals.MessageQueue = nullptr;
    g_pUndoManager = nullptr;
}

// There is one viewer at a time: an earlier one is closed first, which makes pointers into it
// invalid. Without attach, the viewer runs with no frame link.
TfrmViewerArea* ViewerTest::NewViewer(bool attach) {
    CloseViewer();
    viewer = plat::ui::Create<TfrmViewerArea>(nullptr);
    viewer->ApplyViewSettings();
    viewer->AttachFrame(attach ? &frame : nullptr);
    viewer->Show();
    // Switches on the ten kinds with bits 2, 4, 8 and so on up to 1024, so that what a test sees
    // does not depend on the view settings; bit 1 is left as it was.
    for (int32_t bit = 2; bit <= 1024; bit <<= 1) viewer->SetKindVisible(bit, true);
    return viewer;
}

void ViewerTest::RestoreWorkFolder() {
    // Clearing the folder first keeps files saved or added by a test from mixing with the freshly
    // unpacked module.
    for (const auto& entry : std::filesystem::directory_iterator(workHost)) std::filesystem::remove_all(entry.path());
    ASSERT_TRUE(TERFFile::ExtractToDirectory(CExoString(plat::sys::FromHost(user + "/modules/kr_sample.mod").c_str()),
                                             CExoString(work.c_str())));
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:")));
}

// Gives the path in the program's own form, with a backslash, while WorkHostPath gives the host's
// form for direct file access.
std::string ViewerTest::AreaFile(const std::string& area) const { return work + "\\" + area + ".are"; }

std::string ViewerTest::WorkHostPath(const std::string& file) const { return workHost + "/" + file; }

TfrmViewerArea* ViewerTest::OpenArea(const std::string& area, bool attach) {
    NewViewer(attach);
    // The result is not checked here, so a test that needs the area must check for it itself.
    viewer->OpenFile(CExoString(AreaFile(area).c_str()));
    return viewer;
}

// Does nothing without a viewer, so it can be called again at any time. Messages are processed
// after the pointer is cleared, so that work left over from closing is finished before the caller
// goes on.
void ViewerTest::CloseViewer() {
    if (viewer == nullptr) return;
    viewer->Hide();
    delete viewer;
    viewer = nullptr;
    driver.ProcessMessages();
}

std::vector<std::string> ViewerTest::Posted() const {
    std::vector<std::string> lines;
    for (int i = 0; i < log.Count(); ++i) lines.push_back(plat::rtl::ToUtf8(log[i]));
    return lines;
}

::testing::AssertionResult Near(const Vector& actual, const Vector& expected, float tolerance) {
    // The tolerance applies to each axis, not to the distance: with 0.1, a point off by 0.09 on
    // all three axes passes, though it is about 0.156 away. Values that are not finite fail
    // whatever the tolerance.
    if (std::isfinite(actual.x) && std::isfinite(actual.y) && std::isfinite(actual.z) &&
        std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

}  // namespace krtest
