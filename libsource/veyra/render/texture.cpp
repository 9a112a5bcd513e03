// Texture handles, the key-ordered list of all texture data, lookups and the
// operations that swap what a handle points at.

#include "veyra/render/texture.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "veyra/render/renderapi.h"
#include "veyra/render/texture_internal.h"
#include "veyra/render/texturebudget.h"
#include "veyra/render/texturecontrollers.h"

namespace {

// Keeps shared texture data in one list ordered by a key computed from file name and palette rows,
// and lets light handles point at that data. Most handle methods go through Data(), which follows
// the handle to its texture data and gives null when there is none. Lookups narrow by key and then
// compare the real names and rows, since different textures can share a key. Changes to a
// texture's description or rows put it in the refresh queue instead of loading at once. Operations
// that swap a handle's target must clear or reassign the target before releasing the old data,
// because data that a safe pointer still reaches is not deleted.
constexpr uint32_t kKeyModulus = 2141413141u;

CVeyTexture* g_defaultTexture = nullptr;  // no operation fills it
bool g_batchFlag = true;

bool EqualIgnoringCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Null counts as fitting, so an optional file name can be left out; the limit itself is allowed.
bool Fits(const char* text) { return text == nullptr || std::strlen(text) <= CVeyTextureBasic::kMaxNameLength; }

uint32_t KeyStep(uint32_t key, uint32_t value) {
    // A zero key takes the value as it is, since multiplying would keep it at zero. "ab" gives 97,
    // then 97 * 98 = 9506; "ba" gives 9506 too, which is why a matching key alone proves nothing.
    key = key == 0 ? value : key * value;
    return key % kKeyModulus;
}

std::vector<CVeyTextureBasic*>& GroupOf(CVeyTextureBasic* texture) {
    // The flag and the group list must agree, so code that changes the flag has to move the
    // texture as well, as LeaveReservedGroup does.
    return texture->reservedGroup != 0 ? TextureSystem().reservedGroup : TextureSystem().normalGroup;
}

void Erase(std::vector<CVeyTextureBasic*>& list, CVeyTextureBasic* texture) {
    // Searches by pointer and does nothing when the texture is absent, so callers need not know
    // whether it is listed.
    list.erase(std::remove(list.begin(), list.end(), texture), list.end());
}

}  // namespace

TextureSystemState& TextureSystem() {
    static TextureSystemState state;
    return state;
}

void RegisterTexture(CVeyTextureBasic* texture) {
    TextureSystemState& state = TextureSystem();
    // The key is computed here and kept, so a texture whose file name or rows change must be
    // unregistered and registered again, or lookups will miss it. Registering does not check
    // whether the texture is already listed.
    texture->key = VeyTextureKey(texture->fileName.c_str(), texture->paletteRows, texture->paletteRowCount);
    // upper_bound places a texture after the others with the same key, so among equal keys the
    // earliest registered is found first.
    auto at = std::upper_bound(state.all.begin(), state.all.end(), texture->key,
                               [](uint32_t key, const CVeyTextureBasic* entry) { return key < entry->key; });
    state.all.insert(at, texture);
    GroupOf(texture).push_back(texture);
}

void UnregisterTexture(CVeyTextureBasic* texture) {
    TextureSystemState& state = TextureSystem();
    Erase(state.all, texture);
    Erase(state.normalGroup, texture);
    Erase(state.reservedGroup, texture);
}

void DequeueTexture(CVeyTextureBasic* texture) { Erase(TextureSystem().refreshQueue, texture); }

const std::vector<CVeyTextureBasic*>& VeyAllTextures() { return TextureSystem().all; }

uint32_t VeyTextureKey(const char* fileName, const int* rows, int count) {
    uint32_t key = 0;
    if (fileName != nullptr)
        for (const char* p = fileName; *p != '\0'; ++p)
            key = KeyStep(key, static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(*p))));
    // The position is part of each term, so the same row counts differently in different places:
    // rows 3 and 5 multiply the key by 3 and then by 1029.
    if (rows != nullptr)
        for (int i = 0; i < count; ++i)
            key = KeyStep(key, static_cast<uint32_t>(i) * 1024u + static_cast<uint32_t>(rows[i]));
    return key;
}

