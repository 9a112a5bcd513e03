// CExoArrayList: a growable array of values constructed in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <class T>
class CExoArrayList {
public:
    explicit CExoArrayList(int32_t capacity = 0) {
        if (capacity > 0) SetCapacity(capacity);
    }
    CExoArrayList(const CExoArrayList& other) { CopyFrom(other); }
    CExoArrayList& operator=(const CExoArrayList& other) {
        if (this != &other) {
            DestroyAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~CExoArrayList() { DestroyAll(); }

    // Appends a copy; a full array first doubles its capacity, starting at 16.
    void Add(const T& value) {
        if (num == array_size) {
            T copy(value);  // `value` may live in the array about to move
            SetCapacity(array_size == 0 ? 16 : array_size * 2);
            new (&element[num]) T(std::move(copy));
        } else {
            new (&element[num]) T(value);
        }
        ++num;
    }

    // Moves the first elements into a new array of `capacity` places; 0 frees
    // the array. Elements beyond the new capacity are destroyed.
    void SetCapacity(int32_t capacity) {
        if (capacity < 0) capacity = 0;
        T* fresh = capacity > 0 ? static_cast<T*>(::operator new(sizeof(T) * size_t(capacity)))
                                : nullptr;
        int32_t kept = num < capacity ? num : capacity;
        for (int32_t i = 0; i < kept; ++i) new (&fresh[i]) T(std::move(element[i]));
        DestroyElements();
        ::operator delete(element);
        element = fresh;
        array_size = capacity;
        num = kept;
    }

    // Stores `value` at `index`, moving the later elements up; an index
    // outside 0..count appends.
    void InsertAt(const T& value, int32_t index) {
        T copy(value);  // `value` may be one of the elements moved below
        Add(copy);
        if (index < 0 || index >= num - 1) return;
        for (int32_t i = num - 1; i > index; --i) element[i] = std::move(element[i - 1]);
        element[index] = std::move(copy);
    }

    // No bounds check.
    T& operator[](int32_t index) { return element[index]; }
    const T& operator[](int32_t index) const { return element[index]; }

    int32_t GetCount() const { return num; }
    int32_t GetCapacity() const { return array_size; }

private:
    void DestroyElements() {
        for (int32_t i = 0; i < num; ++i) element[i].~T();
    }
    void DestroyAll() {
        DestroyElements();
        ::operator delete(element);
        element = nullptr;
        num = 0;
        array_size = 0;
    }
    void CopyFrom(const CExoArrayList& other) {
        element = nullptr;
        num = 0;
        array_size = 0;
        if (other.array_size > 0) SetCapacity(other.array_size);
        for (int32_t i = 0; i < other.num; ++i) new (&element[i]) T(other.element[i]);
        num = other.num;
    }

    T* element = nullptr;
    int32_t num = 0;
    int32_t array_size = 0;
};
