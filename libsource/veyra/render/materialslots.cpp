/*
 * Supports materials with bounded name copies, word splitting and the handling of texture slots. A
 * name goes through AcquireNamedTexture to become a texture, and SetSlot then puts it in a slot
 * and releases the one it displaces. ReleaseSlot and ReplaceMissingByPlaceholder both go through
 * SetSlot, so the release happens in one place.
 */
#include <strings.h>

#include <cstring>

#include "veyra/render/material_internal.h"

namespace material_internal {

bool CopyBoundedName(char* field, size_t maxLength, const char* name) {
    if (name == nullptr) return true;
    const size_t length = std::strlen(name);
    if (length > maxLength) return false;
    // The extra byte carries the NUL, so field needs room for maxLength + 1 characters: with
    // maxLength 16, a 16-character name fills 17 bytes.
    std::memcpy(field, name, length + 1);
    return true;
}

bool NextWord(const char*& cursor, std::string& word) {
    if (cursor == nullptr) return false;
    // strchr also finds the terminating NUL of its set, so both loops test for '\0' first; without
    // that the skip would run past the end of the text.
    const char* start = cursor;
    while (*start != '\0' && std::strchr(" \t\r\n\v\f", *start) != nullptr) ++start;
    const char* end = start;
    while (*end != '\0' && std::strchr(" \t\r\n\v\f", *end) == nullptr) ++end;
    // Moves even when no word is found, leaving the cursor on the terminator so that further calls
    // keep answering false.
    cursor = end;
    if (end == start) return false;
    word.assign(start, end);
    return true;
}

bool IsEmptyName(const char* name) { return name == nullptr || name[0] == '\0'; }

bool IsNullName(const char* name) { return name != nullptr && std::strcmp(name, "NULL") == 0; }

bool IsPlaceholder(CVeyTexture* texture) {
    const char* name = texture != nullptr ? texture->GetName() : nullptr;
    return name != nullptr && strcasecmp(name, "NullTex") == 0;
}

CVeyTexture* AcquireNamedTexture(const char* name) {
    if (IsNullName(name)) return VeyNullTexture();
    return VeyTextureAcquire(name, nullptr, 0);
}

void SetSlot(SafePointer<CVeyTexture>& slot, CVeyTexture* texture) {
    CVeyTexture* old = slot.Get();
    // Setting the texture already held must not reach Release, which would give up the handle the
    // slot still uses.
    if (old == texture) return;
    slot = texture;
    CVeyTexture::Release(old);
}

void ReleaseSlot(SafePointer<CVeyTexture>& slot) { SetSlot(slot, nullptr); }

void ReplaceMissingByPlaceholder(SafePointer<CVeyTexture>& slot) {
    // A missing placeholder stays: acquiring it again would give the same data.
    if (slot && slot->IsMissing() && !IsPlaceholder(slot.Get())) SetSlot(slot, VeyNullTexture());
}

}  // namespace material_internal
