// Materials: their textures, description keys, binding, blending, shader
// parameters and the texture replacement the editor's recolouring uses.

#include "veyra/render/material.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "veyra/model/modeldata.h"
#include "veyra/render/enginetext.h"
#include "veyra/render/glrender.h"
#include "veyra/render/imagereaders.h"
#include "veyra/render/material_internal.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/resourcestream.h"

using namespace material_internal;

namespace {

// Codes of this renderer for veyBlendFunc, not GL enum values: GL_ONE is 1, while one is 2 here.
constexpr int kBlendSourceAlpha = 0, kBlendOne = 2, kBlendZero = 3;
constexpr int kTextureKind2D = 4;

// Set by the first additive material and never cleared, so every later
// non-additive material switches depth writes on again.
bool g_depthWritesSwitchedOff = false;

bool Equal(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A heap copy of the one-word value; a missing or overlong word keeps what was there.
void ReadPendingName(const char* value, std::unique_ptr<char[]>& pending) {
    std::string word;
    if (!NextWord(value, word) || word.size() > Material::kMaxPendingNameLength) return;
    // A key given twice replaces the earlier name. The extra byte holds the terminator that
    // c_str() supplies.
    pending = std::make_unique<char[]>(word.size() + 1);
    std::memcpy(pending.get(), word.c_str(), word.size() + 1);
}

void AcquireStage(SafePointer<CVeyTexture>& slot, const char* name) {
    SetSlot(slot, IsEmptyName(name) ? VeyNullTexture() : AcquireNamedTexture(name));
}

// Takes the slot by reference because a missing texture may be swapped for the placeholder at bind
// time. If the slot is still empty, the renderer's null texture is bound, so the unit does not
// keep the texture of the material drawn before.
void BindSlot(SafePointer<CVeyTexture>& slot) {
    ReplaceMissingByPlaceholder(slot);
    if (slot)
        slot->Bind(-1);
    else
        VeyBindTexture(GLRender::GetState().nullTexture, false);
}

// Null counts as fitting; callers that need a real name test for emptiness separately.
bool FitsName(const char* name, size_t maxLength) { return name == nullptr || std::strlen(name) <= maxLength; }

}  // namespace

Material::~Material() {
    ReleaseSlot(bumpMap);
    ReleaseSlot(environmentMap);
    ReleaseSlot(bumpyShinyMap);
    ReleaseSlot(bumpReplacementMap);
    for (SafePointer<CVeyTexture>& texture : textures) ReleaseSlot(texture);
    SharedMaterial::DropUser(sharedMaterial);
    sharedMaterial = nullptr;
}

// Handles one description line: a keyword, matched without regard to case, and its value. Unknown
// keywords are ignored. The texture keys merely store a pending name, which Init later turns into
// a texture, so such a line parsed after Init has no effect until Init runs again.
void Material::ParseDescriptionLine(const char* line) {
    if (line == nullptr) return;
    const char* cursor = line;
    std::string keyword;
    if (!NextWord(cursor, keyword)) return;
    if (Equal(keyword, "bumpmaptexture")) {
        ReadPendingName(cursor, pendingBumpMap);
    } else if (Equal(keyword, "bumpyshinytexture")) {
        ReadPendingName(cursor, pendingBumpyShinyMap);
    } else if (Equal(keyword, "envmaptexture")) {
        ReadPendingName(cursor, pendingEnvironmentMap);
    } else if (Equal(keyword, "bumpreplacementtexture")) {
        ReadPendingName(cursor, pendingBumpReplacementMap);
    } else if (Equal(keyword, "blending")) {
        // The blending words are compared exactly.
        std::string word;
        // Any other blending word leaves both factors as they were.
        if (!NextWord(cursor, word)) return;
        if (word == "additive") {
            blendSource = kBlendSourceAlpha;
            blendDestination = kBlendOne;
        } else if (word == "punchthrough") {
            blendSource = kBlendOne;
            blendDestination = kBlendZero;
        }
    } else if (Equal(keyword, "decal")) {
        VeyParseBoolByte(cursor, decal);
    }
}

void Material::InitFromPart(const MdlNodeTriMesh& mesh) {
    // A part without a material name uses its first texture's name to look up the shared material.
    const char* sharedName = mesh.materialName[0] != '\0' ? mesh.materialName : mesh.texture0;
    Init(mesh.texture0, mesh.texture1, mesh.texture2, sharedName);
}

void Material::InitFromPart(const MdlNodeEmitter& emitter) { Init(emitter.texture, "", "", ""); }

// Loads everything the names refer to, in a fixed order: the description file first, since it
// supplies the blend factors and pending names, then the shared material, the stage textures, and
// last the pending maps, one of which marks the first stage's texture.
void Material::Init(const char* texture0, const char* texture1, const char* texture2, const char* sharedName) {
    // A name that is too long or not a plain resource name skips the description file, but the
    // rest of the setup still runs.
    if (!IsEmptyName(texture0) && !IsNullName(texture0) && FitsName(texture0, kMaxTextureNameLength) &&
        VeyIsPlainResourceName(texture0)) {
        if (OpenResource* stream = VeyResourceOpen(texture0, "txi", nullptr, true)) {
            while (const char* line = VeyResourceReadLineFrom(stream)) ParseDescriptionLine(line);
            VeyResourceClose(stream);
        }
    }
    const char* names[kStageCount] = {texture0, texture1, texture2};
    for (int i = 0; i < kStageCount; ++i) CopyBoundedName(textureNames[i], kMaxTextureNameLength, names[i]);

    SharedMaterial* shared = SharedMaterial::Get(sharedName);
    // The new user is counted before the old one is dropped. When both are the same shared
    // material, the reverse order could drop its last user while it is still needed.
    if (shared != nullptr) shared->AddUser();
    SharedMaterial::DropUser(sharedMaterial);
    sharedMaterial = shared;
    // A copy, so OverrideParameter changes this material alone and can restore values from the
    // shared original.
    if (shared != nullptr) parameters = shared->parameters;

    for (int i = 0; i < kStageCount; ++i) AcquireStage(textures[i], textureNames[i]);

    // Holds references, so clearing a name or filling a slot in the loop acts on the material's
    // own members.
    struct Pending {
        std::unique_ptr<char[]>& name;
        SafePointer<CVeyTexture>& slot;
    };
    // Slot order: bump map, bumpy-shiny map, environment map, bump replacement.
    Pending pending[] = {{pendingBumpMap, bumpMap},
                         {pendingBumpyShinyMap, bumpyShinyMap},
                         {pendingEnvironmentMap, environmentMap},
                         {pendingBumpReplacementMap, bumpReplacementMap}};
    for (Pending& entry : pending) {
        if (!entry.name) continue;
        // A null name leaves the slot as it is but is still cleared below.
        if (!IsNullName(entry.name.get())) {
            SetSlot(entry.slot, VeyTextureAcquire(entry.name.get(), nullptr, 0));
            // Marks the base texture, not the environment map, and so has to follow the
            // acquisition of the stages.
            if (&entry.slot == &environmentMap) CVeyTexture::SetEnvironmentMapped(textures[0].Get(), true);
        }
        entry.name.reset();
    }
}

// Binds in layers: the material's own stages first, then the shared material's textures over the
// same units, then the environment map on its own unit. Unit 0 is made active again at the end, so
// later texture calls act on it.
void Material::Bind() {
    if (HasBumpyShinyMap())
        for (SafePointer<CVeyTexture>& texture : textures) VeyTextureSetAnimated(texture.Get(), true);
    for (int unit = 0; unit < kStageCount; ++unit) {
        veyActiveTexture(unit);
        BindSlot(textures[unit]);
    }
    if (sharedMaterial != nullptr) {
        for (int unit = 0; unit < SharedMaterial::kTextureCount; ++unit) {
            // An empty shared slot leaves the material's own texture bound on that unit.
            if (!sharedMaterial->textures[unit]) continue;
            veyActiveTexture(unit);
            BindSlot(sharedMaterial->textures[unit]);
        }
        veyActiveTexture(0);
    }
    // Handled even without a map: binding 0 removes the one an earlier material may have left
    // there.
    veyActiveTexture(GLRender::kEnvironmentUnit);
    if (environmentMap)
        BindSlot(environmentMap);
    else
        veyBindTexture(kTextureKind2D, 0);
    veyActiveTexture(0);
    if (schemeValueCount > 0) veySetSchemeRows(schemeValues, schemeValueCount);
}

void Material::ApplyBlend() {
    veyBlendFunc(blendSource, blendDestination);
    // Additive surfaces, the pair 0 and 2, are drawn without depth writes so that they don't hide
    // what is drawn behind them later. Punchthrough, the pair 2 and 3, takes the other branch.
    if (blendSource == kBlendSourceAlpha && blendDestination == kBlendOne) {
        veyDepthMask(false);
        g_depthWritesSwitchedOff = true;
    } else if (g_depthWritesSwitchedOff) {
        veyDepthMask(true);
    }
}

// The program comes from the shared material, but the values come from this material's own list,
// so overrides reach the shader. Without a program the call returns and the current one stays set.
void Material::ApplyShader() {
    if (sharedMaterial == nullptr || sharedMaterial->program == nullptr) return;
    ShaderProgram* program = sharedMaterial->program;
    veySetCustomProgram(program);
    for (const MaterialParameter& parameter : parameters) {
        if (parameter.kind == MaterialParameter::kFloat)
            veySetCustomFloatParameter(program, parameter.location, parameter.values, parameter.count);
        else if (parameter.kind == MaterialParameter::kInt)
            veySetCustomIntParameter(program, parameter.location, parameter.intValue);
    }
}

// The GL name of the first texture serves as the bucket number; materials with no texture or the
// placeholder share bucket 0. The shared material's textures are not considered, unlike in
// GetTexture.
int Material::GetTextureBucket() {
    CVeyTexture* first = textures[0].Get();
    if (first == nullptr || IsPlaceholder(first)) return 0;
    return static_cast<int>(VeyTextureGLName(first));
}

// A shared texture wins over the material's own unless it is the placeholder. The own one is
// returned unchecked and may be null or the placeholder, which is why HasStageTexture tests again.
CVeyTexture* Material::GetTexture(int stage) {
    if (stage < 0 || stage >= kStageCount) return nullptr;
    if (sharedMaterial != nullptr) {
        CVeyTexture* shared = sharedMaterial->textures[stage].Get();
        if (shared != nullptr && !IsPlaceholder(shared)) return shared;
    }
    return textures[stage].Get();
}

bool Material::HasStageTexture(int stage) {
    CVeyTexture* texture = GetTexture(stage);
    return texture != nullptr && !IsPlaceholder(texture);
}

bool Material::HasBumpMap() {
    if (!bumpMap) return false;
    // Until the texture is loaded its kind is not settled, so the answer is yes for now. Once
    // loaded, a texture that is no bump map is released, so this query can change the material and
    // its answer can turn from true to false.
    if (!bumpMap->IsLoaded() || bumpMap->IsBumpMap()) return true;
    ReleaseSlot(bumpMap);
    return false;
}

bool Material::HasBumpyShinyMap() {
    if (!bumpyShinyMap) return false;
    if (bumpyShinyMap->IsCubeMap()) return true;
    // As with the bump map, asking can empty the slot; Bind asks too, so a map that is no cube map
    // is gone after the first bind.
    ReleaseSlot(bumpyShinyMap);
    return false;
}

bool Material::HasEnvironmentMap() { return static_cast<bool>(environmentMap); }

void Material::ReplaceTexture(const char* oldName, const char* newName) {
    CVeyTexture* first = textures[0].Get();
    if (first != nullptr && !IsPlaceholder(first)) {
        // With a real texture in place the replacement goes through that texture and the slot
        // keeps pointing to it; otherwise a newly acquired texture fills the slot.
        CVeyTexture::Replace(first, oldName, newName, newName, nullptr, 0);
        return;
    }
    if (IsEmptyName(newName)) return;
    // Without an old name the new texture is named after its file.
    const char* textureName = IsEmptyName(oldName) ? newName : oldName;
    // A failed acquisition leaves the slot untouched.
    if (CVeyTexture* fresh = VeyTextureAcquire(textureName, newName, 0)) SetSlot(textures[0], fresh);
}

void Material::ReplaceTextureScheme(const char* oldName, const char* layeredName, const char* replacementName,
                                    const int* rows, int count) {
    if (count < 0 || (count > 0 && rows == nullptr)) return;
    // The placeholder is exchanged first, so that the palette calls below work on a real texture
    // if one can be acquired.
    if (IsPlaceholder(textures[0].Get()) && !IsEmptyName(replacementName)) {
        if (CVeyTexture* fresh = AcquireNamedTexture(replacementName)) SetSlot(textures[0], fresh);
    }
    // Fetched after the exchange above, since the slot may now hold another texture.
    CVeyTexture* first = textures[0].Get();
    // Without a layered name the rows go to the present texture, and the scheme values that Bind
    // sends stay unchanged.
    if (IsEmptyName(layeredName)) {
        CVeyTexture::SetPaletteRows(first, nullptr, rows, count);
        return;
    }
    if (CVeyTexture::Replace(first, oldName, layeredName, layeredName, rows, count) == 1)
        CVeyTexture::SetPaletteRows(first, layeredName, rows, count);
    schemeValueCount = std::min(count, kMaxSchemeValues);
    // The cast makes this a float division; dividing integers would lose the fraction of the
    // palette's height that the row stands for.
    for (int i = 0; i < schemeValueCount; ++i) schemeValues[i] = static_cast<float>(rows[i]) / kSchemeRowsPerPalette;
}

// Goes through the texture's own description parser. The buffer suffices for any int: 14
// characters of text, at most 11 for the number and a terminator make 26.
void Material::SetDownsampleMax(int level) {
    char line[32];
    std::snprintf(line, sizeof(line), "downsamplemax %d", level);
    VeyTextureApplyDescriptionLine(textures[0].Get(), line);
}

void Material::OverrideParameter(const char* parameterName, const char* valueText, const char* sharedName) {
    if (sharedMaterial == nullptr) return;
    // An empty shared name matches whatever material is attached; any other must equal its name,
    // ignoring case, or nothing happens.
    if (!IsEmptyName(sharedName) &&
        (!FitsName(sharedName, SharedMaterial::kMaxNameLength) || strcasecmp(sharedName, sharedMaterial->name) != 0))
        return;
    // An empty value is a reset: each parameter with a namesake in the shared material gets the
    // original back, whatever parameterName says.
    if (IsEmptyName(valueText)) {
        for (MaterialParameter& parameter : parameters)
            for (const MaterialParameter& original : sharedMaterial->parameters)
                if (strcasecmp(parameter.name, original.name) == 0) {
                    parameter = original;
                    break;
                }
        return;
    }
    if (IsEmptyName(parameterName) || !FitsName(parameterName, MaterialParameter::kMaxNameLength)) return;
    for (MaterialParameter& parameter : parameters) {
        if (strcasecmp(parameter.name, parameterName) != 0) continue;
        if (parameter.kind != MaterialParameter::kFloat && parameter.kind != MaterialParameter::kInt) return;
        // Parse is given the name followed by the value, so that text is rebuilt with the stored
        // spelling of the name.
        const std::string text = std::string(parameter.name) + " " + valueText;
        // Parsing into a copy keeps the present value intact when the text is rejected.
        MaterialParameter parsed = parameter;
        if (parsed.Parse(parameter.kind == MaterialParameter::kFloat ? "float" : "int", text.c_str())) {
            // The location belongs to the shader program, not to the text, and ApplyShader needs
            // it, so it is carried over.
            parsed.location = parameter.location;
            parameter = parsed;
        }
        return;
    }
}
