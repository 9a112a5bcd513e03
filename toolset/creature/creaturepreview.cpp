/*
 * Works out the model and texture names, palette rows, part numbers and camera moves for showing a
 * creature built from parts; engine objects are made only through MakeObject. A prefix of gender,
 * race and phenotype is joined to a stem and number to form a model name, and a texture name is
 * then derived from it by swapping single letters. The fallbacks and the lists of offered numbers
 * rest on ResourceExists, so an installed test steers them all. The camera functions keep no
 * state: the caller passes in the current value and stores the returned one.
 */
#include "creature/creaturepreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "objects/creatureinstancemodel_internal.h"
#include "objects/item.h"
#include "objects/ruletables.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veymath/angles.h"
#include "cameras/framing.h"

namespace creature_preview {

namespace {

constexpr int kResRefLength = 16;
constexpr float kPi = 3.14159265358979f;
constexpr float kTiltStep = kPi / 64.0f;
// Negative, so a drag towards +x turns by a negative angle. One step is 5.625 degrees, twice the
// 2.8125 of a tilt step.
constexpr float kTurnStep = -kPi / 32.0f;

// Held inside the function so that it is constructed on first use, whatever the order of static
// initialisation.
ExistsTest& InstalledTest() {
    static ExistsTest test;
    return test;
}

// Maps a null text to an empty one, because a std::string must not be built from a null pointer.
std::string Text(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// The name with one character replaced; shorter names stay as they are.
CExoString WithChar(const CExoString& name, size_t index, char character) {
    std::string text = Text(name);
    if (index < text.size()) text[index] = character;
    return CExoString(text.c_str());
}

// The format must take two strings and then an int, in that order. Output past 95 characters is
// cut by snprintf.
CExoString Format(const char* format, const std::string& a, const std::string& b, int number) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str(), number);
    return CExoString(buffer);
}

}  // namespace

Gob* EngineObject(const char* modelName) { return VeyObjectCreate(modelName, "", nullptr); }

ObjectMaker MakeObject = &EngineObject;

CExoString CutToResRef(const CExoString& name) {
    const std::string text = Text(name);
    return CExoString(text.substr(0, std::min<size_t>(text.size(), kResRefLength)).c_str());
}

bool ResourceExists(const CExoString& name, uint16_t type) {
    const CExoString cut = CutToResRef(name);
    if (cut.IsEmpty()) return false;
    // An installed test receives the cut name and its answer is final; with neither a test nor a
    // resource manager nothing exists.
    if (InstalledTest()) return InstalledTest()(cut, type);
    return g_pExoResMan && g_pExoResMan->Exists(CResRef(cut), type);
}

void SetExistsTest(ExistsTest test) { InstalledTest() = std::move(test); }

// For gender m, race h and phenotype 12 the whole number gives "pmh12" and the first digit alone
// gives "pmh1".
CExoString ModelPrefix(char gender, char race, int phenotype, bool wholePhenotype) {
    std::string digits = std::to_string(phenotype);
    if (!wholePhenotype) digits = digits.substr(0, 1);
    return CExoString((std::string("p") + gender + race + digits).c_str());
}

CExoString DefaultPhenotypePrefix(char gender, char race, int phenotype, const C2DA* phenotypes) {
    int32_t fallback = 0;
    if (!ReadTableInteger(phenotypes, phenotype, CExoString("DefaultPhenoType"), fallback) || fallback == phenotype)
        return CExoString();
    return CExoString((std::string("p") + gender + race + std::to_string(fallback)).c_str());
}

CExoString BodyPartModelName(const CExoString& prefix, const CExoString& stem, int number) {
    return Format("%s_%s%03d", Text(prefix), Text(stem), number);
}

CExoString HeadModelName(const CExoString& prefix, int number) {
    return Format("%s%s%03d", Text(prefix), "_HEAD", number);
}

// The fallback name is returned without a test of its own, so the result may still name a model
// that does not exist.
CExoString PartModelWithFallback(const CExoString& prefix, const CExoString& fallback, const CExoString& stem,
                                 int number) {
    const CExoString name = BodyPartModelName(prefix, stem, number);
    if (ResourceExists(name, kModelType) || fallback.IsEmpty()) return name;
    return BodyPartModelName(fallback, stem, number);
}

CExoString HeadModelWithFallback(const CExoString& prefix, const CExoString& fallback, int number) {
    const CExoString name = HeadModelName(prefix, number);
    if (ResourceExists(name, kModelType) || fallback.IsEmpty()) return name;
    return HeadModelName(fallback, number);
}

// Works on fixed positions of the name: index 2 is the race letter, index 3 the first phenotype
// digit. With appearance 6 and phenotype 2, "pme2_CHEST005" becomes "pmh2_CHEST005"; if that
// texture is missing, the result is "pmh0_CHEST005", returned untested.
CExoString BuildPartTextureName(const CExoString& modelName, int appearance, int phenotype, char gender,
                                const CExoString& stem, int number) {
    CExoString texture = modelName;
    if (appearance <= kLastHumanTextureRow) texture = WithChar(texture, 2, 'h');
    if (ResourceExists(texture, kTextureType)) return texture;
    if (phenotype < kFirstLargePhenotype) {
        texture = WithChar(texture, 2, 'h');
        if (!ResourceExists(texture, kTextureType)) texture = WithChar(texture, 3, '0');
        return texture;
    }
    // A phenotype of two digits cannot be reset by changing one character: "pmh12" would turn into
    // "pmh02". The name is therefore formed anew from its parts.
    return Format("%s_%s%03d", std::string("p") + gender + "h0", Text(stem), number);
}

