// The rules of the creature dialog's 3-D preview that need no window: the names of part-based
// models and their palette textures, the colour block they are coloured with, the armour that
// overrides the creature's own parts, the numbers the Appearance page lists, the camera framing
// and the mouse's drag steps. The dialog (dlgcreaturepreview.cpp, dlgcreatureappearance.cpp)
// turns them into engine objects and controls.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "exobase/exostring.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

class C2DA;
class TKRItem;
struct Gob;

namespace creature_preview {

inline constexpr int kBodyPartCount = 19;
inline constexpr int kRobePart = 18;
inline constexpr int kColorBlockSize = 10;
inline constexpr uint16_t kModelType = 2002;
inline constexpr uint16_t kTextureType = 6;
// Appearance rows up to this one take the human race letter for their part textures untested.
inline constexpr int kLastHumanTextureRow = 568;
// Phenotypes from this one on fall back to the phenotype-0 human texture by their own rule.
inline constexpr int kFirstLargePhenotype = 10;

// Makes the engine object of one model, null when it cannot be made: the engine's creation by
// default; tests install a recording maker and put the default back after.
using ObjectMaker = Gob* (*)(const char* modelName);
extern ObjectMaker MakeObject;
Gob* EngineObject(const char* modelName);

// Whether a resource of that name (cut to a resref's 16 characters) and type exists. The
// resource manager's answer by default; tests may replace it.
using ExistsTest = std::function<bool(const CExoString& name, uint16_t type)>;
bool ResourceExists(const CExoString& name, uint16_t type);
void SetExistsTest(ExistsTest test);  // empty: the resource manager again

// A name formed from table text, cut to the 16 characters a resref holds.
CExoString CutToResRef(const CExoString& name);

// "p" + gender letter + race letter + phenotype: the whole number in decimal, or only its first
// digit (the head, single-part and list names).
CExoString ModelPrefix(char gender, char race, int phenotype, bool wholePhenotype);
// The prefix of the phenotype's DefaultPhenoType when the table names one that differs from
// the phenotype; empty otherwise (also without the table or the row).
CExoString DefaultPhenotypePrefix(char gender, char race, int phenotype, const C2DA* phenotypes);
// prefix + "_" + stem + three digits, and prefix + "_HEAD" + three digits.
CExoString BodyPartModelName(const CExoString& prefix, const CExoString& stem, int number);
CExoString HeadModelName(const CExoString& prefix, int number);
// The model itself when it exists, else the same name under the default-phenotype prefix
// (when there is one).
CExoString PartModelWithFallback(const CExoString& prefix, const CExoString& fallback, const CExoString& stem,
                                 int number);
CExoString HeadModelWithFallback(const CExoString& prefix, const CExoString& fallback, int number);
// The body's texture of a part as a full build names it, from the model name first formed.
CExoString BuildPartTextureName(const CExoString& modelName, int appearance, int phenotype, char gender,
                                const CExoString& stem, int number);
// The texture of a part swapped on its own: the human race letter, then phenotype 0.
CExoString UpdatePartTextureName(const CExoString& modelName);
// The texture of a head: its model's name, then phenotype 0.
CExoString HeadTextureName(const CExoString& modelName);

// The ten palette rows of a part texture: the creature's four colours (skin, hair, tattoo 1,
// tattoo 2) and, with an item, its six colours in their bands.
void FillColorBlock(const uint8_t* creatureColors, const TKRItem* item, uint16_t (&block)[kColorBlockSize]);
// Only the six item positions, from the item (left as they are when it has no colours).
void SetItemColors(const TKRItem* item, uint16_t (&block)[kColorBlockSize]);

// Whether worn chest armour shows its own model for that part (its part number is not 0, 1
// or 2), and the number shown for the part.
bool ArmourOverrides(const TKRItem* armour, int index);
int ShownPartNumber(const TKRItem* armour, int index, int own);

// The numbers the Appearance page offers: heads 0 to 49 and 100 to 199, body parts 0 to 2 and
// 200 to 255; 0 always, the others when their model exists. Each entry is the model's name and
// its number.
struct ListEntry {
    CExoString Name;
    int Number = 0;
};
std::vector<ListEntry> HeadEntries(const CExoString& prefix);
std::vector<ListEntry> BodyPartEntries(const CExoString& prefix, const CExoString& stem);

// The camera looking along -Y with +Z up, and its place before a bounding sphere: on the
// camera's back axis far enough for the whole sphere to be in a view of that vertical angle
// (degrees) and aspect (2.2 radii without an angle), raised to the sphere centre's height.
Quaternion FramingOrientation();
Vector FramingPosition(const Quaternion& camera, const Vector& centre, float radius, float fieldOfView = 0.0f,
                       float aspect = 1.0f);
// The back (local +Z) axis of an orientation, the creature's up axis.
Vector BackAxis(const Quaternion& q);

// One drag step of the right button: a tilt of pi/64 about world X when the move is mostly in z,
// else a turn of pi/32 about the creature's up axis against the move in x; no move keeps it.
Quaternion RotateStep(const Quaternion& orientation, float dx, float dz);
// One wheel step: away adds 0.1 to the camera's y, closer takes 0.1 but stops at 0.5.
float WheelStep(float y, bool away);
inline constexpr float kNearestCamera = 0.5f;
inline constexpr float kWheelStep = 0.1f;

}  // namespace creature_preview
