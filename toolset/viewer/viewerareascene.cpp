// The camera strip under the area view and the Scene menu: the held camera buttons, the random
// turn of the selection, the strip's place in the window, the display switches mirrored by the
// main window's items, Refresh with every placed object put back on the ground, and turning the
// whole area.
#include <cmath>
#include <vector>

#include "module/area.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/polygon.h"
#include "objects/startposition.h"
#include "plat/sys/random.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/bars.h"
#include "plat/ui/graphics.h"
#include "areaview/viewsetup.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "veyra/render/console.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;
using namespace viewer_internal;

namespace {

constexpr int kStripButtonWidth = 40;
// A drop searches this far above and below the object's current height: an object at z 20 is tried
// from 520 down to -480. Ground outside that span is not found.
constexpr float kReseatReach = 500.0f;
// One heading step is 11.25 degrees, so a full circle has 32 headings.
constexpr float kHeadingStep = 180.0f / 16.0f;
// These two are the values SetFadeGeometryMode takes. They are not the numbers kept in
// Settings->FadeGeometry, where 0 is never, 1 is object modes only and 2 is always; the three
// click handlers translate between them.
constexpr int kFadeNever = 2;
constexpr int kFadeObjects = 4;

// What each button of the strip shows.
enum class StripGlyph { Left, Right, Forward, Back, TurnLeft, TurnRight, PitchUp, PitchDown, ZoomIn, ZoomOut,
                        TurnObjectLeft, TurnObjectRight, TurnObjectRandom };

// One row holds all that BuildCameraStrip needs for a button. The pointer to member lets a single
// loop store each new button in its own field of the form.
struct StripButton {
    plat::ui::TBitBtn* TfrmViewerArea::* member;
    const char* name;
    StripGlyph glyph;
    int tag;
    uint32_t hint;
    // Any other value is what HeldCameraButton holds while the button is down. 11 and 12 turn the
    // selection and are tested by number in BuildCameraStrip and ReleaseHeldButton, so a
    // renumbering must change those places too.
    int32_t held;  // 0: a click button
};

// The held codes do not follow the order of the rows: the counterclockwise rows carry 6 and 12,
// the clockwise ones 5 and 11. Take them from the row and never from its index.
constexpr StripButton kStripButtons[] = {
    {&TfrmViewerArea::bPanLeft, "bPanLeft", StripGlyph::Left, 4, 63769, 1},
    {&TfrmViewerArea::bPanRight, "bPanRight", StripGlyph::Right, 5, 63770, 2},
    {&TfrmViewerArea::bPanForward, "bPanForward", StripGlyph::Forward, 6, 63771, 3},
    {&TfrmViewerArea::bPanBackwards, "bPanBackwards", StripGlyph::Back, 7, 63772, 4},
    {&TfrmViewerArea::bRotateCounterClockwise, "bRotateCounterClockwise", StripGlyph::TurnLeft, 8, 63773, 6},
    {&TfrmViewerArea::bRotateClockwise, "bRotateClockwise", StripGlyph::TurnRight, 9, 63774, 5},
    {&TfrmViewerArea::bPitchUp, "bPitchUp", StripGlyph::PitchUp, 10, 63775, 7},
    {&TfrmViewerArea::bPitchDown, "bPitchDown", StripGlyph::PitchDown, 11, 63776, 8},
    {&TfrmViewerArea::bZoomIn, "bZoomIn", StripGlyph::ZoomIn, 2, 63780, 9},
    {&TfrmViewerArea::bZoomOut, "bZoomOut", StripGlyph::ZoomOut, 3, 63779, 10},
    {&TfrmViewerArea::bGobRotateCounter, "bGobRotateCounter", StripGlyph::TurnObjectLeft, 12, 63777, 12},
    {&TfrmViewerArea::bGobRotateClockwise, "bGobRotateClockwise", StripGlyph::TurnObjectRight, 13, 63778, 11},
    {&TfrmViewerArea::bGobRotateRandom, "bGobRotateRandom", StripGlyph::TurnObjectRandom, 46, 110727, 0},
};

// The painters below use literal coordinates on a grid of 0 to 15. This constant only sets the
// bitmap's size and the turning and mirroring, so a new value alone would not scale the drawings.
constexpr int kGlyphSize = 16;
constexpr TColor kGlyphBackground = clFuchsia;  // the bottom-left pixel: left out on the button
constexpr TColor kGlyphInk = clBlack;

// Quarter turns clockwise about the glyph's centre.
TPoint Turned(TPoint p, int quarters) {
    // Each pass maps (x, y) to (15 - y, x). The arrow's point (7, 1) goes to (14, 7) after one
    // turn, which is right, and to (1, 8) after three, which is left.
    for (int i = 0; i < quarters; ++i) p = TPoint{kGlyphSize - 1 - p.Y, p.X};
    return p;
}

// The points describe an arrow pointing up; 1, 2 and 3 quarters make it point right, down and
// left. It is filled with the brush the caller has set.
void PaintArrow(TCanvas& canvas, int quarters) {
    std::vector<TPoint> arrow = {{7, 1}, {8, 1}, {14, 7}, {10, 7}, {10, 14}, {5, 14}, {5, 7}, {1, 7}};
    for (TPoint& p : arrow) p = Turned(p, quarters);
    canvas.Polygon(arrow);
}

// Two chevrons pointing up (quarters 0) or down (2).
void PaintChevrons(TCanvas& canvas, int quarters) {
    canvas.Pen().Width = 2;
    // The two chevrons take rows 3 to 8 and 9 to 14. A half turn sends (x, y) to (15 - x, 15 - y),
    // so the peak at (7, 3) becomes a low point at (8, 12).
    for (int top : {3, 9}) {
        std::vector<TPoint> chevron = {{2, top + 5}, {7, top}, {8, top}, {13, top + 5}};
        for (TPoint& p : chevron) p = Turned(p, quarters);
        canvas.Polyline(chevron);
    }
    canvas.Pen().Width = 1;
}

// A circle open at the top with its head at the gap; clockwise on the screen unless mirrored.
void PaintTurn(TCanvas& canvas, bool clockwise) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double cx = 7.5, cy = 8.0, r = 5.5;
    // Every point of the turn glyph passes through here, so mirroring x to 15 - x reverses the arc
    // and its head together. The centre at 7.5 is the middle of the grid, which keeps the mirrored
    // circle in the same place.
    const auto at = [&](double x, double y) {
        const int px = static_cast<int>(std::lround(x));
        return TPoint{clockwise ? px : kGlyphSize - 1 - px, static_cast<int>(std::lround(y))};
    };
    std::vector<TPoint> arc;
    // Since y grows downwards on a bitmap, rising angles run clockwise on the screen. The arc
    // starts at the upper right, passes the bottom and ends at the upper left after 290 degrees,
    // leaving a gap of 70 at the top.
    const double first = -60.0 * kPi / 180.0, last = 230.0 * kPi / 180.0;
    for (int i = 0; i <= 24; ++i) {
        const double a = first + (last - first) * i / 24.0;
        arc.push_back(at(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    canvas.Pen().Width = 2;
    canvas.Polyline(arc);
    canvas.Pen().Width = 1;
    // The head points along the circle's direction at its end.
    const double ex = cx + r * std::cos(last), ey = cy + r * std::sin(last);
    // (tx, ty) is the direction of travel at the arc's end and (nx, ny) the direction out from the
    // centre. The head reaches 4 pixels forward along the first and 3.5 to each side along the
    // second.
    const double tx = -std::sin(last), ty = std::cos(last), nx = std::cos(last), ny = std::sin(last);
    canvas.Polygon({at(ex + 4.0 * tx, ey + 4.0 * ty), at(ex + 3.5 * nx, ey + 3.5 * ny),
                    at(ex - 3.5 * nx, ey - 3.5 * ny)});
}

void PaintMagnifier(TCanvas& canvas, bool in) {
    canvas.Pen().Width = 2;
    canvas.Ellipse(Rect(1, 1, 12, 12));
    canvas.Pen().Width = 3;
    canvas.MoveTo(11, 11);
    canvas.LineTo(14, 14);
    canvas.Pen().Width = 1;
    canvas.MoveTo(4, 6);
    canvas.LineTo(9, 6);
    // The horizontal bar alone is the minus of zooming out; this upright bar crosses it and makes
    // the plus.
    if (in) {
        canvas.MoveTo(6, 4);
        canvas.LineTo(6, 9);
    }
}

// A die: the selection turns by chance.
void PaintDie(TCanvas& canvas) {
    canvas.Rectangle(2, 2, 15, 15);
    // The die's face has already been filled with the brush the caller set. Only the pips need
    // ink, so the change must come after the rectangle.
    canvas.Brush().Color = kGlyphInk;
    for (const TPoint& pip : {TPoint{4, 4}, TPoint{11, 4}, TPoint{7, 7}, TPoint{4, 11}, TPoint{11, 11}})
        canvas.FillRect(Rect(pip.X, pip.Y, pip.X + 2, pip.Y + 2));
}

// Size, background, pen and brush are all set before the switch because the painters rely on them.
// A painter that changes the pen's width puts it back to 1, since some glyphs draw more
// afterwards.
void PaintStripGlyph(TBitmap& glyph, StripGlyph kind) {
    glyph.SetSize(kGlyphSize, kGlyphSize);
    glyph.Fill(kGlyphBackground);
    TCanvas& canvas = glyph.Canvas();
    canvas.Pen().Color = kGlyphInk;
    canvas.Pen().Width = 1;
    canvas.Brush().Color = kGlyphInk;
    canvas.Brush().Style = bsSolid;
    // A 4 by 4 square inside the turn circle tells the buttons that turn the selection from those
    // that turn the camera.
    const auto object = [&] { canvas.FillRect(Rect(6, 7, 10, 11)); };
    switch (kind) {
        case StripGlyph::Left: PaintArrow(canvas, 3); break;
        case StripGlyph::Right: PaintArrow(canvas, 1); break;
        case StripGlyph::Forward: PaintArrow(canvas, 0); break;
        case StripGlyph::Back: PaintArrow(canvas, 2); break;
        case StripGlyph::TurnLeft: PaintTurn(canvas, false); break;
        case StripGlyph::TurnRight: PaintTurn(canvas, true); break;
        case StripGlyph::PitchUp: PaintChevrons(canvas, 0); break;
        case StripGlyph::PitchDown: PaintChevrons(canvas, 2); break;
        case StripGlyph::ZoomIn:
        case StripGlyph::ZoomOut:
            // The ellipse of the lens is filled with the current brush. With the ink brush the
            // plus or minus would be black on black.
            canvas.Brush().Color = kGlyphBackground;
            PaintMagnifier(canvas, kind == StripGlyph::ZoomIn);
            break;
        case StripGlyph::TurnObjectLeft:
            PaintTurn(canvas, false);
            object();
            break;
        case StripGlyph::TurnObjectRight:
            PaintTurn(canvas, true);
            object();
            break;
        case StripGlyph::TurnObjectRandom:
            canvas.Brush().Color = kGlyphBackground;
            PaintDie(canvas);
            break;
    }
}

// The main window may lack an item, in which case nothing is mirrored. Press below does the same
// for tool buttons.
void Check(TMenuItem* item, bool on) {
    if (item != nullptr) item->SetChecked(on);
}

void Press(TToolButton* button, bool on) {
    if (button != nullptr) button->SetDown(on);
}

// Works for menu items and tool buttons alike. Taking the handler also enables the control, while
// a null control is passed over.
template <class Control>
void Bind(Control* control, TNotifyEvent handler) {
    if (control == nullptr) return;
    control->OnClick = std::move(handler);
    control->SetEnabled(true);
}

// Clears only the handler; whether the control is enabled is left as it was.
template <class Control>
void Unbind(Control* control) {
    if (control != nullptr) control->OnClick = nullptr;
}

}  // namespace

// Creates the strip's buttons from the table, then wires the panel and the window to the viewer's
// own handlers. pCameraControls and GLPanel are used without a test, so both must exist before the
// call. The handlers keep the this pointer and must not be called after the viewer is gone.
void TfrmViewerArea::BuildCameraStrip() {
    for (const StripButton& entry : kStripButtons) {
        auto* button = plat::ui::New<TBitBtn>(this, pCameraControls, entry.name);
        this->*entry.member = button;
        button->SetAlign(alLeft);
        button->SetWidth(kStripButtonWidth);
        TBitmap glyph;
        PaintStripGlyph(glyph, entry.glyph);
        button->SetGlyph(glyph);
        button->SetTag(entry.tag);
        button->SetHint(Wide(GetTlkString(entry.hint)));
        button->SetShowHint(true);
        // The handlers outlive this loop, so they capture a copy of the code and not a reference
        // to the loop's data.
        const int32_t held = entry.held;
        if (held == 0) {
            button->OnClick = [this](TObject* sender) { bGobRotateRandomClick(sender); };
            continue;
        }
        // The selection-turning buttons act only while objects are selected in mode 7. The
        // press itself takes the first step: a click whose release comes before the view's next
        // frame still does what its button says. A held key's repeats add no steps of their own.
        const auto start = [this, held] {
            if (held >= 11 && EditMode != 7) return;
            // Key repeat sends further key-down events while the space bar stays pressed; the
            // button already being held, they end here.
            if (HeldCameraButton == held) return;
            HeldCameraButton = held;
            PerformHeldCameraAction();
        };
        // The space bar works a focused button just as the left mouse button does, so the strip
        // can be used from the keyboard. Other keys are ignored.
        button->OnKeyDown = [start](TObject*, uint16_t& key, TShiftState) {
            if (key == VK_SPACE) start();
        };
        button->OnMouseDown = [start](TObject*, TMouseButton pressed, TShiftState, int, int) {
            if (pressed == mbLeft) start();
        };
        button->OnKeyUp = [this](TObject*, uint16_t& key, TShiftState) {
            if (key == VK_SPACE) ReleaseHeldButton();
        };
        button->OnMouseUp = [this](TObject*, TMouseButton released, TShiftState, int, int) {
            if (released == mbLeft) ReleaseHeldButton();
        };
    }
    // The strip starts hidden. BindSceneItems shows or hides it later through ShowCameraControls,
    // according to the saved setting.
    pCameraControls->SetVisible(false);

    GLPanel->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        GLPanelMouseDown(sender, button, shift, x, y);
    };
    GLPanel->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) {
        GLPanelMouseMove(sender, shift, x, y);
    };
    GLPanel->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        GLPanelMouseUp(sender, button, shift, x, y);
    };
    GLPanel->OnDblClick = [this](TObject* sender) { GLPanelDblClick(sender); };
    GLPanel->OnKeyboardContextPoint = [this](TObject*, TPoint& point, bool& given) {
        SelectionContextPoint(point, given);
    };
    GLPanel->OnResize = [this](TObject* sender) { GLPanelResize(sender); };
    // A window of its own takes its keys and wheel turns itself; the main window forwards
    // them to the same hooks while it hosts the viewer.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        // With key preview on, the form sees each key before the focused control does. Without
        // this test, text typed into the command box would also work the view.
        if (CommandBox->Focused()) return;
        KeyDown(sender, key, shift);
    };
    OnKeyUp = [this](TObject* sender, uint16_t& key, TShiftState shift) { KeyUp(sender, key, shift); };
    // The event gives the position before the handled flag, while the viewer's wheel methods take
    // them the other way round.
    OnMouseWheelDown = [this](TObject* sender, TShiftState shift, TPoint position, bool& handled) {
        MouseWheelDown(sender, shift, handled, position);
    };
    OnMouseWheelUp = [this](TObject* sender, TShiftState shift, TPoint position, bool& handled) {
        MouseWheelUp(sender, shift, handled, position);
    };
}