// Handles.
CVeyTexture::~CVeyTexture() {
    CVeyTexture* old = target.Get();
    // The handle's own safe pointer counts as a user, so it must be cleared first; otherwise
    // Release would see it and leave the data alive.
    target.Assign(nullptr);
    if (old != nullptr) Release(old);
}

CVeyTextureBasic* CVeyTexture::Data() {
    // Only one step is followed: a handle whose target is itself a plain handle gives null,
    // because AsBasic answers only for texture data.
    CVeyTexture* resolved = Resolve();
    return resolved != nullptr ? resolved->AsBasic() : nullptr;
}

void CVeyTexture::Release(CVeyTexture* texture) {
    if (texture == nullptr || texture->SafePointerCount() > 0) return;
    delete texture;
}

bool CVeyTexture::IsCubeMap() { return Data() != nullptr && Data()->cube != 0; }
bool CVeyTexture::IsMissing() {
    CVeyTextureBasic* data = Data();
    // A handle without data counts as missing, while built-in data never does, even with its
    // missing flag set.
    return data == nullptr || (data->missing != 0 && data->builtIn == 0);
}
// The diffuse and specular flags start at 1, so they mean something only once IsBumpMap has
// agreed. That check also guarantees that Data() is not null here.
bool CVeyTexture::IsDiffuseBumpMap() { return IsBumpMap() && Data()->isDiffuseBumpMap != 0; }
bool CVeyTexture::IsSpecularBumpMap() { return IsBumpMap() && Data()->isSpecularBumpMap != 0; }
bool CVeyTexture::IsBumpMap() {
    CVeyTextureBasic* data = Data();
    // The flag alone is not enough: the image must also have one byte per pixel.
    return data != nullptr && data->isBumpMap != 0 && data->bytesPerPixel == 1;
}
bool CVeyTexture::UsesGlobalAlpha() { return Data() != nullptr && Data()->useGlobalAlpha != 0; }
bool CVeyTexture::IsLoaded() { return Data() != nullptr && Data()->loaded != 0; }
bool CVeyTexture::IsEnvironmentMapped() { return Data() != nullptr && Data()->isEnvironmentMapped != 0; }
bool CVeyTexture::HasController() { return Data() != nullptr && Data()->controller != nullptr; }
void CVeyTexture::DisableDistortion() {
    if (Data() != nullptr && Data()->controller != nullptr) Data()->controller->distort = 0;
}
void CVeyTexture::EnableDistortion() {
    if (Data() != nullptr && Data()->controller != nullptr) Data()->controller->distort = 1;
}
CVeyFontInfo* CVeyTexture::GetFontInfo() { return Data() != nullptr ? Data()->fontInfo : nullptr; }
uint8_t* CVeyTexture::GetPixels() { return Data() != nullptr ? Data()->pixels : nullptr; }
const char* CVeyTexture::GetName() { return Data() != nullptr ? Data()->name.c_str() : nullptr; }
int CVeyTexture::GetWidth() { return Data() != nullptr ? Data()->width : 0; }
int CVeyTexture::GetHeight() { return Data() != nullptr ? Data()->height : 0; }
int CVeyTexture::GetBytesPerPixel() { return Data() != nullptr ? Data()->bytesPerPixel : 0; }
int CVeyTexture::GetNumX() { return Data() != nullptr ? Data()->numx : 0; }
int CVeyTexture::GetNumY() { return Data() != nullptr ? Data()->numy : 0; }
int CVeyTexture::GetClamp() { return Data() != nullptr ? Data()->clamp : 0; }
int CVeyTexture::GetCompressedSize() { return Data() != nullptr ? Data()->compressedSize : 0; }
int64_t CVeyTexture::GetCompressedBytes() { return Data() != nullptr ? Data()->compressedBytes : 0; }
int CVeyTexture::GetCompressedLevelSize(int levelWidth, int levelHeight) {
    if (Data() == nullptr) return 0;
    // Sizes are rounded up to whole 4x4 blocks of 16 bytes for four-byte pixels and 8 otherwise. A
    // 10x6 level takes 3 * 2 blocks, so 96 or 48 bytes; a 1x1 level still takes a full block.
    return (levelWidth + 3) / 4 * ((levelHeight + 3) / 4) * (Data()->bytesPerPixel == 4 ? 16 : 8);
}
int CVeyTexture::GetMipHeaderSize() { return Data() != nullptr && Data()->compressedKind == 3 ? 4 : 0; }
bool CVeyTexture::IsMipMapped() { return Data() != nullptr && Data()->mipmap != 0; }
bool CVeyTexture::IsFiltered() { return Data() != nullptr && Data()->filter != 0; }
bool CVeyTexture::MapsTexelsToPixels() { return Data() != nullptr && Data()->mapTexelsToPixels != 0; }
float CVeyTexture::GetBumpMapScaling() { return Data() != nullptr ? Data()->bumpMapScaling : 0.0f; }
float CVeyTexture::GetBumpIntensity() { return Data() != nullptr ? Data()->bumpIntensity : 0.0f; }
Vector CVeyTexture::GetSpecularColor() { return Data() != nullptr ? Data()->specularColor : Vector(); }
// Without data the answer is 7, the value the format field starts with, not 0.
int CVeyTexture::GetFormat() { return Data() != nullptr ? Data()->format : 7; }
int CVeyTexture::GetCompressedKind() { return Data() != nullptr ? Data()->compressedKind : 0; }

