#pragma once

// Weak pointers that a dying target clears. A target bases SafePointerList<T>,
// the list of the safe pointers that point at it; SafePointer<T> registers
// itself with its target and unregisters when it is reassigned or destroyed.

#include "veylist/list.h"

template <class T>
class SafePointer;

template <class T>
class SafePointerList {
public:
    SafePointerList() = default;
    // A copy of a target is a new target: nothing points at it yet.
    SafePointerList(const SafePointerList&) {}
    SafePointerList& operator=(const SafePointerList&) { return *this; }
    ~SafePointerList() { ClearSafePointers(); }

    // How many safe pointers point at this target now.
    int SafePointerCount() const { return safePointers_.count; }

    // Sets every safe pointer that points here to null.
    void ClearSafePointers() {
        while (safePointers_.count > 0) {
            SafePointer<T>* pointer = safePointers_[safePointers_.count - 1];
            --safePointers_.count;
            pointer->target_ = nullptr;
        }
    }

private:
    friend class SafePointer<T>;
    List<SafePointer<T>*> safePointers_;
};

template <class T>
class SafePointer {
public:
    SafePointer() = default;
    explicit SafePointer(T* target) { Assign(target); }
    SafePointer(const SafePointer& other) { Assign(other.target_); }
    SafePointer& operator=(const SafePointer& other) {
        Assign(other.target_);
        return *this;
    }
    SafePointer& operator=(T* target) {
        Assign(target);
        return *this;
    }
    ~SafePointer() { Assign(nullptr); }

    // Unregisters from the old target, then registers with the new one (null: none).
    void Assign(T* target) {
        if (target == target_) return;
        if (target_ != nullptr) PointersOf(target_).Remove(this);
        target_ = target;
        if (target_ != nullptr) PointersOf(target_).Add(this);
    }

    T* Get() const { return target_; }
    T* operator->() const { return target_; }
    T& operator*() const { return *target_; }
    explicit operator bool() const { return target_ != nullptr; }
    bool operator==(const SafePointer& other) const { return target_ == other.target_; }

private:
    friend class SafePointerList<T>;
    static List<SafePointer*>& PointersOf(T* target) {
        return static_cast<SafePointerList<T>*>(target)->safePointers_;
    }
    T* target_ = nullptr;
};
