// The texture and material operations of engine objects: they act on the
// materials of the parts of the main tree, each material once.

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/render/texture.h"
#include "veyra/render/texturebudget.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"

namespace {

constexpr int kMaxSchemeRows = 256;

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// Resolves the texture first because the refresh queue takes only the basic kind; null textures
// and those that resolve to another kind are passed over.
void QueueRefresh(CVeyTexture* texture) {
    if (texture == nullptr) return;
    if (CVeyTextureBasic* basic = texture->Resolve()->AsBasic()) VeyTextureQueueRefresh(basic);
}

void RefreshFirstTextures(const List<Material*>& materials) {
    for (Material* material : materials) QueueRefresh(material->textures[0].Get());
}

// The rows widened to integers, at most 256 of them.
int WidenRows(const uint16_t* rows, int count, int* widened) {
    // A count of 300 is cut to 256, the size of the callers' stack arrays. A null table or a count
    // of zero or less gives 0 and leaves the output unwritten, so callers must pass on the
    // returned count, not their own.
    if (rows == nullptr || count <= 0) return 0;
    const int used = count < kMaxSchemeRows ? count : kMaxSchemeRows;
    for (int i = 0; i < used; ++i) widened[i] = rows[i];
    return used;
}

CVeyTexture* FirstTexture(PartTriMesh* mesh) {
    return mesh->material != nullptr ? mesh->material->textures[0].Get() : nullptr;
}

}  // namespace

void ApplyMaterialParameter(Part* root, const char* parameter, const char* value, const char* materialName) {
    List<Material*> materials;
    CollectMaterials(root, &materials);
    for (Material* material : materials) material->OverrideParameter(parameter, value, materialName);
}

// An empty old name passes null to every material and returns 0 before the refresh and MarkDirty.
// Otherwise the result is 1 whether or not a material used the old name.
int Gob::RenameTexture(const char* oldName, const char* newName) {
    List<Material*> materials;
    CollectMaterials(rootPart, &materials);
    if (IsEmpty(oldName)) {
        for (Material* material : materials) material->ReplaceTexture(nullptr, newName);
        return 0;
    }
    for (Material* material : materials) material->ReplaceTexture(oldName, newName);
    // With an environment texture set, the first textures are queued for refresh again, just as
    // SetEnvironmentTexture does when it installs one.
    if (environmentTexture) RefreshFirstTextures(materials);
    MarkDirty();
    return 1;
}

// Walks meshes rather than collected materials because the scheme replacement also needs a mesh
// name. A material shared by several meshes is handled once, under the name of the first mesh that
// uses it.
int Gob::ReplaceTexture(const char* oldName, const char* newName, int count, const uint16_t* rows) {
    int widened[kMaxSchemeRows];
    const int used = WidenRows(rows, count, widened);
    List<PartTriMesh*> meshes;
    CollectMeshParts(rootPart, &meshes);
    List<Material*> done;
    for (PartTriMesh* mesh : meshes) {
        Material* material = mesh->material;
        if (material == nullptr || done.IndexOf(material) >= 0) continue;
        done.Add(material);
        material->ReplaceTextureScheme(IsEmpty(oldName) ? nullptr : oldName, newName, mesh->GetName(), widened, used);
    }
    if (environmentTexture) RefreshFirstTextures(done);
    MarkDirty();
    return 1;
}

// Reaches the materials of the named part and of the parts below it, all under the name the caller
// gave. The null old name means no particular texture is being looked for.
int Gob::ReplacePartTexture(const char* partName, const char* newName, int count, const uint16_t* rows) {
    Part* part = FindPartByName(rootPart, partName);
    if (part == nullptr) return 0;
    int widened[kMaxSchemeRows];
    const int used = WidenRows(rows, count, widened);
    List<Material*> materials;
    CollectMaterials(part, &materials);
    for (Material* material : materials) material->ReplaceTextureScheme(nullptr, newName, partName, widened, used);
    if (environmentTexture) RefreshFirstTextures(materials);
    MarkDirty();
    return 1;
}

