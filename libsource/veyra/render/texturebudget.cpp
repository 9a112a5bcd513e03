/*
 * Keeps the loaded textures of two groups within a memory budget by lowering downsample levels.
 * The frame update balances a group, which loads and measures its textures and may raise
 * currentLevel on one of them and queue it; the refresh pass then works off the queue and rebuilds
 * the GL name list. Until a texture is refreshed, its size is computed from the gap between
 * currentLevel and appliedLevel. Queue, use figures and over-budget timer sit in TextureSystem()
 * and serve both groups.
 */
#include "veyra/render/texturebudget.h"

#include <algorithm>

#include "veyra/render/frameclock.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/render/texture_internal.h"

namespace {

constexpr float kOverdueSeconds = 50.0f;

bool IsCompressedFormat(int format) { return format == 7 || format == 8 || format == 12 || format == 13; }

// Bytes of a whole mip chain in 4x4 blocks. The loop ends when both sides are zero, and a side
// that gets there first counts as 1: 8x4 with blockKind 4 has levels of 32, 16, 16 and 16 bytes,
// 80 together.
int64_t CompressedChain(int width, int height, int blockKind) {
    int64_t total = 0;
    for (int w = width, h = height; w != 0 || h != 0; w /= 2, h /= 2) {
        const int64_t lw = std::max(w, 1), lh = std::max(h, 1);
        total += (lw + 3) / 4 * ((lh + 3) / 4) * (blockKind == 4 ? 16 : 8);
    }
    return total;
}

std::vector<CVeyTextureBasic*>& Group(bool reserved) {
    return reserved ? TextureSystem().reservedGroup : TextureSystem().normalGroup;
}

// Levels requested but not yet applied to width and height. The clamp keeps the result usable as a
// shift count for an int.
int Pending(const CVeyTextureBasic* texture) {
    return std::clamp(texture->currentLevel - texture->appliedLevel, 0, 30);
}

bool CanShrink(const CVeyTextureBasic* texture) {
    const int shift = Pending(texture);
    return texture->currentLevel < texture->downsampleMax && (texture->width >> shift) > 2 &&
           (texture->height >> shift) > 2;
}

// Loads before measuring, because an unloaded texture with a dirty size reports 0. Temporary
// textures are loaded too but left out of the sum.
int LoadAndMeasure(std::vector<CVeyTextureBasic*>& group) {
    int64_t use = 0;
    for (size_t i = 0; i < group.size(); ++i) {
        CVeyTextureBasic* texture = group[i];
        if (texture->loaded == 0 && texture->builtIn == 0) texture->LoadPixels();
        if (texture->temporary == 0) use += texture->GetMemorySize();
    }
    return static_cast<int>(std::min<int64_t>(use, 0x7FFFFFFF));
}

void ReplaceQueueWithAll() { TextureSystem().refreshQueue = TextureSystem().all; }

}  // namespace

int CVeyTextureBasic::GetMemorySize() {
    if (sizeDirty == 0) return cachedMemorySize;
    if (loaded == 0) return 0;
    const int shift = Pending(this);
    int64_t size = 0;
    if (IsCompressedFormat(format)) {
        size = CompressedChain(width >> shift, height >> shift, bytesPerPixel);
    } else {
        int64_t w = width >> shift, h = height >> shift;
        // A side below 3 counts as 2. With mipmaps, 64x32 at 3 bytes per pixel gives 64 * 32 * 4 =
        // 8192, and a third more makes 10922.
        if (w < 3) w = 2;
        if (h < 3) h = 2;
        const int64_t b = bytesPerPixel == 3 ? 4 : bytesPerPixel;
        size = w * h * b;
        if (mipmap != 0) size = size * 4 / 3;
    }
    cachedMemorySize = static_cast<int>(std::min<int64_t>(size, 0x7FFFFFFF));
    sizeDirty = 0;
    return cachedMemorySize;
}

