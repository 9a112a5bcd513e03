/*
 * Runs class-name checks, object freeing and the component tree. A component has at most one
 * owner; the owner's components_ list and the child's owner_ pointer change together, and the
 * owner frees its children. Beside ownership, freeNotifies_ links two components in both
 * directions, so that whichever dies first tells the other through Notification with opRemove. A
 * dying component settles those links first, then frees its children, then leaves its owner.
 */
#include "plat/rtl/classes.h"

#include <algorithm>

#include "plat/sys/codepage.h"

namespace plat::rtl {

TObject::~TObject() = default;

// The walk starts at the object's own class, so a class counts as inheriting from itself.
bool TObject::InheritsFrom(std::string_view className) const {
    for (const TClassInfo* c = &ClassType(); c; c = c->parent)
        if (sys::SameText(c->name, className)) return true;
    return false;
}

void TObject::Free() {
    BeforeDestruction();
    delete this;
}

void TPersistent::Assign(const TPersistent& source) {
    (void)source;
}

TComponent::TComponent(TComponent* owner) {
    // The owner's Notification runs here while the new component's derived part is not yet
    // constructed.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    // Tell everyone who asked, then forget them in both directions.
    std::vector<TComponent*> notifies;
    // The loop runs on a detached list, so a Notification handler may call RemoveFreeNotification
    // on this component without breaking it.
    notifies.swap(freeNotifies_);
    for (TComponent* c : notifies) {
        auto& theirs = c->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        c->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
    destroying_ = true;
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (sys::SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::SetName(std::string_view name) {
    name_ = std::string(name);
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this) return;
    // Leaving the old owner first keeps the component in one list, so it is freed once.
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->owner_ = nullptr;
    // Reached from the destructor too, when the component's derived part is already gone.
    Notification(component, opRemove);
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    auto& theirs = component->freeNotifies_;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

// Both directions, as FreeNotification links them: a component left in the other's list
// would be told about (or tell) a partner that is gone.
void TComponent::RemoveFreeNotification(TComponent* component) {
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
                        freeNotifies_.end());
    if (!component) return;
    auto& theirs = component->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // Cutting the link before Free keeps the child's destructor from searching this list
        // again.
        c->owner_ = nullptr;
        Notification(c, opRemove);
        c->Free();
    }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    (void)component;
    (void)operation;
}

}  // namespace plat::rtl
