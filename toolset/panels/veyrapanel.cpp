/*
 * Shows an engine scene in a GUI panel. The constructor acquires the engine, creates a scene and a
 * camera, initialises the engine on the panel's surface and keeps the GL context it gets back; a
 * null context_ afterwards means that nothing can be drawn. Frames go through VeyraAnimate, which
 * makes that context current, updates the scene and draws it through the camera, while Render
 * answers the host's request for a frame. Panels share g_framePanel, so that a frame nested in
 * another panel's frame can restore the outer one.
 */
#include "veyrapanel.h"

#include <GL/glew.h>

#include "panels_internal.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "veyra/render/console.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/veyra.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/partrender.h"
#include "veyra/scene/scene.h"

using namespace plat;

namespace panels_internal {
namespace {
AcquireEngineFn g_acquire = nullptr;
ReleaseEngineFn g_release = nullptr;
}  // namespace

// The pointers are looked up at each acquire and release, so a source changed while a panel lives
// would acquire from one and release to the other. Change it only when no panel exists.
void SetEngineSource(AcquireEngineFn acquire, ReleaseEngineFn release) {
    g_acquire = acquire;
    g_release = release;
}

}  // namespace panels_internal

namespace {

constexpr int kTileGridSize = 32;
constexpr float kTileSize = 10.0f;
constexpr float kNearDistance = 0.1f;
constexpr float kFarDistance = 350.0f;
const char* const kPanelErrorCaption = "VeyraPanelError";

// The panel whose frame is being drawn, so that a frame of another panel
// started inside it gives the drawing pair back afterwards.
TVeyraPanel* g_framePanel = nullptr;

CVeyra* AcquireEngine() {
    return panels_internal::g_acquire != nullptr ? panels_internal::g_acquire() : VeyAcquireEngine();
}

void ReleaseEngine() {
    if (panels_internal::g_release != nullptr)
        panels_internal::g_release();
    else
        VeyReleaseEngine();
}

// The engine's texts are ANSI.
void ShowEngineMessage(const char* caption, const char* text) {
    // Without an application object there is no window to show the box, and the message is
    // dropped.
    if (ui::Application == nullptr) return;
    ui::Application->MessageBox(sys::AnsiToUtf16(text != nullptr ? text : ""),
                                sys::AnsiToUtf16(caption != nullptr ? caption : ""), ui::MB_OK);
}

void SetGlCapability(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// The camera looks along +z with y up.
const Quaternion kCameraOrientation{0.0f, 0.0f, 1.0f, 0.0f};  // w, x, y, z

}  // namespace

// The body runs before a caller can assign any property, so InitBSP, the background colour and the
// light settings are read here with their initial values.
TVeyraPanel::TVeyraPanel(rtl::TComponent* owner) : TGLHost(owner) {
    if (auto* parent = dynamic_cast<ui::TWinControl*>(owner)) TGLHost::SetParent(parent);
    veyra_ = AcquireEngine();
    scene_ = Scene::Create("scene");
    camera_ = Camera::Create("camera");
    if (InitBSP && scene_ != nullptr) GiveSceneTileGrid();
    // Called for its effect, not its result: the surface is requested before the engine's Init
    // runs.
    ui::TGLHost::Surface();
    if (camera_ != nullptr) camera_->SetNearFar(kNearDistance, kFarDistance);
    if (veyra_ != nullptr) {
        // Shader and engine failures show their boxes from the first Init on.
        if (VeyHooks().messageBox == nullptr) VeyHooks().messageBox = &ShowEngineMessage;
        const int width = ClientWidth();
        const int height = ClientHeight();
        // The context is taken only after a successful Init. If Init fails, context_ stays null,
        // and VeyraAnimate, SwapBuffers and Render return early.
        if (veyra_->Init(this, this, width, height, 32, 60, false)) context_ = veyra_->GetContext();
        PlaceCamera();
        if (camera_ != nullptr) camera_->SetViewport(0, 0, width, height);
        if (context_ != nullptr) {
            AdoptContext(context_);
            veyViewport(0, 0, width, height);
            // This has to follow the assignment of context_, because SetDefaultLight only stores
            // the flag while there is no context.
            SetDefaultLight(EnableDefaultLighting);
            glClearColor(BGRed, BGGreen, BGBlue, 0.0f);
            veyClear(1 | 2);
        }
        PartRender().bumpPass = false;
    } else {
        ui::Application->MessageBox(u"Veyra Object was NULL", rtl::FromUtf8(kPanelErrorCaption),
                                    ui::MB_OK | ui::MB_ICONERROR);
    }
}

TVeyraPanel::~TVeyraPanel() {
    if (g_framePanel == this) g_framePanel = nullptr;
    // Objects' GL names go with the engine context current, and whoever drew
    // before keeps drawing afterwards.
    gl::Surface* previousSurface = gl::CurrentSurface();
    gl::Context* previousContext = gl::CurrentContext();
    if (context_ != nullptr) veyra_->MakeCurrent(ui::TGLHost::Surface(), context_);
    // The camera goes before the scene because it was given a pointer to that scene.
    delete camera_;
    delete scene_;
    camera_ = nullptr;
    scene_ = nullptr;
    AdoptContext(nullptr);
    // The earlier context is restored only if it is not this panel's own, which is about to be
    // given up. The comparison needs context_, so that is cleared afterwards.
    if (previousContext != nullptr && previousContext != context_) gl::MakeCurrent(previousSurface, previousContext);
    context_ = nullptr;
    // The engine is released last, since the scene, the camera and the context all depend on it.
    if (veyra_ != nullptr) ReleaseEngine();
    veyra_ = nullptr;
}

// scene_ is used without a null check, so callers test it first.
void TVeyraPanel::GiveSceneTileGrid() { scene_->CreateTileGrid(kTileGridSize, kTileGridSize, 0, 1, kTileSize); }

// Run again for each new scene, since the camera must be pointed at it; this also resets position
// and direction. The orientation, w 0 and y 1, is a half turn about y: GL's default view direction
// (0, 0, -1) becomes (0, 0, 1), and up stays up.
void TVeyraPanel::PlaceCamera() {
    if (camera_ == nullptr) return;
    camera_->SetScene(scene_);
    camera_->SetPosition(0.0f, 0.0f, 0.0f);
    camera_->SetOrientation(kCameraOrientation);
}

void TVeyraPanel::VeyraAnimate(float frameTime) {
    // Without a context (no engine, or its Init failed) there is nothing to draw into.
    if (veyra_ == nullptr || context_ == nullptr) return;
    // Panel and surface are noted before MakeCurrent replaces them. If panel B draws inside a
    // frame of panel A, B ends by making A's surface and context current again, so A can finish
    // its frame.
    TVeyraPanel* outerPanel = g_framePanel;
    gl::Surface* outerSurface = gl::CurrentSurface();
    gl::Surface* surface = ui::TGLHost::Surface();
    if (surface == nullptr || !veyra_->MakeCurrent(surface, context_)) return;
    // Read before the light is switched on for the frame, so that a light found off is switched
    // off again at the end.
    const int lightState = VeyGetDefaultLightState();
    // A second call for the same panel while its frame is running draws nothing and leaves busy_
    // and g_framePanel to the outer call.
    if (busy_) return;
    busy_ = true;
    g_framePanel = this;
    VeyDefaultLightOn();
    PartRender().bumpPass = false;
    if (camera_ != nullptr) {
        const int width = ClientWidth();
        const int height = ClientHeight();
        // With an empty client area, such as a collapsed panel, the last viewport stays in force.
        if (width > 0 && height > 0) {
            veyViewport(0, 0, width, height);
            camera_->SetViewport(0, 0, width, height);
        }
        if (scene_ != nullptr) scene_->Update(frameTime);
        // The switches are plain members read anew each frame, so a change shows in the next frame
        // without a setter.
        SetGlCapability(GL_CULL_FACE, EnableCull);
        SetGlCapability(GL_TEXTURE_2D, EnableTextures);
        SetGlCapability(GL_LIGHTING, EnableLighting);
        veyPolygonMode(0, EnableFill ? 2 : 1);
        veyEnable(11);
        glClearColor(BGRed, BGGreen, BGBlue, 0.0f);
        veyColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        veyClear(1 | 2);
        veyLoadIdentity();
        camera_->Render();
        if (AutoSwap) plat::gl::SwapBuffers(surface);
    }
    busy_ = false;
    g_framePanel = outerPanel;
    if (outerPanel != nullptr && outerPanel != this && outerPanel->context_ != nullptr)
        veyra_->MakeCurrent(outerSurface, outerPanel->context_);
    if (lightState == 0) VeyDefaultLightOff();
}

void TVeyraPanel::SwapBuffers() {
    if (veyra_ == nullptr || context_ == nullptr) return;
    gl::Surface* surface = ui::TGLHost::Surface();
    if (surface == nullptr || !veyra_->MakeCurrent(surface, context_)) return;
    plat::gl::SwapBuffers(surface);
}

// Returns true once a context exists, even if VeyraAnimate skipped the frame.
bool TVeyraPanel::Render() {
    if (context_ == nullptr) return false;
    // The host asks for the frame it shows (an exposed window, a grab): a panel whose owner
    // presents its frames itself has it presented here too.
    if (OnExposeFrame) {
        OnExposeFrame();
        return true;
    }
    // A frame time of zero redraws the scene without passing any elapsed time to its update.
    VeyraAnimate(0.0f);
    // With AutoSwap on, VeyraAnimate has already presented the frame. A second swap would show a
    // back buffer whose content is undefined.
    if (!AutoSwap) SwapBuffers();
    return true;
}

// The panel's context is made current first, so that the old scene's GL objects are freed in the
// context that holds them. Pointers to the old scene kept elsewhere become invalid. InitBSP is
// read again here, so a value set after construction takes effect now.
void TVeyraPanel::ResetScene() {
    if (context_ != nullptr) veyra_->MakeCurrent(ui::TGLHost::Surface(), context_);
    delete scene_;
    scene_ = Scene::Create("scene");
    if (scene_ == nullptr) return;
    PlaceCamera();
    if (InitBSP) GiveSceneTileGrid();
}

// The reply is copied into a string of the caller's own, and a null reply becomes an empty string.
std::string TVeyraPanel::ConsoleCommand(const std::string& command) {
    const char* reply = VeyConsoleExecute(command.c_str());
    return reply != nullptr ? std::string(reply) : std::string();
}

void TVeyraPanel::SetDefaultLight(bool on) {
    EnableDefaultLighting = on;
    // The head light is a GL light: it is switched only with the panel's context.
    if (context_ == nullptr) return;
    if (on) {
        // The light is switched off and on again before the colours are set, so a call with `on`
        // also applies changed colour members to a light that is already on.
        VeyDefaultLightOff();
        VeyDefaultLightOn();
        VeySetHeadLightColors(DefaultLightRed, DefaultLightGreen, DefaultLightBlue, DefaultAmbientRed,
                              DefaultAmbientGreen, DefaultAmbientBlue);
    } else {
        VeyDefaultLightOff();
    }
}

void TVeyraPanel::RefuseReplacement(const char* what) {
    const std::string text = std::string("Application tried to reset VeyraPanel->") + what + "\n" +
                             std::string(29, ' ') + "This is not currently allowed. If you need this\n" +
                             std::string(7, '\t') + " feature, please talk to Merrowyn.";
    ui::Application->MessageBox(rtl::FromUtf8(text), rtl::FromUtf8(kPanelErrorCaption), ui::MB_OK | ui::MB_ICONERROR);
}

// The three setters ignore their argument and only show the message. The panel deletes its own
// scene and camera, so these pointers change only inside the class.
void TVeyraPanel::SetVeyra(CVeyra*) { RefuseReplacement("Veyra"); }
void TVeyraPanel::SetScene(Scene*) { RefuseReplacement("Scene"); }
void TVeyraPanel::SetCamera(Camera*) { RefuseReplacement("Camera"); }
