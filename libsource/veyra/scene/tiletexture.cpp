// Changing one texture of a placed tile: its static meshes, then its object's.

#include "veyra/render/texture.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tilegrid.h"

// Switches only the first handle found at the position whose target is the old texture, and
// returns true only then.
bool VeyReplaceSceneTexture(Scene* scene, const Vector* position, const char* newName, const char* oldName) {
    if (scene == nullptr || position == nullptr || newName == nullptr || oldName == nullptr) return false;
    CVeyTextureBasic* old = VeyTextureFind(oldName, oldName, nullptr, 0, 0);
    if (old == nullptr) return false;
    CVeyTexture* fresh = VeyTextureFindOrCreate(newName, nullptr, newName, nullptr, 0, 0);
    if (fresh == nullptr) return false;
    if (fresh->IsMissing()) {
        CVeyTexture::Release(fresh);
        return false;
    }
    List<CVeyTexture*> handles;
    scene->GetTileTexturesAt(position, &handles);
    for (CVeyTexture* handle : handles) {
        if (handle == nullptr || handle == old || handle->target.Get() != old) continue;
        // The use of the new texture obtained above passes to the handle, and one use of the old
        // texture is given up in exchange. The failing paths release the new one instead.
        handle->target.Assign(fresh);
        CVeyTexture::Release(old);
        return true;
    }
    CVeyTexture::Release(fresh);
    return false;
}