void CVeyTexture::SetFilter(bool on) {
    CVeyTextureBasic* data = Data();
    if (data == nullptr || (data->filter != 0) == on) return;
    data->filter = on ? 1 : 0;
    veyActiveTexture(0);
    // GL applies parameters to the texture bound on the active unit, so the bind has to come
    // first; -1 keeps the current frame.
    Bind(-1);
    constexpr int kTarget2D = 0, kMagFilter = 2, kMinFilter = 3, kNearest = 4, kLinear = 5;
    veyTexParameter(kTarget2D, kMinFilter, on ? kLinear : kNearest);
    veyTexParameter(kTarget2D, kMagFilter, on ? kLinear : kNearest);
}

void CVeyTexture::SetFrame(int index) {
    CVeyTextureBasic* data = Data();
    // An index outside the frames is ignored and the current GL name stays: with three names only
    // 0 to 2 have an effect.
    if (data != nullptr && index >= 0 && index < static_cast<int>(data->glNames.size()))
        data->currentGLName = data->glNames[static_cast<size_t>(index)];
}

uint32_t CVeyTexture::Upload(int mode, uint8_t* image) {
    CVeyTextureBasic* data = Data();
    if (data == nullptr) return 0;
    if (image == nullptr) return data->UploadToGL(mode);
    uint8_t* own = data->pixels;
    // The caller's image stands in for the texture's own pixels during the upload only. Restoring
    // the pointer afterwards keeps the texture from holding an image it was merely lent.
    data->pixels = image;
    const uint32_t name = data->UploadToGL(mode);
    data->pixels = own;
    return name;
}

void CVeyTexture::FreePixels() {
    CVeyTextureBasic* data = Data();
    if (data == nullptr || data->pixels == nullptr) return;
    VeyImageSize size{data->width, data->height, data->bytesPerPixel, data->compressedSize, data->compressedKind};
    VeyFreeImage(data->pixels, size, data->pixelsFromHook, false);
    data->pixels = nullptr;
    // This counts the bytes behind the pixel pointer, so it must be reset together with it.
    data->compressedBytes = 0;
}

