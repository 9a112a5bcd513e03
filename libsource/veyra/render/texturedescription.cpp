// Texture descriptions: the TXI keys of a texture, its font metrics and the
// keys its controller reads.

#include <algorithm>
#include <cstring>

#include "veyra/render/enginetext.h"
#include "veyra/render/imagereaders.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/texture.h"
#include "veyra/render/texturecontrollers.h"

namespace {

// Limits of values that size buffers or shift pixel sizes.
constexpr int16_t kMaxDownsampleLevel = 15;
// Bounds the blank image LoadPixels makes for a controller: at 2048 x 2048 with 4 bytes per pixel
// it takes 16 MiB.
constexpr int16_t kMaxDefaultSide = 2048;

// Does no check of its own: the line must already have matched the keyword, or the pointer could
// pass the end of the string. The result points into the line and lives only as long as it does.
const char* ValueOf(const char* line, const char* keyword) { return line + std::strlen(keyword); }

bool Key(const char* line, const char* keyword) { return VeyIsKeyword(line, keyword); }

// Like the other typed helpers, tests the key itself, so a caller can run one line through a whole
// row of them; a line with another key leaves the field as it was.
void ParseShortKey(const char* line, const char* keyword, int16_t& field) {
    if (Key(line, keyword)) VeyParseShort(ValueOf(line, keyword), field);
}
void ParseBoolKey(const char* line, const char* keyword, uint8_t& field) {
    if (Key(line, keyword)) VeyParseBoolByte(ValueOf(line, keyword), field);
}
void ParseFloatKey(const char* line, const char* keyword, float& field) {
    if (Key(line, keyword)) VeyParseFloat(ValueOf(line, keyword), field);
}
void ParseIntKey(const char* line, const char* keyword, int& field) {
    if (Key(line, keyword)) VeyParseBool(ValueOf(line, keyword), field);
}

// Runs one line past each font key. The three list keys may take further lines from the stream, so
// a line must be offered here only once.
void ParseFontLine(CVeyFontInfo& font, const char* line, OpenResource* stream) {
    ParseIntKey(line, "numchars", font.numchars);
    ParseFloatKey(line, "fontheight", font.fontheight);
    ParseFloatKey(line, "baselineheight", font.baselineheight);
    ParseFloatKey(line, "texturewidth", font.texturewidth);
    ParseFloatKey(line, "spacingR", font.spacingR);
    ParseFloatKey(line, "spacingB", font.spacingB);
    ParseFloatKey(line, "caretindent", font.caretindent);
    if (Key(line, "upperleftcoords")) {
        // Entries from an earlier line with this key no longer count. LoadDescription later reads
        // this count to decide whether the texture is a font at all.
        font.upperleftcoords.count = 0;
        VeyParseVectorList(ValueOf(line, "upperleftcoords"), font.upperleftcoords, stream);
    }
    if (Key(line, "lowerrightcoords")) {
        font.lowerrightcoords.count = 0;
        VeyParseVectorList(ValueOf(line, "lowerrightcoords"), font.lowerrightcoords, stream);
    }
    ParseIntKey(line, "isdoublebyte", font.isdoublebyte);
    ParseFloatKey(line, "fontwidth", font.fontwidth);
    ParseIntKey(line, "numcharspersheet", font.numcharspersheet);
    if (Key(line, "dbmapping")) {
        font.dbmapping.count = 0;
        VeyParseIntList(ValueOf(line, "dbmapping"), font.dbmapping, stream);
    }
    ParseIntKey(line, "cols", font.cols);
    ParseIntKey(line, "rows", font.rows);
}

}  // namespace

