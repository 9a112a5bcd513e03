// Type information, ownership and the component tree under every class of
// the class-library layer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::rtl {

// One record per class: its name and its parent's record.
struct TClassInfo {
    const char* name;
    const TClassInfo* parent;
    bool InheritsFrom(const TClassInfo& other) const {
        for (const TClassInfo* c = this; c; c = c->parent)
            if (c == &other) return true;
        return false;
    }
};

// Declares the class record of `Class`, derived from `Parent`.
#define PLAT_CLASS(Class, Parent)                                                  \
public:                                                                            \
    static const ::plat::rtl::TClassInfo& StaticClass() {                          \
        static const ::plat::rtl::TClassInfo info{#Class, &Parent::StaticClass()}; \
        return info;                                                               \
    }                                                                              \
    const ::plat::rtl::TClassInfo& ClassType() const override { return StaticClass(); }

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    static const TClassInfo& StaticClass() {
        static const TClassInfo info{"TObject", nullptr};
        return info;
    }
    virtual const TClassInfo& ClassType() const { return StaticClass(); }
    std::string ClassName() const { return ClassType().name; }
    // True when this class or one of its ancestors has the given name.
    bool InheritsFrom(std::string_view className) const;
    template <class T> bool Is() const { return ClassType().InheritsFrom(T::StaticClass()); }
    template <class T> bool IsExactly() const { return &ClassType() == &T::StaticClass(); }

    // Runs BeforeDestruction, then deletes the object. Safe on null.
    void Free();

protected:
    virtual void BeforeDestruction() {}
};

// Frees a possibly null object and clears the pointer.
template <class T> void FreeAndNil(T*& object) {
    T* p = object;
    object = nullptr;
    if (p) p->Free();
}

class TPersistent : public TObject {
    PLAT_CLASS(TPersistent, TObject)
public:
    virtual void Assign(const TPersistent& source);
};

enum class TOperation { opInsert, opRemove };
using enum TOperation;

class TComponent : public TPersistent {
    PLAT_CLASS(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
    int ComponentIndex() const;
    // Owned component of that name, ignoring case; null when none.
    TComponent* FindComponent(std::string_view name) const;
    const std::string& Name() const { return name_; }
    virtual void SetName(std::string_view name);
    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // `component` is told through Notification(this, opRemove) when this dies.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);
    bool Destroying() const { return destroying_; }
    // Frees every owned component, newest first.
    void DestroyComponents();

protected:
    void BeforeDestruction() override;
    virtual void Notification(TComponent* component, TOperation operation);

private:
    TComponent* owner_ = nullptr;  // not owned
    std::vector<TComponent*> components_;  // owned
    std::vector<TComponent*> freeNotifies_;  // not owned
    std::string name_;
    intptr_t tag_ = 0;
    bool destroying_ = false;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// Calls a copy of a handler, so the handler may replace itself or free its sender.
template <class F, class... Args> void Fire(const F& handler, Args&&... args) {
    if (!handler) return;
    F copy = handler;
    copy(std::forward<Args>(args)...);
}

// A handler that runs `first`, then `second`.
template <class R, class... Args>
std::function<R(Args...)> Chain(std::function<R(Args...)> first, std::function<R(Args...)> second) {
    return [first, second](Args... args) {
        if (first) first(args...);
        if (second) second(args...);
    };
}

}  // namespace plat::rtl
