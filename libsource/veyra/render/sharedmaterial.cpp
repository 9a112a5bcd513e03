// Shared materials: MTR texts loaded once by name, kept in a list sorted by
// name ignoring case, and freed with their last user; and the typed shader
// parameters they carry.

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "veyra/render/enginetext.h"
#include "veyra/render/imagereaders.h"
#include "veyra/render/material.h"
#include "veyra/render/material_internal.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/resourcestream.h"

using namespace material_internal;

namespace {

// Parses a material's text line by line into texture names, shader names and parameters, and hands
// out one shared object per name. A request first searches the list by binary search. On a miss it
// reads the resource, resolves the shader program with its uniform locations, acquires the
// textures, and only then inserts the finished material in name order. The searches and the
// insertion rely on the same case-insensitive order, so a material's name must not change while it
// is listed. Dropping the last user takes the material out of the list and deletes it, which
// releases its textures.
List<SharedMaterial*>& SharedList() {
    static List<SharedMaterial*> list;
    return list;
}

bool Equal(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The first entry that does not order before the name: the range keeps its
// lower half, middle included, while the name orders before or equal.
int SearchIndex(const List<SharedMaterial*>& list, const char* name) {
    // Needs at least one entry. A name that orders after every entry still yields the last index,
    // so the caller must compare the names itself.
    int low = 0;
    int high = list.count - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (strcasecmp(name, list[middle]->name) <= 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// After every entry that orders before or equal to the name.
int InsertIndex(const List<SharedMaterial*>& list, const char* name) {
    int low = 0;
    // The range ends one past the last entry, unlike in SearchIndex, so a name that orders last
    // gets the index equal to the count and is appended.
    int high = list.count;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (strcasecmp(list[middle]->name, name) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// "texture0" to "texture14": the index, else -1.
int TextureKeywordIndex(const std::string& keyword) {
    // The whole word is compared, so "texture1" never matches "texture10", and "texture01" gives
    // -1.
    for (int i = 0; i < SharedMaterial::kTextureCount; ++i)
        if (Equal(keyword, ("texture" + std::to_string(i)).c_str())) return i;
    return -1;
}

// The one-word value after the keyword into a name field; a missing or overlong word changes nothing.
void ReadNameValue(const char* value, char* field, size_t maxLength) {
    std::string word;
    if (NextWord(value, word)) CopyBoundedName(field, maxLength, word.c_str());
}

}  // namespace

int VeyRenderHintFromName(const char* word) {
    return word != nullptr && strcasecmp(word, "NormalAndSpecMapped") == 0 ? 2 : 1;
}

bool MaterialParameter::Parse(const char* typeWord, const char* nameAndValues) {
    if (typeWord == nullptr) return false;
    const bool isFloat = strcasecmp(typeWord, "float") == 0;
    if (!isFloat && strcasecmp(typeWord, "int") != 0) return false;
    const char* cursor = nameAndValues;
    std::string parsedName;
    if (!NextWord(cursor, parsedName) || parsedName.size() > kMaxNameLength) return false;
    if (isFloat) {
        float read[4] = {0, 0, 0, 0};
        // The number of values read becomes the count and the rest stay zero: "tint 0.5 1" stores
        // 0.5, 1, 0, 0 with a count of 2.
        const int found = std::sscanf(cursor, "%f %f %f %f", &read[0], &read[1], &read[2], &read[3]);
        if (found < 1) return false;
        std::memcpy(values, read, sizeof(values));
        count = static_cast<int16_t>(found);
        kind = kFloat;
    } else {
        int read = 0;
        if (std::sscanf(cursor, "%d", &read) != 1) return false;
        intValue = read;
        count = 1;
        kind = kInt;
    }
    // The members are written only after every check has passed, so a refused line leaves the
    // parameter as it was. The length check above bounds this copy to kMaxNameLength characters
    // plus the terminator.
    std::memcpy(name, parsedName.c_str(), parsedName.size() + 1);
    return true;
}

const List<SharedMaterial*>& SharedMaterial::Loaded() { return SharedList(); }

SharedMaterial::~SharedMaterial() {
    for (SafePointer<CVeyTexture>& texture : textures) ReleaseSlot(texture);
}

void SharedMaterial::ParseLine(const char* line) {
    if (line == nullptr) return;
    const char* cursor = line;
    std::string keyword;
    if (!NextWord(cursor, keyword)) return;
    // "bitmap" and "texture0" share slot 0, so when a text has both, the later usable line wins.
    const int textureIndex = Equal(keyword, "bitmap") ? 0 : TextureKeywordIndex(keyword);
    if (textureIndex >= 0) {
        ReadNameValue(cursor, textureNames[textureIndex], kMaxNameLength);
    } else if (Equal(keyword, "renderhint")) {
        std::string word;
        if (NextWord(cursor, word)) renderHint = VeyRenderHintFromName(word.c_str());
    } else if (Equal(keyword, "customShaderVS")) {
        ReadNameValue(cursor, customShaderVS, kMaxNameLength);
    } else if (Equal(keyword, "customShaderFS")) {
        ReadNameValue(cursor, customShaderFS, kMaxNameLength);
    } else if (Equal(keyword, "parameter")) {
        std::string type;
        MaterialParameter parameter;
        // The type word must be taken first: that moves the cursor on to the name and values that
        // Parse expects.
        if (NextWord(cursor, type) && parameter.Parse(type.c_str(), cursor)) parameters.Add(parameter);
    }
}

// Returns null for a refused name or a missing resource. The user count is not touched here,
// though DropUser lowers it.
SharedMaterial* SharedMaterial::Get(const char* name) {
    if (IsEmptyName(name) || IsNullName(name) || std::strlen(name) > kMaxNameLength) return nullptr;
    List<SharedMaterial*>& list = SharedList();
    if (list.count > 0) {
        SharedMaterial* candidate = list[SearchIndex(list, name)];
        // The search returns a nearby entry even without a match, so only this comparison decides
        // whether the material is already loaded.
        if (strcasecmp(candidate->name, name) == 0) return candidate;
    }
    // Nothing is remembered for a name without a resource: the next request reads again.
    if (!VeyIsPlainResourceName(name)) return nullptr;
    OpenResource* stream = VeyResourceOpen(name, "mtr", nullptr, true);
    if (stream == nullptr) return nullptr;
    auto* material = new SharedMaterial;
    while (const char* line = VeyResourceReadLineFrom(stream)) material->ParseLine(line);
    VeyResourceClose(stream);

    std::memcpy(material->name, name, std::strlen(name) + 1);
    // A custom program needs both shader names; with only one of them the program is not requested
    // and no parameter location is looked up.
    if (material->customShaderVS[0] != '\0' && material->customShaderFS[0] != '\0') {
        material->program = veyGetCustomProgram(material->customShaderVS, material->customShaderFS);
        if (material->program != nullptr)
            for (MaterialParameter& parameter : material->parameters)
                parameter.location = veyGetUniformLocation(material->program, parameter.name);
    }
    // Textures are acquired after the whole text has been read, so a slot named twice loads only
    // its final name.
    for (int i = 0; i < kTextureCount; ++i)
        if (material->textureNames[i][0] != '\0')
            SetSlot(material->textures[i], AcquireNamedTexture(material->textureNames[i]));
    list.InsertAt(InsertIndex(list, material->name), material);
    return material;
}

void SharedMaterial::DropUser(SharedMaterial* material) {
    if (material == nullptr) return;
    // A count going from 2 to 1 keeps the material; going from 1 to 0 frees it.
    if (--material->userCount > 0) return;
    // The list holds plain pointers, so the entry must go before the delete; otherwise the next
    // search would read the name of a freed material.
    SharedList().Remove(material);
    delete material;
}
