// The viewer's form: its design, one frame of the area view, the console box, the panel
// heights, Undo and Redo, and the fog of the view.
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "module/area.h"
#include "module/areageometry.h"
#include "module/areatile.h"
#include "module/undomanager.h"
#include "areaview/areaoverlays.h"
#include "areaview/viewsetup.h"
#include "objects/placeableinstance.h"
#include "objects/polygon.h"
#include "plat/sys/clock.h"
#include "plat/sys/codepage.h"
#include "plat/ui/graphics.h"
#include "plat/ui/windowstate.h"
#include "services/krtoptions.h"
#include "veyra/render/console.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/veyra.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/sceneanimates.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;

namespace viewer_internal {

// The console variables below are given the addresses of these three, so a value typed in the
// console reaches the code that reads them directly.
float ZoomSpeed = 1.0f;
float MoveSpeed = 0.25f;
float RotateSpeed = 3.0f;

UString Wide(const CExoString& text) { return plat::sys::AnsiToUtf16(TextOf(text)); }

}  // namespace viewer_internal

using namespace viewer_internal;

namespace {

ConsoleFunc g_zoomSpeedVariable("zoomSpeed", &viewer_internal::ZoomSpeed);
ConsoleFunc g_moveSpeedVariable("moveSpeed", &viewer_internal::MoveSpeed);
ConsoleFunc g_rotateSpeedVariable("rotateSpeed", &viewer_internal::RotateSpeed);

constexpr int kConsoleHeight = 44;
constexpr int kCameraStripHeight = 32;
constexpr int kClearColourAndDepth = 1 | 2;
constexpr float kArrowHeightAboveDestroyed = 3.0f;
// How long frames go on after something changed: the light, shadow and tile fades a camera move
// or an edit starts take up to about a second.
constexpr uint32_t kSettleMilliseconds = 1200;
// After this long without input, an edit or a camera move the view rests: its animations (the
// tiles' loops, moving lights) stop where they are until the next change, so that an editor left
// alone costs next to nothing.
constexpr uint32_t kRestMilliseconds = 3000;

// The move and paint cursors: 32 x 32 outlines drawn here, white on black, on a see-through
// background.
void DrawCursorImage(TBitmap& image, bool paint) {
    constexpr TColor kSeeThrough = 0x00FF00FF;
    constexpr TColor kLine = 0x00FFFFFF;
    constexpr TColor kEdge = 0x00000000;
    image.SetSize(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) image.SetPixel(x, y, kSeeThrough);
    // Sets a white pixel and blackens those of its eight neighbours that are still see-through.
    // White pixels set earlier therefore survive, and overlapping strokes share one outline.
    const auto plot = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < 32 && y + dy >= 0 && y + dy < 32 &&
                    image.Pixel(x + dx, y + dy) == kSeeThrough)
                    image.SetPixel(x + dx, y + dy, kEdge);
        image.SetPixel(x, y, kLine);
    };
    if (paint) {
        // A brush: a diagonal handle to a square tip at the hot spot.
        for (int i = 6; i < 28; ++i) plot(i, i);
        for (int y = 1; y < 6; ++y)
            for (int x = 1; x < 6; ++x) plot(x, y);
    } else {
        // Four arrows out of the centre.
        for (int i = 2; i < 30; ++i) {
            plot(i, 16);
            plot(16, i);
        }
        // The arrowheads: each starts as a point at the end of its arm and spreads to 4 pixels
        // either side of it, as on the left from (2, 16) to (6, 12) and (6, 20).
        for (int i = 0; i < 5; ++i) {
            plot(2 + i, 16 - i);
            plot(2 + i, 16 + i);
            plot(29 - i, 16 - i);
            plot(29 - i, 16 + i);
            plot(16 - i, 2 + i);
            plot(16 + i, 2 + i);
            plot(16 - i, 29 - i);
            plot(16 + i, 29 - i);
        }
    }
    image.SetTransparent(true);
}

}  // namespace

