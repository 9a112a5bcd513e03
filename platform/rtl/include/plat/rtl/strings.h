// String lists: the abstract TStrings (also the view onto a control's items)
// and the stand-alone TStringList.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/rtl/classes.h"

namespace plat::rtl {

using UString = std::u16string;

class TStrings : public TPersistent {
    PLAT_CLASS(TStrings, TPersistent)
public:
    virtual int Count() const = 0;
    virtual UString Get(int index) const = 0;
    virtual void Put(int index, const UString& text);
    virtual void* GetObject(int index) const { (void)index; return nullptr; }
    virtual void PutObject(int index, void* object) { (void)index; (void)object; }
    virtual void Insert(int index, const UString& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    UString Strings(int index) const { return Get(index); }
    UString operator[](int index) const { return Get(index); }
    void* Objects(int index) const { return GetObject(index); }
    virtual int Add(const UString& text);
    int AddObject(const UString& text, void* object);
    void InsertObject(int index, const UString& text, void* object);
    void AddStrings(const TStrings& other);
    void Append(const UString& text) { Add(text); }
    void Move(int from, int to);
    void Exchange(int a, int b);
    // Index of an equal item, ignoring case; -1 when none.
    virtual int IndexOf(const UString& text) const;
    int IndexOfObject(const void* object) const;
    int IndexOfName(const UString& name) const;
    UString Names(int index) const;
    UString ValueFromIndex(int index) const;
    UString Values(const UString& name) const;
    void SetValue(const UString& name, const UString& value);

    // Every line followed by CR LF.
    UString Text() const;
    // Splits at CR LF, LF or CR.
    void SetText(const UString& text);
    UString CommaText() const;
    void SetCommaText(const UString& text);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    void Assign(const TPersistent& source) override;
    bool Equals(const TStrings& other) const;
    // ANSI, or UTF-16/UTF-8 when a byte-order mark says so. Throws EFOpenError.
    void LoadFromFile(std::string_view path);
    // ANSI with CR LF. Throws EFCreateError.
    void SaveToFile(std::string_view path) const;

protected:
    virtual void SetUpdateState(bool updating) { (void)updating; }

private:
    int updateCount_ = 0;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };
using enum TDuplicates;

class TStringList;
using TStringListSortCompare = std::function<int(TStringList& list, int a, int b)>;

class TStringList : public TStrings {
    PLAT_CLASS(TStringList, TStrings)
public:
    TStringList() = default;
    ~TStringList() override;

    int Count() const override { return static_cast<int>(items_.size()); }
    UString Get(int index) const override;
    void Put(int index, const UString& text) override;
    void* GetObject(int index) const override;
    void PutObject(int index, void* object) override;
    void Insert(int index, const UString& text) override;
    void Delete(int index) override;
    void Clear() override;
    // In a sorted list: inserted at its sorted place, returning that index.
    int Add(const UString& text) override;
    int IndexOf(const UString& text) const override;

    // Binary search of a sorted list; `index` is the match or the insertion point.
    bool Find(const UString& text, int& index) const;
    virtual void Sort();
    void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    // When true, the list deletes its objects as TObject.
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

    TNotifyEvent OnChange, OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    int CompareStrings(const UString& a, const UString& b) const;

private:
    struct Item {
        UString text;
        void* object = nullptr;  // owned only with OwnsObjects
    };
    void Changing();
    void Changed();
    void InsertItem(int index, const UString& text, void* object);
    void CheckIndex(int index) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
    bool changedWhileUpdating_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

}  // namespace plat::rtl
