/*
 * Holds lists of text lines, each with an attached object pointer, and converts them to and from
 * plain text, comma text and files. TStrings builds its operations on a few primitives such as
 * Count, Get, Insert and Delete, which TStringList supplies over the items_ vector. Edits in
 * TStringList are bracketed by Changing and Changed; between BeginUpdate and EndUpdate these
 * events are held back and end in one OnChange. A sorted list must stay in CompareStrings order,
 * because Find then uses a binary search.
 */
#include "plat/rtl/strings.h"

#include <algorithm>

#include "plat/rtl/exceptions.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"

namespace plat::rtl {

// ---- TStrings ----

void TStrings::Put(int index, const UString& text) {
    // The object is fetched before Delete takes it away with the old line.
    void* object = GetObject(index);
    BeginUpdate();
    Delete(index);
    InsertObject(index, text, object);
    EndUpdate();
}

int TStrings::Add(const UString& text) {
    int index = Count();
    Insert(index, text);
    return index;
}

int TStrings::AddObject(const UString& text, void* object) {
    // The index must come from Add: a sorted list may place the line anywhere, or return an
    // existing equal line under dupIgnore, whose object is then replaced.
    int index = Add(text);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const UString& text, void* object) {
    Insert(index, text);
    PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& other) {
    BeginUpdate();
    for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i));
    EndUpdate();
}

void TStrings::Move(int from, int to) {
    if (from == to) return;
    BeginUpdate();
    UString text = Get(from);
    void* object = GetObject(from);
    Delete(from);
    // The target index counts after the removal: moving 0 to 2 in A, B, C, D gives B, C, A, D.
    InsertObject(to, text, object);
    EndUpdate();
}

void TStrings::Exchange(int a, int b) {
    if (a == b) return;
    BeginUpdate();
    // Both lines are copied before the first Put, which overwrites one of them.
    UString ta = Get(a), tb = Get(b);
    void *oa = GetObject(a), *ob = GetObject(b);
    Put(a, tb);
    PutObject(a, ob);
    Put(b, ta);
    PutObject(b, oa);
    EndUpdate();
}

int TStrings::IndexOf(const UString& text) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiCompareText(Get(i), text) == 0) return i;
    return -1;
}

int TStrings::IndexOfObject(const void* object) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

UString TStrings::Names(int index) const {
    UString s = Get(index);
    // The first '=' divides the line: "a=b=c" has the name "a" and the value "b=c". A line without
    // '=' has neither.
    size_t eq = s.find(u'=');
    return eq == UString::npos ? UString() : s.substr(0, eq);
}

UString TStrings::ValueFromIndex(int index) const {
    UString s = Get(index);
    size_t eq = s.find(u'=');
    return eq == UString::npos ? UString() : s.substr(eq + 1);
}

int TStrings::IndexOfName(const UString& name) const {
    for (int i = 0; i < Count(); ++i) {
        UString s = Get(i);
        size_t eq = s.find(u'=');
        // Lines without '=' are passed over, so they match no name, not even an empty one.
        if (eq != UString::npos && AnsiCompareText(s.substr(0, eq), name) == 0) return i;
    }
    return -1;
}

UString TStrings::Values(const UString& name) const {
    int i = IndexOfName(name);
    return i < 0 ? UString() : ValueFromIndex(i);
}

void TStrings::SetValue(const UString& name, const UString& value) {
    int i = IndexOfName(name);
    // Setting an empty value removes the line, and does nothing if the name is absent.
    if (value.empty()) {
        if (i >= 0) Delete(i);
    } else if (i >= 0) {
        // Names match without regard to case, so this also replaces the stored spelling of the
        // name with the caller's.
        Put(i, name + u"=" + value);
    } else {
        Add(name + u"=" + value);
    }
}

UString TStrings::Text() const {
    UString out;
    for (int i = 0; i < Count(); ++i) {
        out += Get(i);
        // The last line gets a break too. SetText does not start another line after a final break,
        // so the line count survives a round trip.
        out += u"\r\n";
    }
    return out;
}

