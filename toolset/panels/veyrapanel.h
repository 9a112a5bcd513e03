// The engine panel: an engine view on a form, with a scene and a camera of its
// own, drawing one frame of its scene whenever the host calls VeyraAnimate.
#pragma once

#include <functional>
#include <string>

#include "plat/ui/glhost.h"

class CVeyra;
struct Camera;
class Scene;

class TVeyraPanel : public plat::ui::TGLHost {
    PLAT_CLASS(TVeyraPanel, plat::ui::TGLHost)
public:
    // Places itself on the owner (when the owner is a windowed control), makes
    // its scene and camera and runs the engine's Init on itself.
    explicit TVeyraPanel(plat::rtl::TComponent* owner);
    ~TVeyraPanel() override;

    // One frame of the scene, advanced by `frameTime` seconds.
    void VeyraAnimate(float frameTime);
    // Presents the frame drawn last (AutoSwap off).
    void SwapBuffers();
    // Replaces the scene by a new empty one, the camera back at the origin.
    void ResetScene();
    // One console line; the reply.
    std::string ConsoleCommand(const std::string& command);
    void SetDefaultLight(bool on);
    void CaptureMouse() { SetMouseCapture(true); }
    void UncaptureMouse() { SetMouseCapture(false); }

    CVeyra* GetVeyra() const { return veyra_; }
    Scene* GetScene() const { return scene_; }
    Camera* GetCamera() const { return camera_; }
    // Refuse: the panel keeps its engine, scene and camera.
    void SetVeyra(CVeyra* veyra);
    void SetScene(Scene* scene);
    void SetCamera(Camera* camera);

    // Expose of a native window: a frame without advancing time; through OnExposeFrame when set.
    bool Render() override;
    // Draws and presents a whole frame, the owner's overlay included, for an expose.
    std::function<void()> OnExposeFrame;

    bool EnableCull = true;
    bool EnableTextures = true;
    bool EnableLighting = true;
    bool EnableDefaultLighting = true;  // change it through SetDefaultLight
    bool EnableFill = true;
    bool AutoSwap = true;
    bool InitBSP = true;
    bool DetectMainForm = true;  // stored only
    float DefaultLightRed = 0.7f, DefaultLightGreen = 0.7f, DefaultLightBlue = 0.7f;
    float DefaultAmbientRed = 0.7f, DefaultAmbientGreen = 0.7f, DefaultAmbientBlue = 0.7f;
    float BGRed = 0.0f, BGGreen = 0.0f, BGBlue = 0.0f;

protected:
    // The panel's context is the one of its engine Init; it never makes another.
    plat::gl::Context* MakeContext(plat::gl::Surface*) override { return nullptr; }

private:
    void PlaceCamera();
    void GiveSceneTileGrid();
    void ApplyDefaultLight();
    void RefuseReplacement(const char* what);

    CVeyra* veyra_ = nullptr;    // acquired, released in the destructor
    Camera* camera_ = nullptr;   // owned
    Scene* scene_ = nullptr;     // owned
    plat::gl::Context* context_ = nullptr;  // the host holds and deletes it; null without Init
    bool busy_ = false;
};