CExoString UpdatePartTextureName(const CExoString& modelName) {
    CExoString texture = WithChar(modelName, 2, 'h');
    if (!ResourceExists(texture, kTextureType)) texture = WithChar(texture, 3, '0');
    return texture;
}

CExoString HeadTextureName(const CExoString& modelName) {
    if (ResourceExists(modelName, kTextureType)) return modelName;
    return WithChar(modelName, 3, '0');
}

void SetItemColors(const TKRItem* item, uint16_t (&block)[kColorBlockSize]) {
    // The placed creature's model fills the six item positions by the same table.
    if (item) creature_model_internal::FillItemLayers(*item, block);
}

void FillColorBlock(const uint8_t* creatureColors, const TKRItem* item, uint16_t (&block)[kColorBlockSize]) {
    // Cleared first because SetItemColors leaves the block alone without an item, and stale rows
    // would otherwise stay in it.
    std::fill(std::begin(block), std::end(block), uint16_t{0});
    if (creatureColors) {
        block[0] = creatureColors[0];
        block[1] = static_cast<uint16_t>(256 + creatureColors[1]);
        // Both tattoo colours index the same band starting at 1536, so a colour of 3 gives row
        // 1539; hair starts at 256, so 5 gives 261.
        block[8] = static_cast<uint16_t>(1536 + creatureColors[2]);
        block[9] = static_cast<uint16_t>(1536 + creatureColors[3]);
    }
    SetItemColors(item, block);
}

bool ArmourOverrides(const TKRItem* armour, int index) {
    if (!armour) return false;
    const int part = armour->Part(index);
    return part != 0 && part != 1 && part != 2;
}

int ShownPartNumber(const TKRItem* armour, int index, int own) {
    return ArmourOverrides(armour, index) ? armour->Part(index) : own;
}

namespace {

// Ranges include both ends. Missing models are skipped, so an entry's position differs from its
// number: callers must read Number, not the index.
template <typename Name>
std::vector<ListEntry> Entries(std::initializer_list<std::pair<int, int>> ranges, Name name) {
    std::vector<ListEntry> entries;
    for (const auto& [first, last] : ranges) {
        for (int i = first; i <= last; ++i) {
            const CExoString model = CutToResRef(name(i));
            if (i == 0 || ResourceExists(model, kModelType)) entries.push_back({model, i});
        }
    }
    return entries;
}

}  // namespace

std::vector<ListEntry> HeadEntries(const CExoString& prefix) {
    return Entries({{0, 49}, {100, 199}}, [&](int i) { return BodyPartModelName(prefix, CExoString("HEAD"), i); });
}

std::vector<ListEntry> BodyPartEntries(const CExoString& prefix, const CExoString& stem) {
    return Entries({{0, 2}, {200, 255}}, [&](int i) { return BodyPartModelName(prefix, stem, i); });
}

// This is the third column of the quaternion's rotation matrix and has unit length only for a unit
// quaternion; the identity gives (0, 0, 1).
Vector BackAxis(const Quaternion& q) {
    return Vector(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                  1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

Quaternion FramingOrientation() {
    const Vector look(0.0f, 0.0f, -1.0f);
    const Quaternion facing =
        Quaternion::Normalized(EulerDegreesToQuaternion(VectorYawDegrees(look), VectorPitchDegrees(look), 0.0f));
    // A quaternion holds half the angle, so pi/2 here makes a turn of 180 degrees about Y.
    const float half = kPi / 2.0f;
    const Quaternion turn(std::cos(half), 0.0f, std::sin(half), 0.0f);
    return Quaternion::Multiply(turn, facing);
}

// Of the centre only z is used. With the back axis along +Y, radius 1 and no view angle, the
// camera stands at (0, 2.2, centre.z).
Vector FramingPosition(const Quaternion& camera, const Vector& centre, float radius, float fieldOfView, float aspect) {
    const Vector back = BackAxis(camera);
    const float distance = FramingDistance(radius, fieldOfView, aspect);
    return Vector(back.x * distance, back.y * distance, back.z * distance + centre.z);
}

namespace {

// The axis must have unit length, or the result is not a pure rotation.
Quaternion AxisRotation(const Vector& axis, float angle) {
    const float s = std::sin(angle / 2.0f);
    return Quaternion(std::cos(angle / 2.0f), s * axis.x, s * axis.y, s * axis.z);
}

int Sign(float value) { return value > 0.0f ? 1 : value < 0.0f ? -1 : 0; }

}  // namespace

Quaternion RotateStep(const Quaternion& orientation, float dx, float dz) {
    const int sx = Sign(dx);
    const int sz = Sign(dz);
    // Only the direction of the move counts, not its size. A move of dx 1, dz -4 tilts by -pi/64,
    // while equal moves fall through to the turn.
    if (sz != 0 && std::fabs(dz) > std::fabs(dx))
        return Quaternion::Multiply(AxisRotation(Vector(1.0f, 0.0f, 0.0f), static_cast<float>(sz) * kTiltStep),
                                    orientation);
    if (sx == 0) return orientation;
    Vector up = BackAxis(orientation);
    const float length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    if (length <= 0.0f) return orientation;
    up = Vector(up.x / length, up.y / length, up.z / length);
    return Quaternion::Multiply(AxisRotation(up, static_cast<float>(sx) * kTurnStep), orientation);
}

float WheelStep(float y, bool away) {
    if (away) return y + kWheelStep;
    // The inner min keeps a camera that is already nearer than the limit where it is: 1.0 goes to
    // 0.9, 0.55 stops at 0.5, and 0.3 stays 0.3 instead of jumping back.
    return std::max(y - kWheelStep, std::min(y, kNearestCamera));
}

}  // namespace creature_preview
