// The base behaviour step: the objects an owner depends on are updated first.

#include <cstring>
#include <strings.h>

#include "veyra/scene/behaviour.h"
#include "veyra/scene/behaviour_internal.h"
#include "veyra/scene/gob.h"

namespace behaviour_internal {

bool IsCommand(const char* line, const char* keyword) {
    if (line == nullptr) return false;
    const size_t word = std::strcspn(line, " \t\r\n");
    return word == std::strlen(keyword) && strncasecmp(line, keyword, word) == 0;
}

const char* CommandValue(const char* line, const char* keyword) { return line + std::strlen(keyword); }

bool StillOwns(const SafePointer<CVeyObject>& owner, Gob* ownerObject, const CVeyBehavior* behaviour) {
    return owner && ownerObject->GetBehaviour(-1) == behaviour;
}

}  // namespace behaviour_internal

using namespace behaviour_internal;

CVeyBehavior::~CVeyBehavior() {
    for (SafePointer<CVeyObject>* dependent : dependents) delete dependent;
    dependents.count = 0;
}

void CVeyBehavior::OnSceneChange(Scene*, Scene*) {}

void CVeyBehavior::UpdateScenes() {}

int CVeyBehavior::Command(const char*) { return 0; }

bool CVeyBehavior::Update(float seconds) {
    Gob* const ownerObject = owner;
    if (ownerObject == nullptr) return false;
    SafePointer<CVeyObject> self(ownerObject);
    // An update of a dependent may delete the owner or replace this behaviour;
    // nothing of it is touched after that.
    for (int i = dependents.count - 1; i >= 0; --i) {
        if (i >= dependents.count) continue;
        SafePointer<CVeyObject>* dependent = dependents[i];
        if (!*dependent) {
            dependents.RemoveAt(i);
            delete dependent;
            continue;
        }
        dependent->Get()->Update(seconds);
        if (!StillOwns(self, ownerObject, this)) return false;
    }
    return StillOwns(self, ownerObject, this);
}

void Gob::DieWithoutParent() {
    if (behaviour != nullptr) behaviour->Command("diewithoutparent 1");
}
