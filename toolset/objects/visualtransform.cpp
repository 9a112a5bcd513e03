// The "VisualTransform" struct of a placed object's instance struct.
#include "exobase/resgff.h"
#include "objects/placedbase.h"

namespace {

// Indexed by the kVisual constants, as are kNeutral and VisualTransform, so all three must keep
// one order.
constexpr const char* kFieldNames[kVisualTransformCount] = {
    "ScaleX",     "ScaleY",     "ScaleZ",     "RotateX",    "RotateY",
    "RotateZ",    "TranslateX", "TranslateY", "TranslateZ", "AnimationSpeed",
};

constexpr float kNeutral[kVisualTransformCount] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// Exact compares: any stored value other than the neutral one is the designer's.
bool GroupDiffers(const float* values, int first, int count) {
    for (int i = first; i < first + count; ++i)
        if (values[i] != kNeutral[i]) return true;
    return false;
}

}  // namespace

void TKRBase::SaveVisualTransform(CResGFF* gff, CResStruct* parent) const {
    if (gff == nullptr || parent == nullptr) return;
    // An object with every value neutral stores no struct at all.
    if (!GroupDiffers(VisualTransform, 0, kVisualTransformCount)) return;
    CResStruct transform;
    if (!gff->AddStruct(&transform, parent, "VisualTransform", kVisualTransformStructId)) return;
    // Animation speed stands outside the groups of three and is stored by itself.
    if (GroupDiffers(VisualTransform, kVisualAnimationSpeed, 1))
        gff->SetFloat(&transform, VisualTransform[kVisualAnimationSpeed], kFieldNames[kVisualAnimationSpeed]);
    // Scale, rotation and translation are stored as whole triples. With just RotateY changed to
    // 90, the rotation fields are written as 0, 90 and 0, and the scale and translation fields are
    // left out.
    for (int group = kVisualScaleX; group < kVisualAnimationSpeed; group += 3) {
        if (!GroupDiffers(VisualTransform, group, 3)) continue;
        for (int i = group; i < group + 3; ++i) gff->SetFloat(&transform, VisualTransform[i], kFieldNames[i]);
    }
}

void TKRBase::LoadVisualTransform(CResGFF* gff, CResStruct* parent) {
    if (gff == nullptr || parent == nullptr) return;
    CResStruct transform;
    // An absent struct leaves the object's current values alone; it does not reset them to
    // neutral.
    if (!gff->GetStruct(&transform, parent, "VisualTransform")) return;
    float values[kVisualTransformCount];
    for (int i = 0; i < kVisualTransformCount; ++i) {
        bool found = false;
        // Fields that saving left out come back as neutral, not as the object's present values.
        values[i] = gff->GetFloat(&transform, kFieldNames[i], found, kNeutral[i]);
    }
    SetVisualTransform(values);
}
