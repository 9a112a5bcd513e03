// What the viewer's files share: the overlay colours, the console variables of the camera
// actions and small conversions.
#pragma once
#include <string>

#include "exobase/exostring.h"
#include "plat/ui/types.h"
#include "veymath/vector.h"

namespace viewer_internal {

struct OverlayColours {
    Vector normal;
    Vector selected;
};
inline const OverlayColours kTriggerColours{{0.4f, 0.4f, 1.0f}, {0.8f, 0.8f, 1.0f}};
inline const OverlayColours kEncounterColours{{0.75f, 0.4f, 1.0f}, {0.95f, 0.8f, 1.0f}};
inline const OverlayColours kSoundColours{{0.4f, 0.7f, 1.0f}, {0.8f, 0.85f, 1.0f}};
inline const OverlayColours kDoorColours{{0.35f, 0.7f, 0.8f}, {0.5f, 0.95f, 1.0f}};
inline const Vector kPlaceableArrowColour{0.5f, 0.95f, 1.0f};
inline const Vector kWalkPathColour{1.0f, 1.0f, 1.0f};
inline const Vector kBoxGreen{0.0f, 1.0f, 0.0f};

// The camera actions' speeds, console variables "zoomSpeed", "moveSpeed" and "rotateSpeed".
extern float ZoomSpeed;
extern float MoveSpeed;
extern float RotateSpeed;

inline std::string TextOf(const CExoString& text) { return text.Text() != nullptr ? text.Text() : ""; }
plat::ui::UString Wide(const CExoString& text);

// The hit-check switches of the engine's static geometry: walk meshes only, or meshes only.
void HitWalkMeshes();
void HitMeshes();

// The hidden place of a ghost: far outside any area.
inline constexpr float kHiddenX = -500.0f;
inline constexpr float kHiddenY = -500.0f;

}  // namespace viewer_internal