// Takes the original name from the model node, which the replacing methods leave unchanged. Where
// meshes share a material, the first one with a mesh node decides its texture.
int Gob::RestoreTextures() {
    List<PartTriMesh*> meshes;
    CollectMeshParts(rootPart, &meshes);
    List<Material*> done;
    for (PartTriMesh* mesh : meshes) {
        MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
        if (mesh->material == nullptr || node == nullptr || done.IndexOf(mesh->material) >= 0) continue;
        // Marked only after the node check, so a mesh without a usable node does not keep a later
        // one from restoring the same material.
        done.Add(mesh->material);
        mesh->material->ReplaceTexture(nullptr, node->texture0);
    }
    return 1;
}

void Gob::SetTextureSmoothing(bool smooth) {
    List<PartTriMesh*> meshes;
    CollectMeshParts(rootPart, &meshes);
    for (PartTriMesh* mesh : meshes)
        if (CVeyTexture* texture = FirstTexture(mesh)) texture->SetFilter(smooth);
}

// Setting the current level again returns 0 and touches nothing. Otherwise the result counts
// meshes, not textures: three meshes sharing one texture add 3.
int Gob::SetTextureDownsample(uint8_t level) {
    if (level == textureDownsample) return 0;
    textureDownsample = level;
    // Large enough for any level: "downsamplemax 255" needs 18 bytes with its terminator.
    char line[32];
    std::snprintf(line, sizeof(line), "downsamplemax %d", level);
    List<PartTriMesh*> meshes;
    CollectMeshParts(rootPart, &meshes);
    int told = 0;
    for (PartTriMesh* mesh : meshes) {
        MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
        CVeyTexture* texture = FirstTexture(mesh);
        // A node naming no texture, by an empty name or by "NULL" in capitals, is left out even if
        // its material holds a texture.
        if (node == nullptr || texture == nullptr || IsEmpty(node->texture0) || std::strcmp(node->texture0, "NULL") == 0)
            continue;
        VeyTextureApplyDescriptionLine(texture, line);
        ++told;
    }
    return told;
}

// Gathers the distinct textures whose name matches, ignoring case, before changing any, so a
// texture shared by several meshes is read and queued once. Returns 0 when none matches.
int Gob::ReloadTextureDescription(const char* textureName, const char* descriptionName) {
    if (IsEmpty(textureName)) return 0;
    List<PartTriMesh*> meshes;
    CollectMeshParts(rootPart, &meshes);
    List<CVeyTexture*> textures;
    for (PartTriMesh* mesh : meshes) {
        CVeyTexture* texture = FirstTexture(mesh);
        if (texture == nullptr || textures.IndexOf(texture) >= 0) continue;
        const char* name = texture->GetName();
        if (name != nullptr && strcasecmp(name, textureName) == 0) textures.Add(texture);
    }
    for (CVeyTexture* texture : textures) {
        VeyTextureReadDescription(texture, descriptionName);
        QueueRefresh(texture);
    }
    return textures.count > 0 ? 1 : 0;
}

int Gob::SetEnvironmentTexture(const char* textureName) {
    if (IsEmpty(textureName) || std::strcmp(textureName, "NULL") == 0) {
        // The pointer is held locally because the member is cleared before the texture is
        // released.
        CVeyTexture* old = environmentTexture.Get();
        environmentTexture = nullptr;
        CVeyTexture::Release(old);
        return 1;
    }
    CVeyTexture* fresh = VeyTextureAcquire(textureName, nullptr, 0);
    if (fresh == nullptr) return 0;
    // The acquired reference must be given back here; the environment texture already in place
    // stays.
    if (fresh->IsMissing()) {
        CVeyTexture::Release(fresh);
        return 0;
    }
    // The new texture goes in before the old one is released, so the member never refers to a
    // texture already given up.
    CVeyTexture* old = environmentTexture.Get();
    environmentTexture = fresh;
    CVeyTexture::Release(old);
    List<Material*> materials;
    CollectMaterials(rootPart, &materials);
    RefreshFirstTextures(materials);
    return 1;
}

void Gob::SetMaterialParameter(const char* parameter, const char* value, const char* materialName) {
    ApplyMaterialParameter(rootPart, parameter, value, materialName);
}