void CVeyTexture::Bind(int frame) {
    CVeyTextureBasic* data = Data();
    if (data == nullptr) return;
    // A negative frame keeps whichever GL name is current.
    if (frame >= 0 && !data->glNames.empty()) SetFrame(frame);
    VeyBindTexture(data->currentGLName, data->cube != 0);
    if (data->controller != nullptr) data->controller->Update();
}

void CVeyTexture::LeaveReservedGroup() {
    CVeyTextureBasic* data = Data();
    if (data == nullptr || data->reservedGroup == 0) return;
    Erase(TextureSystem().reservedGroup, data);
    // The flag is cleared between the two list changes so that GroupOf names the group the texture
    // is really in.
    data->reservedGroup = 0;
    TextureSystem().normalGroup.push_back(data);
}

void CVeyTexture::Reload() {
    // Only handles can be pointed elsewhere, so a call on the texture data itself does nothing.
    if (AsBasic() != nullptr) return;
    CVeyTextureBasic* old = Data();
    if (old == nullptr) return;
    const std::string textureName = old->name;
    // With no file name given, the texture name serves as file name and no rows are passed. A
    // handle on recoloured data, or on data from a differently named file, therefore moves to the
    // plain texture of that name.
    CVeyTexture* fresh = VeyTextureFindOrCreate(textureName.c_str(), nullptr, nullptr, nullptr, 0, 0);
    if (fresh == old) return;
    // The target moves first, so this handle no longer counts as a user of the old data when
    // Release checks.
    target.Assign(fresh);
    Release(old);
}

// Changes the shared data itself, so every handle on it sees the new rows. Textures with
// pltReplacement set are refused, as are bad counts, missing rows and overlong names, all before
// anything is changed.
void CVeyTexture::SetPaletteRows(CVeyTexture* texture, const char* newFileName, const int* rows, int count) {
    CVeyTextureBasic* data = texture != nullptr ? texture->Data() : nullptr;
    if (data == nullptr || data->pltReplacement != 0) return;
    if (count < 0 || count > 256 || (count > 0 && rows == nullptr) || !Fits(newFileName)) return;
    if (newFileName != nullptr && newFileName[0] != '\0') data->fileName = newFileName;
    if (data->paletteRows == nullptr) data->paletteRows = new int[256];
    // All 256 entries are written, so rows left from an earlier, longer set cannot survive: after
    // a count of 2, entries 2 to 255 are zero.
    for (int i = 0; i < 256; ++i) data->paletteRows[i] = i < count ? rows[i] : 0;
    data->paletteRowCount = static_cast<int16_t>(count);
    // Recolouring through palette rows produces a four-byte image.
    data->bytesPerPixel = 4;
    // File name and rows feed the key, so the texture must be taken out and put back in its new
    // place. Removal goes by pointer, so it works although the rows have already changed.
    UnregisterTexture(data);
    RegisterTexture(data);
    VeyTextureQueueRefresh(data);
}

void CVeyTexture::SetEnvironmentMapped(CVeyTexture* texture, bool on) {
    CVeyTextureBasic* data = texture != nullptr ? texture->Data() : nullptr;
    if (data == nullptr) return;
    data->isEnvironmentMapped = on ? 1 : 0;
    // Switching on unloads the texture and queues it again, even if it was already on; switching
    // off changes only the flag.
    if (on) {
        data->Unload();
        VeyTextureQueueRefresh(data);
    }
}

