#pragma once

// Helpers shared by the material and shared-material units: bounded name
// copies, the placeholder texture and texture slots.

#include <cstddef>
#include <string>

#include "veylist/safepointer.h"
#include "veyra/render/texture.h"

namespace material_internal {

// Copies name into a field of maxLength characters plus NUL; a longer name is
// refused (false, the field unchanged). Null copies nothing and answers true.
bool CopyBoundedName(char* field, size_t maxLength, const char* name);

// The next blank-delimited word from cursor (advanced past it); false when none.
bool NextWord(const char*& cursor, std::string& word);

bool IsEmptyName(const char* name);
// Exactly "NULL": the name of no texture.
bool IsNullName(const char* name);
// The texture data is the placeholder "NullTex".
bool IsPlaceholder(CVeyTexture* texture);

// The placeholder for "NULL", else a new handle on the named texture.
CVeyTexture* AcquireNamedTexture(const char* name);
// Points the slot at the texture and releases what it held before.
void SetSlot(SafePointer<CVeyTexture>& slot, CVeyTexture* texture);
void ReleaseSlot(SafePointer<CVeyTexture>& slot);
// A set texture that reports itself missing becomes the placeholder.
void ReplaceMissingByPlaceholder(SafePointer<CVeyTexture>& slot);

}  // namespace material_internal
