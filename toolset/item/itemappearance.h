// The rules of the item editor's Appearance page and 3-D preview apart from the form: part
// numbers of three-part weapons, the colour block the engine is given, the armour resource
// names, and the mouse arithmetic of the preview. Also the two seams through which the page
// makes engine objects and draws icon layers (the engine and the picture composers by default;
// tests install recorders and put the defaults back after).
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

struct Gob;
namespace plat::rtl { class TMemoryStream; }

namespace item_appearance {

inline constexpr int kColorEntries = 10;
inline constexpr int kItemColors = 6;

// Three-part weapons: a part number is model x 10 + colour digit.
inline int ModelTens(int n) { return n - n % 10; }
inline int ColorDigit(int n) { return n % 10; }

// The ten colour entries (palette x 256 + index) of the six item colours: skin and hair at index
// 0, both metals in palette 2, both cloths in palette 4, both leathers in palette 5, no tattoos.
void ColorBlock(const uint8_t (&colors)[kItemColors], uint16_t (&block)[kColorEntries]);

// "p" gender "h0_" part name and the number in three digits, e.g. "pmh0_chest002".
CExoString ArmorPartModel(char gender, const CExoString& partName, int row);
// The mannequin "p?h0" and its head "P?H0_HEAD001".
CExoString MannequinModel(char gender);
CExoString MannequinHead(char gender);
// The armour icon layer of a part word ("PELVIS" ...): the gendered PLT when it exists, else the
// "IPM" one.
CExoString ArmorIconName(char gender, const char* word, int row);

// Makes the engine object of a model; `objectName` as the engine's creation takes it.
using ObjectMaker = Gob* (*)(const char* modelName, const char* objectName);
extern ObjectMaker MakeObject;
Gob* EngineObject(const char* modelName, const char* objectName);

// Draws one icon layer into the stream: a PLT coloured with the six colours when `layered`, else
// a TGA. False when nothing was drawn.
using LayerComposer = bool (*)(plat::rtl::TMemoryStream* stream, int width, int height, const CExoString& name,
                               bool layered, const uint8_t* colors);
extern LayerComposer ComposeLayer;
bool ComposePictureLayer(plat::rtl::TMemoryStream* stream, int width, int height, const CExoString& name,
                         bool layered, const uint8_t* colors);

// --- the preview's mouse arithmetic ----------------------------------------------------------

inline constexpr float kCameraStep = 0.1f;
inline constexpr float kNearestCameraY = 0.5f;

// Where the ray from the camera position along `direction` meets the plane Y = 0.
Vector PointOnGround(const Vector& origin, const Vector& direction);
// Which own axis a horizontal drag turns the object about.
enum class TurnAxis { ReversedZ, Y, Z };
TurnAxis TurnAxisOf(int32_t baseItem, int32_t modelType);
// One turn step for a drag of (dx, dz) on the ground plane; the orientation unchanged when both
// are 0.
Quaternion TurnStep(const Quaternion& orientation, float dx, float dz, TurnAxis axis);
// The camera's Y after one wheel notch towards the item (`closer`) or away from it.
float WheelCameraY(float y, bool closer);

}  // namespace item_appearance