// Points a handle at other texture data and carries the environment-mapped flag over. Gives 0 when
// the call is refused, the lookup fails or the same data comes back, and also when rows were
// passed and the new data is already loaded; otherwise 1.
int CVeyTexture::Replace(CVeyTexture* texture, const char* expectedName, const char* fileName,
                         const char* newFileName, const int* rows, int count) {
    CVeyTextureBasic* old = texture != nullptr ? texture->Data() : nullptr;
    if (old == nullptr || texture->AsBasic() != nullptr) return 0;
    const bool expected = expectedName != nullptr && expectedName[0] != '\0';
    if (expected && !EqualIgnoringCase(old->name, expectedName)) return 0;
    // The flag and the name are copied now because the old data may be deleted before they are
    // needed.
    const bool environmentMapped = old->isEnvironmentMapped != 0;
    std::string useName = old->name;
    std::string useFile;
    bool released = false;
    auto releaseOld = [&] {
        // Clearing the target first lets Release delete the data if no other safe pointer reaches
        // it.
        texture->target.Assign(nullptr);
        Release(old);
        released = true;
    };
    if (newFileName != nullptr && newFileName[0] != '\0') {
        useFile = newFileName;
        // For the same file the old data is let go before the lookup, so that it is not simply
        // found again when this handle was its last user.
        if (EqualIgnoringCase(old->fileName, newFileName)) releaseOld();
    } else {
        if (expected) {
            releaseOld();
            useName = expectedName;
        }
        // An empty file name makes the lookup use the texture name as the file name.
        useFile = fileName != nullptr ? fileName : "";
    }
    CVeyTexture* result = VeyTextureFindOrCreate(useName.c_str(), nullptr, useFile.c_str(), rows, count, 0);
    SetEnvironmentMapped(result, environmentMapped);
    // Once released, the old pointer may be stale, and a new texture could even have the same
    // address, so it is compared only while still held.
    if (!released && result == old) return 0;
    texture->target.Assign(result);
    if (!released) Release(old);
    if (result == nullptr) return 0;
    return count == 0 || rows == nullptr || !result->IsLoaded() ? 1 : 0;
}

// Lookups.
CVeyTextureBasic* VeyTextureFind(const char* name, const char* fileName, const int* rows, int count,
                                 int matchByName) {
    const std::vector<CVeyTextureBasic*>& all = TextureSystem().all;
    // By name, the whole list is scanned, since it is ordered by key and not by name; the first
    // match is returned whatever its rows.
    if (fileName == nullptr || matchByName != 0) {
        if (name == nullptr) return nullptr;
        for (CVeyTextureBasic* texture : all)
            if (EqualIgnoringCase(texture->name, name)) return texture;
        return nullptr;
    }
    const uint32_t key = VeyTextureKey(fileName, rows, count);
    auto it = std::lower_bound(all.begin(), all.end(), key,
                               [](const CVeyTextureBasic* entry, uint32_t k) { return entry->key < k; });
    // Starts at the first entry with this key and visits each one that shares it, because
    // unrelated names can collide.
    for (; it != all.end() && (*it)->key == key; ++it) {
        CVeyTextureBasic* texture = *it;
        if (!EqualIgnoringCase(texture->fileName, fileName)) continue;
        // With a count of 0 the rows are not compared, so a recoloured texture can be returned
        // when the keys agree: a single row 1 multiplies the key by 1 and leaves it unchanged.
        if (count != 0) {
            if (texture->paletteRowCount != count || texture->paletteRows == nullptr || rows == nullptr) continue;
            if (!std::equal(rows, rows + count, texture->paletteRows)) continue;
        }
        return texture;
    }
    return nullptr;
}

CVeyTexture* VeyTextureFindOrCreate(const char* name, CVeyTexture* existing, const char* fileName, const int* rows,
                                    int count, int matchByName) {
    if (existing != nullptr) {
        CVeyTextureBasic* data = existing->Resolve() != nullptr ? existing->Resolve()->AsBasic() : nullptr;
        // This branch allocates a handle, while the rest of the function returns the shared data
        // itself.
        return data != nullptr ? new CVeyTexture(data) : nullptr;
    }
    if (name == nullptr || !Fits(name) || !Fits(fileName) || count < 0 || count > 256) return nullptr;
    const char* file = fileName != nullptr && fileName[0] != '\0' ? fileName : name;
    CVeyTextureBasic* found = VeyTextureFind(name, file, nullptr, 0, matchByName);
    // A texture without rows is accepted even when the caller asked for some, and a recoloured one
    // found by the first search is passed over here. Rows only steer the search: they are not
    // applied to the returned texture, which takes SetPaletteRows.
    if (found != nullptr && found->paletteRowCount == 0) return found;
    found = VeyTextureFind(name, file, rows, count, matchByName);
    if (found != nullptr) return found;
    auto* texture = new CVeyTextureBasic(name, file);
    // The description is read before queueing, so its settings are in place when the refresh loads
    // the image.
    texture->LoadDescription(file);
    VeyTextureQueueRefresh(texture);
    return texture;
}

