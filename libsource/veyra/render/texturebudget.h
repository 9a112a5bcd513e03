#pragma once

// The texture memory budget and the refresh queue: textures are (re)loaded and
// uploaded at the next refresh pass, and when the loaded textures need more
// than the budget the largest texture that can still shrink goes down one
// downsample level per balancing.

#include <cstdint>

#include "veylist/list.h"

class CVeyTextureBasic;

// Appends the texture to the refresh queue unless it is in it already.
void VeyTextureQueueRefresh(CVeyTextureBasic* texture);
// Unloads all but built-in textures, rebalances both groups and refreshes;
// true when the total use fits the limit.
bool VeySetMaxTextureMemory(int limit);
void VeySetTextureMemoryShare(float share);
int VeyGetMaxTextureMemory();
// The per-frame update the scene runs before it renders.
void VeyTextureFrameUpdate();
// GL names of every present texture of the normal group, in group order.
const List<int>& VeyGetTextureNameList();
uint32_t VeyGetMaxTextureName();
// What the normal group would need without any downsampling.
int64_t VeyTextureFullSizeMemory();
// Incremented by every per-frame update.
int VeyTextureFrameCounter();
// Bytes counted at the last balancing.
int VeyTextureMemoryUse();
// Bytes held now by every loaded texture (width x height x bytes per pixel, 3 counted as 4, a
// third more with mipmaps; compressed chains by their block sizes), at most INT32_MAX.
int VeyTextureMemoryUsage();
int VeyTextureNormalUse();
int VeyTextureReservedUse();
float VeyTextureOverBudgetTime();

// Balances one group against its budget: at most one texture shrinks one
// level. Returns the group's use afterwards.
int VeyBalanceTextureGroup(bool reserved, int budget, float factor);
// Refreshes the queue, last first, re-sorts the normal group by alpha mean
// and rebuilds the GL name list.
void VeyTextureRefreshPass();