void TfrmViewerArea::ShowCameraControls(bool show) {
    TWinControl* parent = GLPanel->Parent();
    // The height is worked out from the container each time and not from the panel's present
    // height, so repeated calls do not shrink it further. With 600 available and a strip of 40,
    // the panel gets 560.
    const int full = parent != nullptr ? parent->ClientHeight() : ClientHeight();
    GLPanel->SetHeight(show ? full - pCameraControls->Height() : full);
    pCameraControls->SetVisible(show);
}

// Resize events that come before the camera exists are ignored. The renderer's viewport and the
// camera's must have the same size, or the picture and the positions worked out from the mouse
// would disagree.
void TfrmViewerArea::GLPanelResize(TObject*) {
    if (ViewCamera == nullptr) return;
    const int width = GLPanel->ClientWidth();
    const int height = GLPanel->ClientHeight();
    // The tests run in this order so that the context is made current only once there is an engine
    // and a context, and the viewport is set only if that succeeded.
    if (Engine != nullptr && GLContext != nullptr && GLPanel->MakeCurrent()) SetViewport(0, 0, width, height);
    ViewCamera->SetViewport(0, 0, width, height);
}

// Points the main window's items at this viewer and brings the strip and the fade mode in line
// with the settings. An item bound here must also be released in UnbindSceneItems, or it would go
// on calling this viewer. Settings must be set beforehand.
void TfrmViewerArea::BindSceneItems(const TViewerFrameItems& items) {
    const TKRTOptions& settings = *Settings;
    Bind(items.miRefresh, [this](TObject* sender) { miRefreshClick(sender); });
    Bind(items.miFog, [this](TObject* sender) { miFogClick(sender); });
    Bind(items.tbFog, [this](TObject* sender) { miFogClick(sender); });
    // This item is only enabled and gets no handler here, which is why UnbindSceneItems does not
    // name it.
    if (items.miFadeGeometry != nullptr) items.miFadeGeometry->SetEnabled(true);
    Bind(items.miFadeGeometryNever, [this](TObject* sender) { miFadeGeometryNeverClick(sender); });
    Bind(items.miFadeGeometryObjectModeOnly, [this](TObject* sender) { miFadeGeometryObjectModeOnlyClick(sender); });
    Bind(items.miFadeGeometryAlways, [this](TObject* sender) { miFadeGeometryAlwaysClick(sender); });
    Bind(items.miDisplayGrid, [this](TObject* sender) { miDisplayGridClick(sender); });
    Bind(items.miDisplayShadows, [this](TObject* sender) { miDisplayShadowsClick(sender); });
    Bind(items.tbDisplayShadows, [this](TObject* sender) { miDisplayShadowsClick(sender); });
    Bind(items.miUseAreaLighting, [this](TObject* sender) { miUseAreaLightingClick(sender); });
    Bind(items.tbUseAreaLighting, [this](TObject* sender) { miUseAreaLightingClick(sender); });
    ShowCameraControls(settings.CameraControls != 0);
    // The click handlers are reused to put the saved mode into force: each sets the scene's mode,
    // ticks its item and writes the same number back. As the first writes 1, the second test
    // cannot follow it. A stored 0 calls neither.
    if (settings.FadeGeometry == 1) miFadeGeometryObjectModeOnlyClick(this);
    if (settings.FadeGeometry == 2) miFadeGeometryAlwaysClick(this);
}

