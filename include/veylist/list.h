#pragma once

// The engine's growable array: three words, items pointer, count and capacity,
// in that order (the compiled model format stores a list as these three words).
// Items are copied by assignment, so T must be copyable and default-constructible.

#include <cstdlib>
#include <new>
#include <utility>

template <class T>
class List {
public:
    T* items = nullptr;
    int count = 0;     // writing 0 here empties the list and keeps its array
    int capacity = 0;

    List() = default;
    List(const List& other) { Append(other); }
    List& operator=(const List& other) {
        if (this != &other) {
            count = 0;
            Append(other);
        }
        return *this;
    }
    ~List() { delete[] items; }

    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }
    int Count() const { return count; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

    // Appends; a full list grows to 16 items first, then doubles.
    void Add(const T& value) {
        if (count == capacity) {
            T copy = value;  // value may live in the array being replaced
            Reallocate(capacity == 0 ? 16 : capacity * 2);
            items[count++] = std::move(copy);
            return;
        }
        items[count++] = value;
    }

    // Removes the last occurrence of the value; a value not in the list changes nothing.
    void Remove(const T& value) {
        for (int i = count - 1; i >= 0; --i) {
            if (items[i] == value) {
                RemoveAt(i);
                return;
            }
        }
    }

    void RemoveAt(int index) {
        if (index < 0 || index >= count) return;
        for (int i = index; i + 1 < count; ++i) items[i] = std::move(items[i + 1]);
        --count;
    }

    // Inserts before the item at index; index count appends.
    void InsertAt(int index, const T& value) {
        if (index < 0 || index > count) return;
        T copy = value;  // value may live in the array being moved
        if (count == capacity) Reallocate(capacity == 0 ? 16 : capacity * 2);
        for (int i = count; i > index; --i) items[i] = std::move(items[i - 1]);
        items[index] = std::move(copy);
        ++count;
    }

    // Reallocates the array to exactly n items (keeping the first ones) and frees it at 0.
    void SetCount(int n) {
        if (n <= 0) {
            delete[] items;
            items = nullptr;
            count = capacity = 0;
            return;
        }
        Reallocate(n);
        count = n;
    }

    int IndexOf(const T& value) const {
        for (int i = 0; i < count; ++i)
            if (items[i] == value) return i;
        return -1;
    }

private:
    void Append(const List& other) {
        for (int i = 0; i < other.count; ++i) Add(other.items[i]);
    }
    void Reallocate(int newCapacity) {
        T* fresh = new T[newCapacity];
        const int kept = count < newCapacity ? count : newCapacity;
        for (int i = 0; i < kept; ++i) fresh[i] = std::move(items[i]);
        delete[] items;
        items = fresh;
        capacity = newCapacity;
        if (count > newCapacity) count = newCapacity;
    }
};
