// Render-state and camera set-up of an area view.
#pragma once

struct Camera;
class Scene;

// Clears the colour buffer to transparent black and the depth buffer.
void ClearView();

// Sets the GL viewport of the current context.
void SetViewport(int x, int y, int width, int height);

// The default (head) light of an area view: its colours and its switch. Both are shared by every
// engine view of the program, so a view sets them before each of its frames.
void SetAreaViewLight(int defaultLightOn);

// The tilt of the area camera: half the angle, in radians, of its turn about
// the world x axis (about 60 degrees in all).
inline constexpr float kAreaCameraHalfTilt = 0.52358335f;
// Puts the camera into the scene, tilted and drawn back by `distance` along its
// own +z axis so that it looks at the world origin from the -y side and above,
// and sets the render state of an area view: the default light's colours and
// switch, lighting, texturing, back-face culling, depth and alpha tests, alpha
// blending, no beam pass and no material parameters, stencil shadows by the
// "Display Shadows" setting and a shadow distance of 400. Without a camera only
// the render state is set.
void SetUpAreaCamera(Camera* camera, Scene* scene, float distance, int defaultLightOn);