void TfrmViewerArea::UnbindSceneItems(const TViewerFrameItems& items) {
    Unbind(items.miRefresh);
    Unbind(items.miFog);
    Unbind(items.tbFog);
    Unbind(items.miFadeGeometryNever);
    Unbind(items.miFadeGeometryObjectModeOnly);
    Unbind(items.miFadeGeometryAlways);
    Unbind(items.miDisplayGrid);
    Unbind(items.miDisplayShadows);
    Unbind(items.tbDisplayShadows);
    Unbind(items.miUseAreaLighting);
    Unbind(items.tbUseAreaLighting);
}

void TfrmViewerArea::miRefreshClick(TObject*) {
    // A rule table changed on disk while the editor ran is read now; the objects standing in the
    // scene keep what they were built from. The reload pumps messages, so another view may have
    // drawn in between: the scene's work below is done in this view's context.
    if (FrameLink != nullptr) {
        FrameLink->ReloadGameData();
        MakeContextCurrent();
    }
    if (ViewScene != nullptr) ViewScene->RefreshStaticGeometry();
    // miDisplayShadowsClick reads this flag and leaves out its own rebuild while it is set.
    StaticGeometryFresh = true;
    ReseatObjects();
    ++RefreshCount;
}

// Drops one object straight down its own vertical line. Unless FindDropPoint returns 1 the object
// keeps its position; its orientation is not touched.
void TfrmViewerArea::ReseatOne(TKRBase* object) {
    if (object == nullptr) return;
    const intptr_t tag = object->SceneObject != nullptr ? object->SceneObject->GetUserTag() : 0;
    HitInfo->Set(0, kAllWalkSurfaces, 0);
    // Without this the search could find the object itself and set it on its own top.
    if (object->SceneObject != nullptr) HitInfo->excluded.Add(object->SceneObject);
    const Vector at = object->Position;
    Vector point;
    // Only ground counts: an object of the dropped object's own kind does not carry it.
    if (FindDropPoint(Vector(at.x, at.y, at.z + kReseatReach), Vector(at.x, at.y, at.z - kReseatReach), tag, false,
                      point) == 1)
        object->SetPosition(point.x, point.y, point.z);
    // HitInfo is shared by all the drops, so the exclusion must not last into the next search.
    HitInfo->excluded.SetCount(0);
}