CVeyTexture* VeyTextureAcquire(const char* name, const char* fileName, int matchByName) {
    // The first call finds or creates the shared data and the second wraps it in a new handle, so
    // two acquisitions of one name give separate handles on the same data.
    CVeyTexture* data = VeyTextureFindOrCreate(name, nullptr, fileName, nullptr, 0, matchByName);
    if (data == nullptr) return nullptr;
    return VeyTextureFindOrCreate(name, data, fileName, nullptr, 0, matchByName);
}

CVeyTexture* VeyNullTexture() { return VeyTextureAcquire("NullTex", nullptr, 0); }

void VeyTextureReadDescription(CVeyTexture* texture, const char* fileName) {
    // The same steps as Data(), written out because that method is protected.
    CVeyTextureBasic* data = texture != nullptr && texture->Resolve() != nullptr ? texture->Resolve()->AsBasic()
                                                                                  : nullptr;
    if (data == nullptr || fileName == nullptr) return;
    data->LoadDescription(fileName);
    VeyTextureQueueRefresh(data);
}

void VeyTextureApplyDescriptionLine(CVeyTexture* texture, const char* line) {
    CVeyTextureBasic* data = texture != nullptr && texture->Resolve() != nullptr ? texture->Resolve()->AsBasic()
                                                                                  : nullptr;
    if (data == nullptr || line == nullptr) return;
    // Without a stream, a key that expects a list of value lines has none to read.
    data->ParseDescriptionLine(line, nullptr);
    VeyTextureQueueRefresh(data);
}

void VeyTextureSetAnimated(CVeyTexture* texture, bool on) {
    CVeyTextureBasic* data = texture != nullptr && texture->Resolve() != nullptr ? texture->Resolve()->AsBasic()
                                                                                  : nullptr;
    if (data != nullptr && data->controller != nullptr) data->controller->active = on ? 1 : 0;
}

uint32_t VeyTextureGLName(CVeyTexture* texture) {
    CVeyTextureBasic* data = texture != nullptr && texture->Resolve() != nullptr ? texture->Resolve()->AsBasic()
                                                                                  : nullptr;
    return data != nullptr ? data->currentGLName : 0;
}

void VeyBindTexture(uint32_t glName, bool cube) {
    constexpr int kCubeCapability = 12, kKind2D = 4, kKindCube = 12;
    // In fixed-function GL an enabled cube map takes precedence over a 2D texture on the same
    // unit, so a 2D bind must switch it off.
    if (cube)
        veyEnable(kCubeCapability);
    else
        veyDisable(kCubeCapability);
    veyBindTexture(cube ? kKindCube : kKind2D, glName);
    // Every call counts, including one that binds the same name again.
    ++TextureSystem().binds;
}

int VeyTextureBindCount() { return TextureSystem().binds; }

void VeyReleaseDefaultTexture() {
    CVeyTexture* texture = g_defaultTexture;
    // The slot is emptied before the release, so it never holds a deleted texture; Release accepts
    // null, so an empty slot needs no check.
    g_defaultTexture = nullptr;
    CVeyTexture::Release(texture);
}

void VeyBatchLoadBegin() { g_batchFlag = false; }
void VeyBatchLoadEnd() { g_batchFlag = true; }
