#pragma once

// Cameras: the engine object through which a scene is seen. A camera sets up
// the render layer's projection and view, keeps its six frustum planes in
// world space for the scene's culling, renders its scene, turns screen points
// into world rays and picks with them, projects world points onto the screen
// and can follow another object. The editor holds it through CVeyCamera.
//
// Screen coordinates are pixels with y growing upward from the viewport's
// bottom edge. Frustum planes are (a, b, c, d) with normals pointing out of
// the view volume: 0 near, 1 far, then the side planes 2 to 5.

#include <cstdint>

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/plane.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"
#include "veyra/scene/gob.h"

class CVeyBehavior;
class CVeyBehaviorAttach;
class CVeyBehaviorCameraFollow;
class CVeyTexture;
class Scene;
struct CHitInfo;
struct Part;
struct ShaderProgram;

class CVeyCamera {
public:
    CVeyCamera() = default;
    virtual ~CVeyCamera() = default;
    CVeyCamera(const CVeyCamera&) = delete;
    CVeyCamera& operator=(const CVeyCamera&) = delete;

    virtual Gob* GetObject() = 0;  // 1
    virtual void Render() = 0;  // 2
    virtual void Update(float seconds) = 0;  // 3
    virtual int GetReserved() = 0;  // 4
    virtual int SetScene(Scene* newScene) = 0;  // 5
    virtual Vector SetPosition(float x, float y, float z) = 0;  // 6
    virtual Quaternion SetOrientation(Quaternion newOrientation) = 0;  // 7
    virtual Vector GetPosition() = 0;  // 8
    virtual Quaternion GetOrientation() = 0;  // 9
    virtual Vector WorldToScreen(Vector point, bool normalised) = 0;  // 10
    virtual Vector ScreenToDirection(int x, int y) = 0;  // 11
    virtual int Pick(int x, int y, Vector* hit, CHitInfo* info) = 0;  // 12
    virtual void SetViewport(int x, int y, int width, int height) = 0;  // 13
    virtual int GetViewportHeight() = 0;  // 14
    virtual void GetNearFar(float* nearOut, float* farOut) = 0;  // 15
    virtual void SetNearFar(float nearDistance, float farDistance) = 0;  // 16
    virtual void SetFieldOfView(float degrees) = 0;  // 17
    virtual float GetFieldOfView() = 0;  // 18
    virtual float IntersectFrustumSides(Vector* a, Vector* b, Vector* crossing, int* found) = 0;  // 19
    virtual void Follow(Gob* target) = 0;  // 20
    virtual int SetBehaviourParameter(const char* line) = 0;  // 21
    virtual float GetFollowYaw() = 0;  // 22
    virtual float GetFollowPitch() = 0;  // 23
    virtual float GetFollowDistance() = 0;  // 24
    virtual CVeyCamera* GetCamera() { return this; }  // 25
    virtual CVeyBehaviorAttach* AttachTo(Gob* target, const char* partName, int kind) = 0;  // 26
    virtual CVeyBehaviorAttach* AttachToPart(Gob* target, Part* part, int kind) = 0;  // 27
    virtual void SetBehaviour(CVeyBehavior* newBehaviour) = 0;  // 28
    virtual CVeyBehavior* GetBehaviour(int kind) = 0;  // 29
    virtual int WasRendered() = 0;  // 30
    virtual Plane GetFrustumPlane(int index) = 0;  // 31
};

// The camera is also an engine object: every operation both interfaces share
// has one body here, so a call through the object reaches the camera.
struct Camera : public CVeyCamera, public Gob {
    // One frame-buffer effect: its program and a second word.
    struct LoadedFBOEntry {
        ShaderProgram* program = nullptr;
        int word = 0;
    };

    static Camera* Create(const char* cameraName);
    explicit Camera(const char* cameraName);
    ~Camera() override;