void TfrmViewerArea::ReseatList(TInstanceList& list, bool takeOutFirst) {
    std::vector<Scene*> scenes;
    if (takeOutFirst) {
        // Placeables must not stand on each other: all leave the scene, each comes back after
        // its own drop.
        for (const auto& object : list) {
            // A null is recorded for an entry that has no scene object, so that scenes[i] always
            // belongs to list[i] in the loop that puts them back.
            Scene* scene = nullptr;
            if (object && object->SceneObject != nullptr) {
                // The scene is read before the object leaves it, because this is the only record
                // of where it must return.
                scene = object->SceneObject->GetScene();
                object->SceneObject->AddToScene(nullptr);
            }
            scenes.push_back(scene);
        }
    }
    for (const auto& object : list) ReseatOne(object.get());
    // Back into the scene only once all have dropped: a placeable put back at once would be
    // found by the drops of the ones after it, which would then stand on it.
    for (size_t i = 0; takeOutFirst && i < list.size(); ++i) {
        TKRBase* object = list[i].get();
        if (object != nullptr && object->SceneObject != nullptr && scenes[i] != nullptr)
            object->SceneObject->AddToScene(scenes[i]);
    }
    HitWalkMeshes();
}

// For encounters and triggers, whose ground outline is laid anew instead of one point being
// dropped. An entry that is not a polygon is passed over.
void TfrmViewerArea::ReseatOutlines(TInstanceList& list) {
    for (const auto& entry : list) {
        auto* polygon = dynamic_cast<TKRPolygon*>(entry.get());
        if (polygon == nullptr) continue;
        // Every outline follows the meshes alike: the spawn-point drops of an earlier
        // encounter put the walk-mesh switches back.
        HitMeshes();
        HitInfo->mode = 1;
        polygon->UpdateGroundOutline(ViewScene, HitInfo.get());
        // An encounter's spawn points are objects with positions of their own, so each gets its
        // own drop after the outline.
        if (TKREncounterInstance* encounter = entry->AsEncounter())
            for (const auto& point : encounter->SpawnPoints) ReseatOne(point.get());
    }
    HitWalkMeshes();
}