// Applies one line by testing it against each key in turn, with no early exit, then brings the
// numbers into range and offers the same line to the font and the controller. Fields whose key is
// not on the line keep their values.
void CVeyTextureBasic::ParseDescriptionLine(const char* line, OpenResource* stream) {
    if (line == nullptr) return;
    while (*line == ' ' || *line == '\t') ++line;
    if (Key(line, "proceduretype")) {
        std::string word;
        // A key without a usable word keeps the present controller. A word that names no known
        // kind still deletes it and leaves null. Controller keys that come before this line in the
        // file reach no new controller, so proceduretype has to come first.
        if (VeyParseWord(ValueOf(line, "proceduretype"), word) && !word.empty()) {
            delete controller;
            controller = VeyCreateTextureController(word, this);
        }
    }
    ParseShortKey(line, "filerange", fileRange);
    ParseShortKey(line, "defaultwidth", defaultWidth);
    ParseShortKey(line, "defaultheight", defaultHeight);
    ParseShortKey(line, "downsamplemax", downsampleMax);
    ParseShortKey(line, "downsamplemin", downsampleMin);
    ParseBoolKey(line, "mipmap", mipmap);
    ParseBoolKey(line, "filter", filter);
    ParseBoolKey(line, "maptexelstopixels", mapTexelsToPixels);
    ParseFloatKey(line, "gamma", gamma);
    ParseBoolKey(line, "isbumpmap", isBumpMap);
    ParseShortKey(line, "clamp", clamp);
    ParseFloatKey(line, "alphamean", alphaMean);
    ParseBoolKey(line, "isdiffusebumpmap", isDiffuseBumpMap);
    ParseBoolKey(line, "isspecularbumpmap", isSpecularBumpMap);
    ParseFloatKey(line, "bumpmapscaling", bumpMapScaling);
    if (Key(line, "specularcolor")) VeyParseVector(ValueOf(line, "specularcolor"), specularColor);
    ParseShortKey(line, "numx", numx);
    ParseShortKey(line, "numy", numy);
    ParseBoolKey(line, "cube", cube);
    ParseFloatKey(line, "bumpintensity", bumpIntensity);
    ParseBoolKey(line, "temporary", temporary);
    ParseBoolKey(line, "useglobalalpha", useGlobalAlpha);
    ParseBoolKey(line, "isenvironmentmapped", isEnvironmentMapped);
    ParseBoolKey(line, "pltreplacement", pltReplacement);

    // Values from data that divide, shift or size buffers stay in range.
    numx = std::max<int16_t>(numx, 1);
    numy = std::max<int16_t>(numy, 1);
    // A negative range becomes 0, which LoadImage takes as a single image instead of numbered
    // frames.
    fileRange = std::max<int16_t>(fileRange, 0);
    downsampleMin = std::clamp<int16_t>(downsampleMin, 0, kMaxDownsampleLevel);
    downsampleMax = std::clamp<int16_t>(downsampleMax, 0, kMaxDownsampleLevel);
    // A width of 5000 becomes 2048 and one of 0 becomes 1, so the blank image in LoadPixels has at
    // least one pixel.
    defaultWidth = std::clamp<int16_t>(defaultWidth, 1, kMaxDefaultSide);
    defaultHeight = std::clamp<int16_t>(defaultHeight, 1, kMaxDefaultSide);
    // Runs after every line, not just downsamplemin ones, so a minimum above 0 sets the current
    // level again each time. A minimum of 0 leaves the level alone.
    if (downsampleMin > 0) currentLevel = downsampleMin;

    if (fontInfo != nullptr) ParseFontLine(*fontInfo, line, stream);
    // The controller may have been created by this very line, in which case it also sees its own
    // proceduretype line.
    if (controller != nullptr) controller->ParseLine(line, stream);
}

void CVeyTextureBasic::LoadDescription(const std::string& descriptionFileName) {
    // A resource name from data is never a path.
    OpenResource* stream = nullptr;
    if (VeyIsPlainResourceName(descriptionFileName.c_str()))
        stream = VeyResourceOpen(descriptionFileName.c_str(), "txi", nullptr, true);
    // Returns before the font check below, so a texture without a description keeps the empty font
    // info from its constructor until the destructor frees it.
    if (stream == nullptr) return;
    while (const char* line = VeyResourceReadLineFrom(stream)) {
        // The parser may read list lines from the stream, which reuses the line buffer.
        const std::string copy = line;
        ParseDescriptionLine(copy.c_str(), stream);
    }
    VeyResourceClose(stream);
    // The constructor gives each texture font info so that font keys have a place to go. It is
    // kept only if corner coordinates or a double-byte mapping were read; otherwise it becomes
    // null, and later lines skip the font keys.
    if (fontInfo != nullptr && fontInfo->upperleftcoords.count == 0 && fontInfo->dbmapping.count == 0) {
        delete fontInfo;
        fontInfo = nullptr;
    }
}