    Gob* GetObject() override;
    void Render() override;
    void Update(float seconds) override;
    int GetReserved() override;
    int SetScene(Scene* newScene) override;
    Vector SetPosition(float x, float y, float z) override;
    Quaternion SetOrientation(Quaternion newOrientation) override;
    Vector GetPosition() override;
    Quaternion GetOrientation() override;
    Vector WorldToScreen(Vector point, bool normalised) override;
    Vector ScreenToDirection(int x, int y) override;
    int Pick(int x, int y, Vector* hit, CHitInfo* info) override;
    void SetViewport(int x, int y, int width, int height) override;
    int GetViewportHeight() override;
    void GetNearFar(float* nearOut, float* farOut) override;
    void SetNearFar(float nearDistance, float farDistance) override;
    void SetFieldOfView(float degrees) override;
    float GetFieldOfView() override;
    float IntersectFrustumSides(Vector* a, Vector* b, Vector* crossing, int* found) override;
    void Follow(Gob* target) override;
    int SetBehaviourParameter(const char* line) override;
    float GetFollowYaw() override;
    float GetFollowPitch() override;
    float GetFollowDistance() override;
    CVeyBehaviorAttach* AttachTo(Gob* target, const char* partName, int kind) override;
    CVeyBehaviorAttach* AttachToPart(Gob* target, Part* part, int kind) override;
    void SetBehaviour(CVeyBehavior* newBehaviour) override;
    CVeyBehavior* GetBehaviour(int kind) override;
    int WasRendered() override;
    Plane GetFrustumPlane(int index) override;

    // The camera's own operations.
    Camera* AsCamera() override;
    virtual void RenderAsObject(uint8_t flag);
    Vector GetPreviousPosition() override;
    virtual Gob* HitTest(Vector start, Vector end, Vector* hit);
    virtual void SetFadeSidePlanes(const float* plane1, const float* plane2);
    virtual Camera* GetOwningCamera();
    virtual void GetUpdatedBox(Vector* min, Vector* max);
    void GetBoundingSphere(Vector* centre, float* radius) override;

    // The object operations that lead to the camera's.
    Camera* AsCameraObject() override { return GetOwningCamera(); }
    Gob* AsPlainObject() override { return GetObject(); }
    void Render(bool propagate) override { RenderAsObject(propagate ? 1 : 0); }
    int AddToScene(Scene* newScene) override { return SetScene(newScene); }
    Vector SetPosition(Vector newPosition) override { return SetPosition(newPosition.x, newPosition.y, newPosition.z); }
    int SendBehaviourCommand(const char* line) override { return SetBehaviourParameter(line); }
    void GetUpdatedBoundingBox(Vector* min, Vector* max) override { GetUpdatedBox(min, max); }
    using Gob::HitTest;

    // The post-effect step of a main scene's render, run on the rendering camera.
    void ApplyPostEffects();
    // The effect parameters 1 to 7 and the effect vector 0.
    void SetPostEffectParameters();
    // The viewport the computations use: the stored one, or the render layer's
    // current one while the stored width or height is 0; sides are at least 1.
    void GetEffectiveViewport(int* out);

    float fieldOfView = 45.0f;  // degrees; 0 or less: orthographic
    float orthoScale = 1.0f;    // world height of the orthographic view
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    int viewport[4] = {0, 0, 0, 0};  // x, y, width, height; 0 sides: the render layer's
    int rendered = 0;
    List<Plane> frustum;  // six planes, world space after a render
    Plane fadePlane;      // written by the scene's fade pass
    float fadeSidePlanes[2][4] = {};
    int reserved = 0;
    int screenTextures[2] = {-1, -1};     // colour and depth copies of the screen
    int screenTextureSize[2] = {-1, -1};  // the size they were made for
    SafePointer<CVeyTexture> textureRef;
};

// The console switches and values of the post effects.
struct CameraPostEffectSettings {
    float ssaoRadius = 0.03f;
    float ssaoIntensity = 0.5f;
    float ssaoColor = 1.0f;
    float levelsBlackpoint = 16.0f;
    float levelsWhitepoint = 235.0f;
    float vibranceVibrance = 0.7f;
    Vector vibranceRgbBalance{1.0f, 1.0f, 1.0f};
    float dofAmount = 1.0f;
    int glFinishBeforeFBO = 0;
    int enableFBeffects = 1;
};
CameraPostEffectSettings& CameraSettings();
// The frame-buffer effects the post-effect step would draw; nothing adds one.
List<Camera::LoadedFBOEntry>& LoadedFBOEffects();

// The camera whose render is running, or null.
inline Camera* CurrentCameraObject() { return CurrentCamera != nullptr ? CurrentCamera->AsCameraObject() : nullptr; }
