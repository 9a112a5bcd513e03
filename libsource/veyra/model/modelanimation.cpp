/*
 * Searches a model and then its supermodels for an animation, nearest model first, and works out
 * the scale an inherited animation gets. Both walks follow the supermodel links one model at a
 * time and stop after kMaxSupermodelChain models.
 */
#include "veyra/model/model_internal.h"
#include "veyra/model/modeldata.h"

using namespace model_internal;

namespace {

// Supermodel links refuse cycles, but a chain is never followed further than this.
constexpr int kMaxSupermodelChain = 1000;

Animation* FindOwnAnimation(Model* model, const char* animationName) {
    for (Animation* animation : model->animations)
        if (animation != nullptr && CompareNamesIgnoringCase(animation->name, animationName) == 0) return animation;
    return nullptr;
}

}  // namespace

Animation* Model::FindAnimation(Model* model, const char* animationName) {
    if (animationName == nullptr) return nullptr;
    for (int depth = 0; model != nullptr && depth < kMaxSupermodelChain; ++depth) {
        if (Animation* animation = FindOwnAnimation(model, animationName)) return animation;
        // The fallback is looked up only in the last model of the chain; a "default" in a lower
        // model is passed over.
        if (model->supermodel == nullptr) return FindOwnAnimation(model, "default");
        model = model->supermodel;
    }
    return nullptr;
}

float Model::GetInheritedAnimationScale(Model* model, Animation* animation) {
    float scale = 1.0f;
    if (animation == nullptr) return scale;
    for (int depth = 0; model != nullptr && depth < kMaxSupermodelChain; ++depth) {
        // The owner's own scale stays out: with scales 2 and 0.5 below the owner, the result is 1.
        if (model->animations.IndexOf(animation) >= 0) return scale;
        scale *= model->animationScale;
        model = model->supermodel;
    }
    return scale;
}