void TStrings::SetText(const UString& text) {
    BeginUpdate();
    Clear();
    size_t start = 0;
    const size_t n = text.size();
    while (start < n) {
        size_t end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
        Add(text.substr(start, end - start));
        // A CR and LF pair counts as one break, while either alone also ends a line: "a\r\n\r\nb"
        // gives "a", an empty line and "b".
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ++end;
        start = end + 1;
    }
    EndUpdate();
}

UString TStrings::CommaText() const {
    UString out;
    for (int i = 0; i < Count(); ++i) {
        if (i) out += u',';
        UString s = Get(i);
        // An empty item needs quotes too, or a list of one empty line would look like an empty
        // list.
        bool quote = s.empty() || s.find_first_of(u" ,\"") != UString::npos;
        if (!quote) {
            out += s;
            continue;
        }
        out += u'"';
        for (char16_t c : s) {
            // Quotes inside an item are doubled, so c"d is written as "c""d".
            if (c == u'"') out += u'"';
            out += c;
        }
        out += u'"';
    }
    return out;
}

void TStrings::SetCommaText(const UString& text) {
    BeginUpdate();
    Clear();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && text[i] == u' ') ++i;
        UString item;
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // The doubled quote must be tested before the closing one, or c""d would end
                    // after c. A quoted item that is never closed runs to the end of the text.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            while (i < n && text[i] != u',') ++i;
        } else {
            while (i < n && text[i] != u',' && text[i] != u' ') item += text[i++];
            while (i < n && text[i] != u',') ++i;
        }
        Add(item);
        if (i < n && text[i] == u',') {
            ++i;
            // A comma at the very end stands for one more empty item, which the loop would miss:
            // "a," gives "a" and an empty line.
            if (i == n) Add(UString());
        }
    }
    EndUpdate();
}

void TStrings::BeginUpdate() {
    // Updates nest; only the outermost pair reaches SetUpdateState.
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // A surplus EndUpdate is ignored, so the count never falls below zero.
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TStrings*>(&source);
    // A source that is not a TStrings leaves the list unchanged.
    if (!other) return;
    // Without this test, assigning a list to itself would clear it before the copy.
    if (other == this) return;
    BeginUpdate();
    Clear();
    AddStrings(*other);
    EndUpdate();
}

bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

// Chooses the encoding by the byte order mark: FF FE is little-endian UTF-16, FE FF big-endian
// UTF-16, EF BB BF UTF-8, and anything else is taken as ANSI. In little-endian order the bytes 41
// 00 become 0x0041. An odd byte at the end of UTF-16 data is dropped.
static UString DecodeFileText(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        UString out;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        return out;
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        UString out;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out += static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
        return out;
    }
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 3, bytes.size() - 3));
    return ToUString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TStrings::LoadFromFile(std::string_view path) {
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // The list changes only after the whole file is in memory, so a failed open or read leaves it
    // as it was.
    SetText(DecodeFileText(bytes));
}

void TStrings::SaveToFile(std::string_view path) const {
    TFileStream stream(path, fmCreate);
    // The text is written as ANSI without a byte order mark, whatever encoding it was loaded from.
    std::string ansi = ToAnsi(Text());
    stream.WriteBuffer(ansi.data(), static_cast<int64_t>(ansi.size()));
}

// ---- TStringList ----

TStringList::~TStringList() {
    // The handlers go first, so that Clear can free owned objects without calling listeners of a
    // dying list.
    OnChange = nullptr;
    OnChanging = nullptr;
    Clear();
}

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
}

UString TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const UString& text) {
    // New text could break the order that the binary search depends on.
    if (sorted_) throw EStringListError(u"Operation not allowed on sorted list");
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].text = text;
    Changed();
}

void* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, void* object) {
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].object = object;
    Changed();
}