// Does nothing without a scene or while the instances are busy. Only the placeables are taken out
// of the scene first. Doors are not among the lists handled here.
void TfrmViewerArea::ReseatObjects() {
    if (ViewScene == nullptr || InstancesBusy()) return;
    ReseatList(InstanceFile->CreatureList, false);
    ReseatList(InstanceFile->ItemList, false);
    ReseatList(InstanceFile->PlaceableList, true);
    ReseatList(InstanceFile->SoundList, false);
    ReseatList(InstanceFile->StoreList, false);
    ReseatList(InstanceFile->WaypointList, false);
    ReseatOutlines(InstanceFile->EncounterList);
    ReseatOutlines(InstanceFile->TriggerList);
}

// Any nonzero setting counts as on and becomes 0. The method changes only the setting and the
// item's tick.
void TfrmViewerArea::miDisplayGridClick(TObject*) {
    Settings->DisplayGrid = Settings->DisplayGrid != 0 ? 0 : 1;
    if (FrameLink != nullptr) Check(FrameLink->Items().miDisplayGrid, Settings->DisplayGrid != 0);
}

void TfrmViewerArea::miDisplayShadowsClick(TObject*) {
    // Without a main window there is nothing to mirror, but the switch itself still works.
    const TViewerFrameItems* items = FrameLink != nullptr ? &FrameLink->Items() : nullptr;
    const bool on = Settings->DisplayShadows == 0;
    if (items != nullptr) {
        Check(items->miDisplayShadows, on);
        Press(items->tbDisplayShadows, on);
    }
    Settings->DisplayShadows = on ? 1 : 0;
    if (!on) {
        VeyShadowsOff();
        return;
    }
    VeyShadowsOn();
    // The rebuild is needed only when shadows go on and the geometry is not fresh. Switching off
    // and on again therefore does not repeat it.
    if (!StaticGeometryFresh) {
        if (ViewScene != nullptr) ViewScene->RefreshStaticGeometry();
        StaticGeometryFresh = true;
    }
}