void VeyTextureQueueRefresh(CVeyTextureBasic* texture) {
    if (texture == nullptr) return;
    std::vector<CVeyTextureBasic*>& queue = TextureSystem().refreshQueue;
    if (std::find(queue.begin(), queue.end(), texture) == queue.end()) queue.push_back(texture);
}

// Above the budget a texture shrinks at once; between the soft limit (budget times factor) and the
// budget it waits until the timer passes 50 seconds. With budget 1000 and factor 0.8, a use of 900
// waits and a use of 1100 does not. The timer grows by one frame time per call, so frames without
// balancing do not count.
int VeyBalanceTextureGroup(bool reserved, int budget, float factor) {
    TextureSystemState& state = TextureSystem();
    std::vector<CVeyTextureBasic*>& group = Group(reserved);
    int use = LoadAndMeasure(group);
    const float softLimit = static_cast<float>(budget) * factor;
    bool overdue = false;
    if (static_cast<float>(use) > softLimit) {
        state.overBudgetTime += VeyFrameTime;
        overdue = state.overBudgetTime > kOverdueSeconds;
    } else {
        state.overBudgetTime = 0.0f;
    }
    if (!overdue && use <= budget) return use;
    state.overBudgetTime = 0.0f;
    if (static_cast<float>(use) <= softLimit) return use;
    CVeyTextureBasic* chosen = nullptr;
    for (CVeyTextureBasic* texture : group) {
        if (!CanShrink(texture)) continue;
        if (chosen == nullptr) {
            chosen = texture;
            continue;
        }
        const int size = texture->GetMemorySize(), best = chosen->GetMemorySize();
        // On equal size the texture with more levels left wins; if that is equal too, the earlier
        // one in the group stays chosen.
        if (size > best ||
            (size == best && texture->downsampleMax - texture->currentLevel > chosen->downsampleMax - chosen->currentLevel))
            chosen = texture;
    }
    if (chosen == nullptr) return use;
    use -= chosen->GetMemorySize();
    const int16_t level = static_cast<int16_t>(std::min<int>(chosen->currentLevel + 1, chosen->downsampleMax));
    if (level != chosen->currentLevel) {
        chosen->currentLevel = level;
        // Without this the measurement below would return the cached size and the result would
        // miss the saving.
        chosen->sizeDirty = 1;
        VeyTextureQueueRefresh(chosen);
    }
    use += chosen->GetMemorySize();
    // Starting halfway lets a group that stays between the limits shrink again after 25 more
    // seconds instead of 50, unless a call under its soft limit resets the timer first.
    state.overBudgetTime = kOverdueSeconds / 2.0f;
    return use;
}

void VeyTextureRefreshPass() {
    TextureSystemState& state = TextureSystem();
    // A texture deleted meanwhile leaves the queue itself, so the walk stays in bounds.
    for (size_t i = state.refreshQueue.size(); i > 0; --i) {
        if (i > state.refreshQueue.size()) continue;
        CVeyTextureBasic* texture = state.refreshQueue[i - 1];
        if (texture->builtIn == 0) texture->Refresh();
    }
    state.refreshQueue.clear();
    std::vector<CVeyTextureBasic*>& group = state.normalGroup;
    // Insertion sort, highest alphaMean first. The strict comparison keeps textures with equal
    // means in their order.
    for (size_t i = 1; i < group.size(); ++i) {
        CVeyTextureBasic* texture = group[i];
        size_t j = i;
        while (j > 0 && group[j - 1]->alphaMean < texture->alphaMean) {
            group[j] = group[j - 1];
            --j;
        }
        group[j] = texture;
    }
    state.glNameList.count = 0;
    state.largestGLName = 0;
    for (CVeyTextureBasic* texture : group) {
        if (texture->missing != 0 || texture->glNames.empty()) continue;
        for (uint32_t name : texture->glNames) {
            state.glNameList.Add(static_cast<int>(name));
            state.largestGLName = std::max(state.largestGLName, name);
        }
    }
    state.textureCount = static_cast<int>(state.all.size());
}

