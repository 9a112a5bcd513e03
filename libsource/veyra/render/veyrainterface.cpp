/*
 * Connects the engine's resource and image hooks to the resource manager through the typed
 * holders. A load demands a holder and returns only its data pointer; the later close or free
 * finds the holder again with VeyraFindOwner and gives the demand back, so a successful load needs
 * its own matching release. Models and layered textures share one listed holder per name, while
 * the other kinds get a new holder for each load. CVeyraInterface installs the hooks when
 * constructed and empties both lists when destroyed.
 */
#include "veyra/render/veyrainterface.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "veyra/render/console.h"
#include "veyra/render/imagereaders.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/texture.h"
#include "veyra/render/texturebudget.h"
#include "veyra/render/veyraholders.h"

int g_nMaxTexMem = 16777216;

namespace {

ConsoleFunc g_maxTexMemEntry("g_nMaxTexMem", &g_nMaxTexMem);

// Compared with the number Exists writes as a resource's source, so these must agree with the
// resource manager's codes. ChooseImageType uses 0 for not available.
constexpr uint32_t kSourceKeyFiles = 1;
constexpr uint32_t kSourceDirectory = 2;
constexpr uint32_t kSourceEncapsulated = 3;

// The position in this list is the palette index passed to VeyLoadPalette, so the order matters.
const char* const kPaletteNames[] = {"pal_skin01",  "pal_hair01",  "pal_armor01", "pal_armor02",
                                     "pal_cloth01", "pal_leath01", "pal_tattoo01"};

std::string LowerName(const CResRef& name) {
    std::string text(name.Text(), static_cast<size_t>(name.GetLength()));
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Holders kept by name while open, sorted ascending by lower-cased name. A
// holder counts its opens and leaves its list with the last.
template <class Holder>
class HolderList {
public:
    // LowerBound can stop on a later name, hence the test for equality: with a and c listed, a
    // search for b lands on c and gives null.
    Holder* Find(const std::string& lowerName) const {
        const auto at = LowerBound(lowerName);
        return at != items_.end() && LowerName((*at)->GetName()) == lowerName ? *at : nullptr;
    }
    void Insert(Holder* holder) { items_.insert(LowerBound(LowerName(holder->GetName())), holder); }
    void Remove(Holder* holder) {
        const auto at = std::find(items_.begin(), items_.end(), holder);
        if (at != items_.end()) items_.erase(at);
    }
    bool Contains(const Holder* holder) const { return std::find(items_.begin(), items_.end(), holder) != items_.end(); }
    // Releases and deletes every holder, first to last.
    void DeleteAll() {
        // The list is emptied before the first delete, so it holds no pointer to a holder already
        // destroyed.
        std::vector<Holder*> items;
        items.swap(items_);
        for (Holder* holder : items) delete holder;  // the destructor releases every demand
    }
    int Count() const { return static_cast<int>(items_.size()); }

private:
    typename std::vector<Holder*>::const_iterator LowerBound(const std::string& lowerName) const {
        return std::find_if(items_.begin(), items_.end(),
                            [&](const Holder* item) { return LowerName(item->GetName()) >= lowerName; });
    }
    std::vector<Holder*> items_;  // owned
};

HolderList<CVeyraModel>& OpenModels() {
    static HolderList<CVeyraModel> list;
    return list;
}

HolderList<CVeyraLayeredTexture>& LayeredTextures() {
    static HolderList<CVeyraLayeredTexture> list;
    return list;
}

// Does no range check of its own; callers test ValidSlot first.
std::string& Slot(int slot) {
    static std::string slots[CVeyraInterface::kResourceFileSlots];
    return slots[slot];
}

bool ValidSlot(int slot) { return slot >= 0 && slot < CVeyraInterface::kResourceFileSlots; }

// Opens one more demand on a listed holder of the name, or on a new one that
// is then listed; null when the demand fails.
template <class Holder>
Holder* DemandListed(HolderList<Holder>& list, const char* name) {
    // The name is cut as the holder's own name will be. Without this, a longer name would not
    // match its listed holder and would be listed again.
    const std::string lowerName = LowerName(VeyraHolderName(name));
    Holder* holder = list.Find(lowerName);
    const bool listed = holder != nullptr;
    if (!listed) holder = new Holder(name, false);
    if (holder->Demand()) {
        if (!listed) list.Insert(holder);
        return holder;
    }
    // A listed holder that other users still hold stays for them.
    if (listed && holder->IsDemanded()) return nullptr;
    // This holder has no demand left, so it can go; a further call for the name then starts with a
    // new one.
    if (listed) list.Remove(holder);
    delete holder;
    return nullptr;
}

// Gives one demand back; the holder leaves its list and goes with the last.
template <class Holder>
void ReleaseListed(HolderList<Holder>& list, Holder* holder) {
    holder->Release();
    if (holder->IsDemanded()) return;
    list.Remove(holder);
    delete holder;
}

template <class Holder>
Holder* DemandNew(const char* name) {
    // The holder is not listed. Once a loader has returned the data pointer, the owner table is
    // what still leads to it.
    auto* holder = new Holder(name, false);
    if (holder->Demand()) return holder;
    delete holder;
    return nullptr;
}

void ReleaseAndDelete(CVeyraHolder* holder) {
    holder->Release();
    if (!holder->IsDemanded()) delete holder;
}

}  // namespace

CVeyraInterface::CVeyraInterface() {
    VeyResourceOpenHook = &CVeyraInterface::OpenResource;
    VeyResourceCloseHook = &CVeyraInterface::CloseResource;
    VeyLoadTGAHook = &CVeyraInterface::LoadTGA;
    VeyLoadCompressedHook = &CVeyraInterface::LoadCompressed;
    VeyLoad4PCHook = &CVeyraInterface::Load4PC;
    VeyLoadPLTHook = &CVeyraInterface::LoadPLT;
    VeyFreeImageHook = &CVeyraInterface::FreeImage;
    VeyFreePLTHook = &CVeyraInterface::FreePLT;
    VeyTGAInfoHook = &CVeyraInterface::GetTGAInfo;
    Vey4PCInfoHook = &CVeyraInterface::Get4PCInfo;
    for (int index = 0; index < static_cast<int>(std::size(kPaletteNames)); ++index)
        VeyLoadPalette(index, kPaletteNames[index]);
    VeySetMaxTextureMemory(g_nMaxTexMem);
}

// Listed holders go however many opens remain, and their owner table entries go with them. Holders
// made by DemandNew are in neither list and are not touched.
CVeyraInterface::~CVeyraInterface() {
    LayeredTextures().DeleteAll();
    OpenModels().DeleteAll();
    VeyFreePalettes();
}

int CVeyraInterface::AddResourceFile(int slot, const char* path) {
    if (!ValidSlot(slot) || path == nullptr || path[0] == '\0' || g_pExoResMan == nullptr) return 0;
    if (!g_pExoResMan->AddEncapsulatedResourceFile(CExoString(path))) return 0;
    // Recorded only after the manager has accepted the file, since RemoveResourceFile hands this
    // same path back. An earlier path in the slot is not removed here; SetResourceFile does that
    // first.
    Slot(slot) = path;
    return 1;
}

int CVeyraInterface::RemoveResourceFile(int slot) {
    if (!ValidSlot(slot)) return 0;
    // An empty slot counts as removed, which lets SetResourceFile fill a slot for the first time.
    if (Slot(slot).empty()) return 1;
    if (g_pExoResMan == nullptr || !g_pExoResMan->RemoveEncapsulatedResourceFile(CExoString(Slot(slot).c_str())))
        return 0;
    Slot(slot).clear();
    return 1;
}

// The old file goes before the new one is tried. With a null or empty path, or one the manager
// refuses, the slot ends up empty and the result is 0.
int CVeyraInterface::SetResourceFile(int slot, const char* path) {
    if (!RemoveResourceFile(slot) || !ValidSlot(slot)) return 0;
    return AddResourceFile(slot, path);
}

const char* CVeyraInterface::GetResourceFile(int slot) { return ValidSlot(slot) ? Slot(slot).c_str() : ""; }

// Picks the type by source first and by format second. A folder beats the rest, in the order KTX,
// DDS, 4PC, TGA; then encapsulated files are searched for the last three types, then key files. So
// a TGA in an encapsulated file wins over a DDS in the key files.
uint16_t CVeyraInterface::ChooseImageType(const char* name, bool allowKTX, bool allowDDS, bool allow4PC,
                                          bool allowTGA) {
    if (name == nullptr || g_pExoResMan == nullptr) return kNoImageType;
    const CResRef resRef = VeyraHolderName(name);
    struct Candidate {
        uint16_t type;
        bool allowed;
        uint32_t source = 0;
    };
    Candidate candidates[] = {
        {kResTypeKTX, allowKTX}, {kResTypeDDS, allowDDS}, {kResType4PC, allow4PC}, {kResTypeTGA, allowTGA}};
    // Source 0 matches none of the searches below, so a type that is barred or not found drops
    // out.
    for (Candidate& candidate : candidates)
        if (!candidate.allowed || !g_pExoResMan->Exists(resRef, candidate.type, &candidate.source))
            candidate.source = 0;
    for (const Candidate& candidate : candidates)
        if (candidate.source == kSourceDirectory) return candidate.type;
    // A KTX is only taken from a folder.
    for (uint32_t source : {kSourceEncapsulated, kSourceKeyFiles})
        for (size_t i = 1; i < std::size(candidates); ++i)
            if (candidates[i].source == source) return candidates[i].type;
    return kNoImageType;
}

// The type may have a leading dot and any case: ".mdl" becomes "MDL". A model shares its listed
// holder with other opens of the name, while the other types get a new holder each time. For a TGA
// the result is the pixels and their size, not the whole file. An unknown type gives null and
// leaves size unwritten.
void* CVeyraInterface::OpenResource(const char* name, const char* type, int* size) {
    if (name == nullptr || type == nullptr || size == nullptr) return nullptr;
    std::string typeText(type[0] == '.' ? type + 1 : type);
    for (char& c : typeText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    if (typeText == "MDL") {
        CVeyraModel* model = DemandListed(OpenModels(), name);
        if (model == nullptr) model = DemandListed(OpenModels(), name);  // once more, with a fresh holder
        if (model == nullptr) return nullptr;
        *size = static_cast<int>(model->GetSize());
        return model->GetData();
    }
    if (typeText == "TXI" || typeText == "SHD" || typeText == "MTR") {
        void* data = nullptr;
        uint32_t bytes = 0;
        if (typeText == "TXI") {
            if (auto* holder = DemandNew<CVeyraTXI>(name)) data = holder->GetData(), bytes = holder->GetSize();
        } else if (typeText == "SHD") {
            if (auto* holder = DemandNew<CVeyraShader>(name)) data = holder->GetData(), bytes = holder->GetSize();
        } else if (auto* holder = DemandNew<CVeyraMTR>(name)) {
            data = holder->GetData(), bytes = holder->GetSize();
        }
        if (data == nullptr) return nullptr;
        *size = static_cast<int>(bytes);
        return data;
    }
    if (typeText == "TGA") {
        auto* texture = DemandNew<CVeyraTexture>(name);
        if (texture == nullptr) return nullptr;
        *size = static_cast<int>(texture->GetPixelDataSize());
        return texture->GetPixels();
    }
    return nullptr;
}

void CVeyraInterface::CloseResource(void* data) {
    // A null or unknown pointer gives a record of type 0 and falls through to the default. The
    // recorded type comes from the holder's own GetTypeId, which is what makes the cast to
    // CVeyraModel valid.
    const VeyraOwnerRecord owner = VeyraFindOwner(data);
    switch (owner.type) {
    case kResTypeMDL: {
        auto* model = static_cast<CVeyraModel*>(owner.holder);
        if (OpenModels().Contains(model)) ReleaseListed(OpenModels(), model);
        else ReleaseAndDelete(model);
        break;
    }
    case kResTypeTXI:
    case kResTypeSHD:
    case kResTypeMTR:
        ReleaseAndDelete(owner.holder);
        break;
    default:
        break;  // a TGA opened here is given back through FreeImage
    }
}

uint8_t* CVeyraInterface::LoadTGA(const char* name, int* width, int* height, int* bytesPerPixel) {
    if (name == nullptr || width == nullptr || height == nullptr || bytesPerPixel == nullptr) return nullptr;
    auto* texture = DemandNew<CVeyraTexture>(name);
    if (texture == nullptr) return nullptr;
    int bits = 0;
    // Accept has already limited the depth to 8, 24 or 32 bits, so the division gives 1, 3 or 4
    // bytes.
    texture->GetInfo(*width, *height, bits);
    *bytesPerPixel = bits / 8;
    return texture->GetPixels();
}

uint8_t* CVeyraInterface::LoadCompressed(const char* name, int* kind, int* width, int* height, int* blockKind,
                                         int* topLevelSize, float* alphaMean, int64_t* bytesAvailable) {
    if (name == nullptr || kind == nullptr || width == nullptr || height == nullptr || blockKind == nullptr ||
        topLevelSize == nullptr || alphaMean == nullptr || bytesAvailable == nullptr)
        return nullptr;
    // All four types compete although only DDS and KTX are loaded here. When a TGA or 4PC has the
    // better source, such as a TGA in a folder against a DDS in the key files, the result is null.
    const uint16_t type = ChooseImageType(name, true, true, true, true);
    CVeyraCompressedTexture* texture = nullptr;
    if (type == kResTypeDDS) texture = DemandNew<CVeyraCompressedTextureDDS>(name);
    else if (type == kResTypeKTX) texture = DemandNew<CVeyraCompressedTextureKTX>(name);
    if (texture == nullptr) return nullptr;
    uint8_t block = 0;
    // Starts from the caller's value, so that value survives if GetInfo does not set one.
    float alpha = *alphaMean;
    texture->GetInfo(*width, *height, block, *topLevelSize, alpha);
    *blockKind = block;
    *alphaMean = alpha;
    *kind = texture->GetKind();
    *bytesAvailable = texture->GetBytesAvailable();
    return texture->GetData();
}

uint8_t* CVeyraInterface::Load4PC(const char* name, int* width, int* height, float* alphaMean, int* format) {
    if (name == nullptr || width == nullptr || height == nullptr || alphaMean == nullptr || format == nullptr)
        return nullptr;
    // A TGA from a better source wins over the 4PC and makes this return null; at equal source the
    // 4PC comes first. DDS and KTX are not considered.
    if (ChooseImageType(name, false, false, true, true) != kResType4PC) return nullptr;
    auto* texture = DemandNew<CVeyra16BitTexture>(name);
    if (texture == nullptr) return nullptr;
    uint32_t words[4] = {};
    texture->GetInfo(words);
    *width = static_cast<int>(words[0]);
    *height = static_cast<int>(words[1]);
    // The third word holds the bits of a float, so they are copied, not converted: 0x3F800000
    // becomes 1.0, where a cast would give 1065353216.
    std::memcpy(alphaMean, &words[2], sizeof *alphaMean);
    *format = static_cast<int>(words[3]);
    return texture->GetPixels();
}

uint8_t* CVeyraInterface::LoadPLT(const char* name, int* width, int* height, uint32_t* thirdWord) {
    if (name == nullptr || width == nullptr || height == nullptr || thirdWord == nullptr) return nullptr;
    // Loads of one name share a holder and its pixels, and each load needs its own FreePLT.
    CVeyraLayeredTexture* texture = DemandListed(LayeredTextures(), name);
    if (texture == nullptr) return nullptr;
    texture->GetInfo(*width, *height, *thirdWord);
    return texture->GetPixels();
}

void CVeyraInterface::FreePLT(uint8_t* pixels, int /*width*/, int /*height*/) {
    const VeyraOwnerRecord owner = VeyraFindOwner(pixels);
    if (owner.type != kResTypePLT) return;
    auto* texture = static_cast<CVeyraLayeredTexture*>(owner.holder);
    if (LayeredTextures().Contains(texture)) ReleaseListed(LayeredTextures(), texture);
    else ReleaseAndDelete(texture);
}

// The size and depth arguments choose which resource types may be released, and the recorded type
// must agree. They have to describe the image as it was loaded: a TGA pointer passed with
// bytesPerPixel 2 releases nothing and its holder stays demanded.
void CVeyraInterface::FreeImage(uint8_t* pixels, int /*width*/, int /*height*/, int bytesPerPixel,
                                int compressedSize, int kind) {
    const VeyraOwnerRecord owner = VeyraFindOwner(pixels);
    if (owner.holder == nullptr) return;
    if (compressedSize != 0) {
        if (kind < 1 || kind > 3) return;
        if (owner.type == kResTypeDDS || owner.type == kResTypeKTX) ReleaseAndDelete(owner.holder);
    } else if (bytesPerPixel == 2) {
        if (owner.type == kResType4PC) ReleaseAndDelete(owner.holder);
    } else if (owner.type == kResTypeTGA) {
        ReleaseAndDelete(owner.holder);
    }
}

int CVeyraInterface::GetTGAInfo(const char* name, int* width, int* height, int* bytesPerPixel) {
    // A longer name is refused because the holder would cut it and could then describe a different
    // resource.
    if (name == nullptr || std::strlen(name) > 16 || width == nullptr || height == nullptr ||
        bytesPerPixel == nullptr)
        return 0;
    CVeyraTexture texture(name, false);
    uint8_t header[18];
    // Reads just the 18-byte TGA header, without a demand, so there is no owner entry and nothing
    // for the caller to free. Width and height are stored low byte first: bytes 0x00 and 0x02 give
    // 512.
    if (texture.GetRes() == nullptr || !texture.GetRes()->ReadRaw(sizeof header, header)) return 0;
    *width = header[12] | (header[13] << 8);
    *height = header[14] | (header[15] << 8);
    *bytesPerPixel = header[16] / 8;
    return 1;
}

int CVeyraInterface::Get4PCInfo(const char* name, uint32_t* words) {
    if (name == nullptr || std::strlen(name) > 16 || words == nullptr) return 0;
    CVeyra16BitTexture texture(name, false);
    uint8_t header[16];
    if (texture.GetRes() == nullptr || !texture.GetRes()->ReadRaw(sizeof header, header)) return 0;
    // Builds each word from its bytes, lowest first, whatever the byte order of the machine: 0x00
    // 0x01 0x00 0x00 gives 256. Widening to uint32_t before the shift keeps a high top byte out of
    // a signed int's sign bit.
    for (int i = 0; i < 4; ++i)
        words[i] = uint32_t{header[4 * i]} | (uint32_t{header[4 * i + 1]} << 8) |
                   (uint32_t{header[4 * i + 2]} << 16) | (uint32_t{header[4 * i + 3]} << 24);
    return 1;
}

// Counts holders, not opens: a model opened three times under one name counts once.
int CVeyraInterface::OpenModelCount() { return OpenModels().Count(); }
int CVeyraInterface::LayeredTextureCount() { return LayeredTextures().Count(); }