void TfrmViewerArea::miUseAreaLightingClick(TObject*) {
    const TViewerFrameItems* items = FrameLink != nullptr ? &FrameLink->Items() : nullptr;
    const bool on = Settings->UseAreaLighting == 0;
    if (items != nullptr) {
        Check(items->miUseAreaLighting, on);
        Press(items->tbUseAreaLighting, on);
    }
    Settings->UseAreaLighting = on ? 1 : 0;
    // Area lighting replaces the head light.
    if (on)
        VeyDefaultLightOff();
    else
        VeyDefaultLightOn();
}

void TfrmViewerArea::miFogClick(TObject*) {
    const TViewerFrameItems* items = FrameLink != nullptr ? &FrameLink->Items() : nullptr;
    const bool on = Settings->ShowFog == 0;
    if (items != nullptr) {
        Check(items->miFog, on);
        Press(items->tbFog, on);
    }
    // RelightView reads this setting too and calls ApplyFog again after the area's properties
    // change.
    Settings->ShowFog = on ? 1 : 0;
    if (on)
        ApplyFog();
    else
        RemoveFog();
}

void TfrmViewerArea::miFadeGeometryNeverClick(TObject*) {
    // Leaving before anything is written keeps the saved setting and the tick as they were when
    // there is no scene to apply them to.
    if (ViewScene == nullptr) return;
    ViewScene->SetFadeGeometryMode(kFadeNever);
    if (FrameLink != nullptr) Check(FrameLink->Items().miFadeGeometryNever, true);
    Settings->FadeGeometry = 0;
}