// Returns false when no handler is set, which tells the caller that nothing was drawn.
bool TViewerGLPanel::Render() {
    if (!OnRender) return false;
    OnRender();
    return true;
}

// Creates the controls and ties their events to the methods below. The render engine is not
// started here but in FormShow, once the panel has a size to give it.
void TfrmViewerArea::BuildDesign() {
    SetName("frmViewerArea");
    SetCaption(u"Area");
    SetClientWidth(640);
    SetClientHeight(480);

    AreaMenu = new TMainMenu(this);
    AreaMenu->SetName("AreaMenu");
    Edit = new TMenuItem(this);
    Edit->SetName("Edit");
    Edit->SetCaption(u"&Edit");
    Undo = new TMenuItem(this);
    Undo->SetName("Undo");
    Undo->SetCaption(u"&Undo");
    Undo->OnClick = [this](TObject* sender) { UndoClick(sender); };
    Redo = new TMenuItem(this);
    Redo->SetName("Redo");
    Redo->SetCaption(u"&Redo");
    Redo->OnClick = [this](TObject* sender) { RedoClick(sender); };
    Edit->Add(Undo);
    Edit->Add(Redo);
    AreaMenu->Items()->Add(Edit);

    pCameraControls = plat::ui::New<TPanel>(this, this, "pCameraControls");
    pCameraControls->SetAlign(alBottom);
    pCameraControls->SetHeight(kCameraStripHeight);
    pCameraControls->SetCaption(UString());

    ConsolePanel = plat::ui::New<TPanel>(this, this, "ConsolePanel");
    ConsolePanel->SetAlign(alBottom);
    ConsolePanel->SetHeight(kConsoleHeight);
    ConsolePanel->SetCaption(UString());
    CommandBox = plat::ui::New<TEdit>(this, ConsolePanel, "CommandBox");
    CommandBox->SetAlign(alTop);
    CommandBox->OnKeyPress = [this](TObject* sender, char16_t& key) { CommandBoxKeyPress(sender, key); };
    ResponseBox = plat::ui::New<TPanel>(this, ConsolePanel, "ResponseBox");
    ResponseBox->SetAlign(alClient);
    ResponseBox->SetCaption(UString());

    GLPanel = plat::ui::New<TViewerGLPanel>(this, this, "GLPanel");
    GLPanel->SetAlign(alTop);
    GLPanel->SetHeight(ClientHeight());
    // Both the panel's own rendering and the form's OnPaint lead to FormPaint, so there is one
    // path for drawing a frame.
    GLPanel->OnRender = [this] { FormPaint(this); };
    // The keys steer the area's camera and work on its selection: the view is a Tab stop, unlike
    // the 3-D previews of the dialogs.
    GLPanel->SetTabStop(true);

    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnResize = [this](TObject* sender) { FormResize(sender); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    BuildCameraStrip();
    BuildObjectPopup();
}

void TfrmViewerArea::FormCreate(TObject*) {
    Hide();
    if (Screen == nullptr) return;
    TBitmap move, paint;
    DrawCursorImage(move, false);
    DrawCursorImage(paint, true);
    // The hot spots match the drawings: the four arms cross at (16, 16), and (2, 2) lies in the
    // brush tip.
    Screen->SetCursorImage(kMoveCursor, move, TPoint{16, 16});
    Screen->SetCursorImage(kPaintCursor, paint, TPoint{2, 2});
}

// Starts the engine on the first show and does nothing on later ones, as GLContext is set by then.
// If Init fails, GLContext stays null, so the next show tries again and FormPaint draws nothing
// meanwhile.
void TfrmViewerArea::FormShow(TObject*) {
    if (Engine == nullptr || GLContext != nullptr) return;
    const int width = GLPanel->ClientWidth();
    const int height = GLPanel->ClientHeight();
    if (!Engine->Init(GLPanel, GLPanel, width, height, 32, 60, false)) return;
    GLContext = Engine->GetContext();
    GLPanel->TakeContext(GLContext);
    SetUpAreaCamera(ViewCamera, ViewScene, CameraDistance, 0);
    VeyDefaultLightOff();
    if (ViewCamera != nullptr) {
        // The camera has just been placed by SetUpAreaCamera. Its angles are read back so that
        // CameraYaw and CameraPitch agree with what the view shows.
        const Quaternion orientation = ViewCamera->GetOrientation();
        CameraYaw = QuaternionYawDegrees(orientation);
        CameraPitch = QuaternionPitchDegrees(orientation);
        ViewCamera->SetViewport(0, 0, width, height);
    }
}

void TfrmViewerArea::FormResize(TObject*) {
    TWinControl* parent = GLPanel->Parent();
    const int full = parent != nullptr ? parent->ClientHeight() : ClientHeight();
    GLPanel->SetHeight(ConsolePanel->Visible() ? full - ConsolePanel->Height() : full);
    // The strip's rule wins; it leaves the console's height in (kept as the form always did).
    GLPanel->SetHeight(pCameraControls->Visible() ? full - pCameraControls->Height() : full);
    ResponseBox->SetCaption(UString());
    // Before the first successful FormShow there is no camera, and setting the panel heights is
    // all there is to do.
    if (ViewCamera == nullptr) return;
    // OpenGL calls act on the current context, and another view may have made its own current
    // since the last frame.
    MakeContextCurrent();
    SetViewport(0, 0, GLPanel->ClientWidth(), GLPanel->ClientHeight());
    ViewCamera->SetViewport(0, 0, GLPanel->ClientWidth(), GLPanel->ClientHeight());
}

void TfrmViewerArea::MakeContextCurrent() {
    if (Engine == nullptr || GLContext == nullptr) return;
    GLPanel->MakeCurrent();
}

void TfrmViewerArea::ConsoleToggle() {
    TWinControl* parent = GLPanel->Parent();
    const int full = parent != nullptr ? parent->ClientHeight() : ClientHeight();
    if (ConsolePanel->Visible()) {
        ConsolePanel->SetVisible(false);
        GLPanel->SetHeight(full);
    } else {
        ConsolePanel->SetVisible(true);
        GLPanel->SetHeight(full - ConsolePanel->Height());
    }
    ResponseBox->SetCaption(UString());
}

// Any key wipes the previous reply, so an answer stays on show until the next command is begun.
// Enter, code 13, runs the line; a null reply from the console is shown as empty text.
void TfrmViewerArea::CommandBoxKeyPress(TObject*, char16_t& key) {
    ResponseBox->SetCaption(UString());
    if (key != 13) return;
    const std::string line = plat::sys::Utf16ToAnsi(CommandBox->Text());
    const char* reply = VeyConsoleExecute(line.c_str());
    CommandBox->SetText(UString());
    ResponseBox->SetCaption(plat::sys::AnsiToUtf16(reply != nullptr ? reply : ""));
}

void TfrmViewerArea::GridToggle() { Settings->DisplayGrid = Settings->DisplayGrid != 0 ? 0 : 1; }

void TfrmViewerArea::UndoClick(TObject*) {
    // A turn still in progress is recorded first, so that this undo takes it back.
    CloseMoveRecord();
    // The list holds plain pointers, and the undo may take the objects behind them out of the
    // area, so it is emptied first.
    SelectionList.clear();
    Area->UndoWithHistory();
    SetModified(true);
}

void TfrmViewerArea::RedoClick(TObject*) {
    // As in UndoClick, a turn in progress is closed before the history moves, and the selection is
    // dropped.
    CloseMoveRecord();
    SelectionList.clear();
    Area->RedoWithHistory();
    SetModified(true);
}

// Decides whether to draw another frame. A changed activity count starts a new settling period and
// asks for a frame at once; otherwise frames go on until Still says the view has come to rest.
bool TfrmViewerArea::FrameWanted() {
    const uint64_t activity = plat::ui::DisplayActivity();
    if (activity != seenActivity_) {
        seenActivity_ = activity;
        settleUntil_ = plat::sys::GetTickCount() + kSettleMilliseconds;
        return true;
    }
    return !Still();
}

// Reports whether the view may stop drawing. It just compares the activity count and leaves it for
// FrameWanted to store, so asking here does not swallow a change.
bool TfrmViewerArea::Still() {
    if (seenActivity_ != plat::ui::DisplayActivity()) return false;
    // The difference is taken first and read as signed, so the test survives the tick count
    // wrapping round. A deadline set at 4294967290 wraps to 1194; the difference is still 1200,
    // whereas comparing the two directly would call it long past.
    if (static_cast<int32_t>(settleUntil_ - plat::sys::GetTickCount()) > 0) return false;
    if (FrameLink != nullptr && FrameLink->RepaintRequested()) return false;
    // A held camera button moves the camera on each frame, so frames must keep coming even without
    // new input.
    if (HeldCameraButton != 0) return false;
    // Without animations the view rests as soon as it has settled. With them it goes on until 3000
    // ms after the last activity: for activity at tick 10000, settleUntil_ is 11200 and the view
    // rests from 11200 + 1800 = 13000.
    if (ViewScene == nullptr || !SceneAnimates(ViewScene)) return true;
    return static_cast<int32_t>(plat::sys::GetTickCount() - settleUntil_) >=
           static_cast<int32_t>(kRestMilliseconds - kSettleMilliseconds);
}

// Draws one frame: the camera is moved, the buffers cleared, the scene updated and rendered, then
// the overlays and marks go on top and the buffers are swapped. The overlays depend on the scene
// being rendered first, and nothing drawn after the swap would show in this frame.
void TfrmViewerArea::FormPaint(TObject*) {
    if (Engine == nullptr || GLContext == nullptr || !GLPanel->MakeCurrent()) {
        // Cleared even though nothing was drawn. Otherwise Still would keep returning false and
        // frames would be asked for without end.
        if (FrameLink != nullptr) FrameLink->RepaintRequested() = false;
        return;
    }
    ClearView();
    // Comes before rendering, so that this frame already shows the moved camera.
    PerformHeldCameraAction();
    const int width = GLPanel->ClientWidth();
    const int height = GLPanel->ClientHeight();
    SetViewport(0, 0, width, height);
    glClearColor(Background[0], Background[1], Background[2], 0.0f);
    // glClear leaves the depth buffer alone while depth writes are off, and earlier drawing may
    // have left them off.
    veyDepthMask(true);
    glClearDepth(1.0);
    veyClear(kClearColourAndDepth);
    // A preview drawn since the last frame (a dialog's, the preview window's) left the shared head
    // light as its own frames want it: on, in its colours. This view draws with its own setting.
    SetAreaViewLight(Settings->UseAreaLighting != 0 ? 0 : 1);
    if (ViewCamera != nullptr) {
        if (ViewScene != nullptr) ViewScene->Update(VeyFrameTime);
        ViewCamera->Render();
        if (Settings->DisplayGrid != 0) DrawTileGrid(1, Area->Width, Area->Height, Area->GetMinX(), Area->GetMinY());
        if (IsKindVisible(kShowTriggers)) DrawTriggerOverlays(ObjectKind, CurrentPolygon);
        if (IsKindVisible(kShowEncounters)) DrawEncounterOverlays(ObjectKind, CurrentPolygon);
        if (IsKindVisible(kShowSounds)) {
            TKRBase* selectedSound = nullptr;
            // The first sound in the selection is the one handed on; without one the pointer stays
            // null.
            if (ObjectKind == kKindSound && !SelectionList.empty())
                for (TKRBase* object : SelectionList)
                    if (object->AsSound() != nullptr) {
                        selectedSound = object;
                        break;
                    }
            DrawSoundRanges(selectedSound);
        }
        if (IsKindVisible(kShowDoors)) DrawDoorArrows();
        if (IsKindVisible(kShowCreatures)) DrawCreatureWalkPaths();
        // In mode 8 the box is turned with the camera's yaw, while in mode 6 it gets a yaw of 0
        // and stays in line with the area's axes.
        if (EditMode == 8) DrawRubberBandBox(BandStart, GroundPoint, CameraYaw, ViewScene, HitInfo.get());
        if (EditMode == 6) DrawRubberBandBox(BandStart, GroundPoint, 0.0f, ViewScene, HitInfo.get());
        DrawFrameMarks();
        UpdateGhosts();
        UpdateListener();
        plat::gl::SwapBuffers(GLPanel->Surface());
    }
    if (FrameLink != nullptr) FrameLink->RepaintRequested() = false;
}

// Draws what marks the current edit mode: modes 7 to 11 mark the selected objects, mode 6 has no
// marks here, and the other modes show the paint cursor.
void TfrmViewerArea::DrawFrameMarks() {
    if (EditMode >= 7 && EditMode <= 11) {
        // The two directions do not change, so they are worked out once and kept for later frames.
        if (!destroyedArrowsReady_) {
            // Two arrows crossing above the object, both pointing down.
            const Quaternion down = EulerDegreesToQuaternion(0.0f, -90.0f, 0.0f);
            destroyedArrows_[0] = down;
            destroyedArrows_[1] = Quaternion::Multiply(down, EulerDegreesToQuaternion(0.0f, 0.0f, 90.0f));
            destroyedArrowsReady_ = true;
        }
        for (TKRBase* object : SelectionList) {
            TKRPlaceableInstance* placeable = object->AsPlaceable();
            // This test comes first, so a destroyed placeable gets the crossed arrows in place of
            // a box even if it has a scene object.
            if (placeable != nullptr && placeable->AnimationState == TKRPlaceable::kDestroyed) {
                const Vector above = object->Position + Vector(0.0f, 0.0f, kArrowHeightAboveDestroyed);
                for (const Quaternion& arrow : destroyedArrows_) DrawDirectionArrow(above, arrow, kBoxGreen, 3.0f, 1.0f);
            } else if (object->SceneObject != nullptr) {
                // The box follows the scene object's place and turn. Triggers and encounters
                // without a scene object use their own below, and other objects without one get no
                // mark.
                DrawObjectBox(object->BoundsMin, object->BoundsMax, object->SceneObject->GetPosition(),
                              object->SceneObject->GetOrientation(), kBoxGreen);
                if (placeable != nullptr) DrawPlaceableArrow(placeable);
            } else if (object->AsTrigger() != nullptr || object->AsEncounter() != nullptr) {
                DrawObjectBox(object->BoundsMin, object->BoundsMax, object->Position, object->Orientation, kBoxGreen);
            }
        }
        return;
    }
    if (EditMode == 6) return;
    DrawPaintCursor();
}

// Gives the height of the tile under a point, or 0 where the point is off the area or the cell has
// no tile.
float TfrmViewerArea::TileBaseHeight(const Vector& point) const {
    const int32_t width = Area->Width;
    const int32_t height = Area->Height;
    int32_t column = static_cast<int32_t>((point.x - static_cast<float>(Area->GetMinX())) / TArea::kTileSize);
    int32_t row = static_cast<int32_t>((point.y - static_cast<float>(Area->GetMinY())) / TArea::kTileSize);
    // A point on the far edge belongs to the last tile.
    if (column == width) column = width - 1;
    if (row == height) row = height - 1;
    if (column < 0 || row < 0 || column >= width || row >= height) return 0.0f;
    const TAreaTile* tile = Area->GetTile(row, column);
    return tile != nullptr ? tile->GetPosition().z : 0.0f;
}

// Works out where the paint cursor stands and draws it. The tile centre is the starting point;
// terrain painting and mode 3 then snap by SnapPointToTile, and crosser painting snaps to a tile
// edge and uses the edge cursor.
void TfrmViewerArea::DrawPaintCursor() {
    Vector point = SnapToTileCentre(GroundPoint.x, GroundPoint.y);
    if ((EditMode == 0 && ObjectKind == kKindTerrain) || EditMode == 3)
        point = SnapPointToTile(GroundPoint, point);
    else if (EditMode == 0 && ObjectKind == kKindCrosser)
        point = SnapPointToTileEdge(GroundPoint, point, point);
    // Taken after snapping, so the height belongs to the point where the cursor is drawn and not
    // to the one under the mouse.
    const float base = TileBaseHeight(point);
    if (EditMode == 0 && ObjectKind == kKindCrosser)
        DrawEdgeCursor(point.x, point.y, base, SelectorHeight, PaintTestResult);
    else
        DrawTileCursor(point.x, point.y, base, SelectorHeight, PaintTestResult);
    if (EditMode == 1) DrawSelectedTileBoxes(TileSelectionList, SelectorHeight);
    if (FailureMarkerSet)
        DrawTileMarker(FailureMarker.x, FailureMarker.y, TileBaseHeight(FailureMarker), SelectorHeight, 0);
}

// Takes the fog from the area's moon or sun values, depending on IsNight, and sets the scene's
// range, the camera's far plane and the background to match.
void TfrmViewerArea::ApplyFog() {
    VeyConsoleExecute("mainscene.fog 1");
    const bool night = Area->IsNight != 0;
    const uint32_t colour = night ? Area->MoonFogColor : Area->SunFogColor;
    const int32_t amount = night ? Area->MoonFogAmount : Area->SunFogAmount;
    // The colour is stored with red in the lowest byte: 0x00336699 gives red 0x99 = 0.6, green
    // 0x66 = 0.4 and blue 0x33 = 0.2.
    const float red = static_cast<float>(colour & 0xFF) / 255.0f;
    const float green = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float blue = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    char line[96];
    std::snprintf(line, sizeof(line), "mainscene.fogcolor %02f %02f %02f", red, green, blue);
    VeyConsoleExecute(line);
    // A clip distance a damaged area file made infinite or not a number counts as the far plane.
    const float clip = std::isfinite(Area->FogClipDist) ? Area->FogClipDist : 500.0f;
    // More fog starts nearer: amount 0 gives 25, amount 15 gives 0. The division is in whole
    // numbers, so amount 7 gives 25 - 175 / 15 = 25 - 11 = 14.
    float start = static_cast<float>(25 - (amount * 25 / 15));
    // The start has to stay below the end of the fog. With a clip distance of 20 and amount 0, the
    // start of 25 becomes 19.99.
    if (start >= clip) start = clip - 0.01f;
    if (ViewScene != nullptr) ViewScene->SetFogRange(start, clip);
    if (ViewCamera != nullptr) {
        float nearDistance = 0.0f, farDistance = 0.0f;
        ViewCamera->GetNearFar(&nearDistance, &farDistance);
        // The far plane never drops below 500: a clip distance of 300 leaves it at 500, one of 800
        // moves it out to 800. The near distance is read first just to be handed back unchanged.
        ViewCamera->SetNearFar(nearDistance, clip > 500.0f ? clip : 500.0f);
    }
    // FormPaint clears with this colour, so places where nothing is drawn have the same colour as
    // the fog.
    Background[0] = red;
    Background[1] = green;
    Background[2] = blue;
}

void TfrmViewerArea::RemoveFog() {
    VeyConsoleExecute("mainscene.fog 0");
    if (ViewCamera != nullptr) {
        float nearDistance = 0.0f, farDistance = 0.0f;
        ViewCamera->GetNearFar(&nearDistance, &farDistance);
        // Takes back the larger far plane that ApplyFog sets for clip distances above 500.
        ViewCamera->SetNearFar(nearDistance, 500.0f);
    }
    // ApplyFog put the fog's colour in Background, so the colour from the settings has to be set
    // again.
    SetBackgroundColor(static_cast<uint32_t>(Settings->BackgroundColor));
}