// Does no checks of its own: callers pass an index from 0 to Count and, in a sorted list, the
// right place. Add uses it because Insert refuses sorted lists.
void TStringList::InsertItem(int index, const UString& text, void* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{text, object});
    Changed();
}

void TStringList::Insert(int index, const UString& text) {
    if (sorted_) throw EStringListError(u"Operation not allowed on sorted list");
    if (index < 0 || index > Count())
        throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
    InsertItem(index, text, nullptr);
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    void* object = items_[static_cast<size_t>(index)].object;
    items_.erase(items_.begin() + index);
    // With ownsObjects_ set, the pointer must have been stored as a TObject*, because the cast
    // from void* adjusts nothing. The item has left the list before its object dies.
    if (ownsObjects_ && object) static_cast<TObject*>(object)->Free();
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    std::vector<Item> old;
    // Swapping first means the list is already empty while the owned objects are being freed.
    old.swap(items_);
    if (ownsObjects_)
        for (Item& item : old)
            if (item.object) static_cast<TObject*>(item.object)->Free();
    Changed();
}

int TStringList::CompareStrings(const UString& a, const UString& b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

int TStringList::Add(const UString& text) {
    // The duplicates_ setting is not consulted for an unsorted list.
    if (!sorted_) {
        int index = Count();
        InsertItem(index, text, nullptr);
        return index;
    }
    int index;
    if (Find(text, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EStringListError(u"String list does not allow duplicates");
    }
    // Equal items keep their insertion order: go past the last equal one.
    while (index < Count() && CompareStrings(items_[static_cast<size_t>(index)].text, text) == 0) ++index;
    InsertItem(index, text, nullptr);
    return index;
}

bool TStringList::Find(const UString& text, int& index) const {
    if (!sorted_) {
        for (int i = 0; i < Count(); ++i)
            if (CompareStrings(items_[static_cast<size_t>(i)].text, text) == 0) {
                index = i;
                return true;
            }
        index = Count();
        return false;
    }
    // Finds the first equal item, or the place to insert. For "b" in a, b, b, c: mid 1 matches and
    // sets hi to 0, mid 0 is smaller and sets lo to 1, so index is 1.
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareStrings(items_[static_cast<size_t>(mid)].text, text);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) found = true;  // keep going left to the first equal item
        }
    }
    index = lo;
    return found;
}

int TStringList::IndexOf(const UString& text) const {
    if (!sorted_) return TStrings::IndexOf(text);
    int index;
    return Find(text, index) ? index : -1;
}

void TStringList::Sort() {
    CustomSort([](TStringList& list, int a, int b) {
        return list.CompareStrings(list.items_[static_cast<size_t>(a)].text,
                                   list.items_[static_cast<size_t>(b)].text);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
    if (items_.size() < 2) return;
    Changing();
    // Sort indices stably through the comparer, which sees the list's current order.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    // Items are moved only after the sort is done, since the comparer reads them from items_.
    for (int i : order) sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
    items_.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted) {
    if (sorted_ == sorted) return;
    // Sorting comes before the flag, so Find does not run a binary search over unsorted items.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive_ == caseSensitive) return;
    caseSensitive_ = caseSensitive;
    // The case rule is part of the order, so a sorted list must be rearranged to match it.
    if (sorted_) Sort();
}

void TStringList::Changing() {
    if (UpdateCount() == 0) Fire(OnChanging, this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0)
        Fire(OnChange, this);
    else
        changedWhileUpdating_ = true;
}

void TStringList::SetUpdateState(bool updating) {
    if (updating) {
        // Starting an outermost update forgets earlier changes; an update without edits then ends
        // without an OnChange.
        changedWhileUpdating_ = false;
    } else if (changedWhileUpdating_) {
        // The flag is cleared before the event, so a handler that edits the list starts from a
        // clean state.
        changedWhileUpdating_ = false;
        Fire(OnChange, this);
    }
}

}  // namespace plat::rtl
