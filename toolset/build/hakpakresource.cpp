// Resources seen in one or more haks, and the warning before a hak resource is edited.
#include <algorithm>

#include "build/hakpak.h"
#include "exobase/exobase.h"
#include "plat/sys/codepage.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

// Returns the hak's position, which is its old one if the hak is already held: adding a, b, a
// gives 0, 1, 0. HakCount() in the report thus counts different haks.
int TKRHakPakResource::AddHak(TKRHakPak* hak) {
    auto found = std::find(Haks.begin(), Haks.end(), hak);
    if (found != Haks.end()) return static_cast<int>(found - Haks.begin());
    Haks.push_back(hak);
    return static_cast<int>(Haks.size()) - 1;
}

// Orders by name first and by type only between equal names. The types are widened to int before
// the subtraction, so the difference can be negative and cannot overflow.
int TKRHakPakResource::Compare(const std::string& name, uint16_t type) const {
    if (const int order = plat::sys::AnsiCompareText(Name, name); order != 0) return order;
    return static_cast<int>(Type) - static_cast<int>(type);
}

CExoString TKRHakPakResource::HakNamesText() const {
    const CExoString separator = GetTlkString(40561);
    CExoString text;
    for (size_t i = 0; i < Haks.size(); ++i) {
        if (i > 0) text = text + separator;
        text = text + CExoString(Haks[i]->Name.c_str());
    }
    return text;
}

// The binary search finds the first entry not less than the key, so an insertion there keeps the
// list sorted and free of duplicates. The entries are held by unique_ptr, so pointers given out
// earlier stay valid when the vector grows or shifts.
TKRHakPakResource* TKRHakPakResourceList::Add(const std::string& name, uint16_t type, TKRHakPak* hak) {
    size_t lo = 0, hi = Resources.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (Resources[mid]->Compare(name, type) < 0) lo = mid + 1;
        else hi = mid;
    }
    if (lo == Resources.size() || Resources[lo]->Compare(name, type) != 0)
        Resources.insert(Resources.begin() + static_cast<std::ptrdiff_t>(lo),
                         std::make_unique<TKRHakPakResource>(name, type));
    TKRHakPakResource* resource = Resources[lo].get();
    resource->AddHak(hak);
    return resource;
}

TKRHakPakResource* TKRHakPakResourceList::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Resources[static_cast<size_t>(index)].get();
}

// The result says whether a hak holds the resource, not whether a warning was shown. Without
// options the warning is on; with them, the dialog's answer is stored for the next call.
bool WarnIfHakResource(TKRHakPakList* list, const CExoString& name, uint16_t type) {
    if (!list || !list->Contains(name, type)) return false;
    int32_t keepWarning = KRTOptions ? KRTOptions->ResourceInHak : 1;
    if (keepWarning != 0) {
        const CExoString text = FormatTlkString(9172, name, ExoExtensionOfType(type));
        const CExoString caption = FormatTlkString(63840);
        ShowWarningDialogHidePreview(text.Text(), caption.Text(), &keepWarning, false);
        if (KRTOptions) KRTOptions->ResourceInHak = keepWarning;
    }
    return true;
}

bool WarnIfHakResourceRef(TKRHakPakList* list, const CResRef& resRef, uint16_t type) {
    return WarnIfHakResource(list, CExoString(resRef), type);
}