// Unloading has to come before balancing, which loads the textures again and measures them. With a
// limit of 16777216 and a share of 0.5, each group gets 8388608. The queue is filled a second time
// so that the pass covers the full list whatever loading and balancing did to it.
bool VeySetMaxTextureMemory(int limit) {
    TextureSystemState& state = TextureSystem();
    state.memoryLimit = limit;
    const int reservedBudget = static_cast<int>(static_cast<float>(limit) * state.reservedShare);
    ReplaceQueueWithAll();
    for (CVeyTextureBasic* texture : state.all)
        if (texture->builtIn == 0) texture->Unload();
    state.reservedUse = VeyBalanceTextureGroup(true, reservedBudget, 0.8f);
    state.normalUse = VeyBalanceTextureGroup(false, limit - reservedBudget, 1.0f);
    state.totalUse = state.reservedUse + state.normalUse;
    ReplaceQueueWithAll();
    VeyTextureRefreshPass();
    return state.totalUse <= limit;
}

void VeySetTextureMemoryShare(float share) { TextureSystem().reservedShare = share; }
int VeyGetMaxTextureMemory() { return TextureSystem().memoryLimit; }

void VeyTextureFrameUpdate() {
    TextureSystemState& state = TextureSystem();
    const int reservedBudget = static_cast<int>(static_cast<float>(state.memoryLimit) * state.reservedShare);
    state.binds = state.switches = state.uploads = 0;
    for (int unit = 0; unit < 4; ++unit) {
        veyActiveTexture(unit);
        VeyBindTexture(0, false);
    }
    veyActiveTexture(0);
    // The reserved group is also balanced without queued work when its last known use is over
    // budget. If that shrinks a texture, the texture lands in the queue, so the block below runs
    // in the same frame and applies the new level.
    if (reservedBudget < state.reservedUse || !state.refreshQueue.empty())
        state.reservedUse = VeyBalanceTextureGroup(true, reservedBudget, 0.8f);
    if (!state.refreshQueue.empty()) {
        state.normalUse = VeyBalanceTextureGroup(false, state.memoryLimit - reservedBudget, 1.0f);
        state.totalUse = state.reservedUse + state.normalUse;
        VeyTextureRefreshPass();
    }
    ++state.frameCounter;
}

const List<int>& VeyGetTextureNameList() { return TextureSystem().glNameList; }
uint32_t VeyGetMaxTextureName() { return TextureSystem().largestGLName; }
int VeyTextureFrameCounter() { return TextureSystem().frameCounter; }
int VeyTextureMemoryUse() { return TextureSystem().totalUse; }
int VeyTextureMemoryUsage() {
    int64_t total = 0;
    for (CVeyTextureBasic* texture : TextureSystem().all) total += texture->GetMemorySize();
    return static_cast<int>(std::min<int64_t>(total, 0x7FFFFFFF));
}
int VeyTextureNormalUse() { return TextureSystem().normalUse; }
int VeyTextureReservedUse() { return TextureSystem().reservedUse; }
float VeyTextureOverBudgetTime() { return TextureSystem().overBudgetTime; }

int64_t VeyTextureFullSizeMemory() {
    int64_t total = 0;
    for (CVeyTextureBasic* texture : TextureSystem().normalGroup) {
        // Shifting by appliedLevel undoes the reduction already made to width and height: 128 at
        // level 1 counts as 256.
        const int64_t w = int64_t{texture->width} << texture->appliedLevel;
        const int64_t h = int64_t{texture->height} << texture->appliedLevel;
        if (IsCompressedFormat(texture->format)) {
            total += (w + 3) / 4 * ((h + 3) / 4) * (texture->bytesPerPixel == 4 ? 16 : 8);
        } else {
            int64_t size = (texture->bytesPerPixel == 3 ? 4 : texture->bytesPerPixel) * w * h;
            if (texture->mipmap != 0) size = size * 4 / 3;
            total += size;
        }
    }
    return total;
}
