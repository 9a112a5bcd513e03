// The area viewer on the sample game: the sample module unpacked into a work folder under the
// alias WORKTEMP, the undo manager, the message queue with its lines kept, a recording frame
// link whose items are real menu items and buttons, and the test kit's driver.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module/undomanager.h"
#include "plat/rtl/strings.h"
#include "plat/testkit/driver.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/bars.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "services/messagequeue.h"
#include "support/objects/sampleobjectsfixture.h"
#include "viewer/viewerarea.h"
#include "viewer/viewerframelink.h"

class TArea;

namespace krtest {

// Records what the viewer asks of the main window; the items belong to a hidden form.
class RecordingFrameLink : public TViewerFrameLink {
public:
    RecordingFrameLink();
    ~RecordingFrameLink() override;

    const TViewerFrameItems& Items() override { return items; }
    void SetStatusMode(int mode) override { calls.push_back("SetStatusMode " + std::to_string(mode)); }
    void sbModeChange(plat::rtl::TObject*) override { calls.push_back("sbModeChange"); }
    void RestoreIdleHandler() override { calls.push_back("RestoreIdleHandler"); }
    void SetModified(int32_t value) override {
        moduleModified = value;
        calls.push_back("SetModified " + std::to_string(value));
    }
    void GetModuleEntryArea(CExoString& name) override { name = entryArea; }
    Vector GetModuleEntryPosition() override { return entryPosition; }
    Quaternion GetModuleEntryOrientation() override { return entryOrientation; }
    void SetStartLocation(const CExoString& areaName, const Quaternion& orientation, float x, float y,
                          float z) override;
    void ClearModuleEntry() override;
    TKRStartPositionInstance*& StartLocationMarker() override { return marker; }
    CExoString& PlacementResRef() override { return placement; }
    bool& RepaintRequested() override { return repaint; }
    void RenameAreaNode(const CResRef& resRef, const CExoString& text) override {
        calls.push_back("RenameAreaNode " + std::string(resRef.CopyToString().Text()) + " " +
                        std::string(text.Text() ? text.Text() : ""));
    }
    void RefreshAreaNode(const CResRef& resRef) override {
        calls.push_back("RefreshAreaNode " + std::string(resRef.CopyToString().Text()));
    }

    plat::ui::TForm* holder;  // owns the items
    TViewerFrameItems items;
    std::vector<std::string> calls;
    int32_t moduleModified = 0;
    CExoString entryArea;
    Vector entryPosition;
    Quaternion entryOrientation;
    TKRStartPositionInstance* marker = nullptr;  // owned
    CExoString placement;
    bool repaint = false;
};

class ViewerTest : public SampleObjectsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void FreeUsers() override;

public:
    // Open to the tables of cases, whose steps are functions of their own.

    // A viewer created as the main window creates it: settings, view settings, the frame link
    // (none with `attach` false), shown, every kind visible; not yet opened.
    TfrmViewerArea* NewViewer(bool attach = true);
    // The work folder's file of the area (Windows form), e.g. AreaFile("kr_clearing").
    std::string AreaFile(const std::string& area) const;
    std::string WorkHostPath(const std::string& file) const;
    // The work folder as the module unpacks, whatever a test did to it.
    void RestoreWorkFolder();
    // NewViewer, then OpenFile of the area; the viewer is `viewer`.
    TfrmViewerArea* OpenArea(const std::string& area, bool attach = true);
    void CloseViewer();
    // The lines posted to the message queue.
    std::vector<std::string> Posted() const;

    plat::testkit::Driver driver;
    RecordingFrameLink frame;
    TCommand<TArea> undo{nullptr, 16};
    TMessageQueue queue;
    plat::rtl::TStringList log;
    std::string work;      // Windows form
    std::string workHost;  // host form
    TfrmViewerArea* viewer = nullptr;
};

// The engine objects alive now.
int LiveEngineObjects();

// Whether every coordinate is finite and within tolerance of the expected one.
::testing::AssertionResult Near(const Vector& actual, const Vector& expected, float tolerance);

}  // namespace krtest