void TfrmViewerArea::miFadeGeometryObjectModeOnlyClick(TObject*) {
    if (ViewScene == nullptr) return;
    // The edit mode is read at this moment only. When it changes later, the scene's fade mode has
    // to be set again.
    ViewScene->SetFadeGeometryMode(IsObjectMode(EditMode) ? kFadeObjects : kFadeNever);
    if (FrameLink != nullptr) Check(FrameLink->Items().miFadeGeometryObjectModeOnly, true);
    Settings->FadeGeometry = 1;
}

void TfrmViewerArea::miFadeGeometryAlwaysClick(TObject*) {
    if (ViewScene == nullptr) return;
    ViewScene->SetFadeGeometryMode(kFadeObjects);
    if (FrameLink != nullptr) Check(FrameLink->Items().miFadeGeometryAlways, true);
    Settings->FadeGeometry = 2;
}

void TfrmViewerArea::ReleaseHeldButton() {
    // The code must be read before it is cleared. Only 11 and 12 turn objects, so only their
    // release ends a move record; the camera buttons skip that.
    const bool turning = HeldCameraButton == 11 || HeldCameraButton == 12;
    HeldCameraButton = 0;
    if (turning) CloseMoveRecord();
}

// Gives each selected object its own random turn and then rounds its heading to the 11.25 degree
// grid. Doors and objects without a scene or a gob are left alone.
void TfrmViewerArea::bGobRotateRandomClick(TObject*) {
    if (InstancesBusy()) return;
    OpenTurnRecord();
    bool turned = false;
    for (TKRBase* object : SelectionList) {
        if (object->AsDoor() != nullptr || object->OwnerScene == nullptr || object->GetGob() == nullptr) continue;
        const int first = plat::sys::CrtRand();
        const int second = plat::sys::CrtRand();
        // The first number gives the size, the second only the sign: 200 and 4 make -20, 200 and 5
        // make 20. The angle is a whole number of degrees from -179 to 179.
        const float angle = static_cast<float>(second % 2 == 0 ? -(first % 180) : first % 180);
        Quaternion lying;
        // An item has a lying pose of its own under its heading. It is taken out before the turn
        // and put back at the end, so that the rounding does not flatten the item's pose.
        if (TKRItemInstance* item = object->AsItem()) lying = GroundRotation(item->BaseItem);
        Quaternion heading = Quaternion::Multiply(object->Orientation, Quaternion::Inverse(lying));
        heading = Quaternion::Multiply(EulerDegreesToQuaternion(angle, 0.0f, 0.0f), heading);
        const float steps = QuaternionYawDegrees(heading) / kHeadingStep;
        // A heading of 50 degrees is 4.44 steps and goes down to 45; 52 is 4.62 steps and goes up
        // to 56.25. Because floor is used, -0.3 steps gives a fraction of 0.7 and rounds up to 0.
        const float fraction = steps - std::floor(steps);
        if (fraction < 0.5f)
            heading = EulerDegreesToQuaternion(std::floor(steps) * kHeadingStep, 0.0f, 0.0f);
        else if (fraction > 0.5f)
            heading = EulerDegreesToQuaternion(std::ceil(steps) * kHeadingStep, 0.0f, 0.0f);
        const Quaternion result = Quaternion::Multiply(heading, lying);
        object->SetOrientation(result.w, result.x, result.y, result.z);
        turned = true;
    }
    // Each click is an undo step of its own.
    CloseMoveRecord();
    // The record is closed before this return, so a click that turned nothing leaves none open and
    // does not mark the area as modified.
    if (!turned) return;
    SetModified(true);
    if (EditMode == 7 || EditMode == 9) UpdateStartLocationFromSelection();
}

void TfrmViewerArea::RotateArea(int32_t direction) {
    if (InstancesBusy()) return;
    Area->RotateWithUndo(direction);
    SetModified(true);
}
