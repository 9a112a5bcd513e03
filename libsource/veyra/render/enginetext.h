#pragma once

// Keyword and value readers of the engine's text files (texture descriptions,
// text models, materials). A line's keyword is its first word; a value is read
// from the text after the keyword. Readers that find no value leave the field.

#include <cstdint>
#include <string>

#include "veylist/list.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

struct OpenResource;

// The first word of a line: the text up to a blank, tab, CR, LF or the end.
std::string VeyFirstWord(const char* line);
// Whether the line's first word is the keyword, ignoring case.
bool VeyIsKeyword(const char* line, const char* keyword);

// Numbers are read as "%d" and "%f" read them, without regard to the locale;
// an integer out of range counts as unreadable.
void VeyParseFloat(const char* text, float& out);
// One number from text, moving text past it; false (text unchanged) when none.
bool VeyScanFloat(const char*& text, float& out);
bool VeyScanInt(const char*& text, int& out);
void VeyParseVector(const char* text, Vector& out);
void VeyParseVector4(const char* text, Vector4& out);
// An integer ("%d") of which the low 16 bits are stored.
void VeyParseShort(const char* text, int16_t& out);
// An integer that fits 16 bits; any other leaves the field.
void VeyParseInt16(const char* text, int16_t& out);
// Axis x, y, z and an angle in radians as the quaternion (w, x, y, z) =
// (cos(angle/2), axis * sin(angle/2)), the axis normalised; an all-zero axis
// gives (1, 0, 0, 0).
void VeyParseAxisAngle(const char* text, Quaternion& out);

// A key line: a time and up to nine values, and how many numbers were read.
inline constexpr int kVeyKeyNumbers = 10;
struct VeyGenericKey {
    float time = 0.0f;
    float values[kVeyKeyNumbers - 1] = {};
    int count = 0;
};
// Up to ten numbers into out (time first), returning how many; exactly five
// are a time and an axis and angle, stored as the quaternion (x, y, z, w).
// No number leaves out unchanged.
int VeyParseKey(const char* text, VeyGenericKey& out);

// A face line "%d %d %d %d %d %d %d %d": three vertex indices, smoothing-group
// bits, three texture-vertex indices and a material id. Returns the fields read.
struct VeyFaceFields {
    int vertexIndices[3] = {};
    int smoothGroup = 0;
    int texIndices[3] = {};
    int materialId = 0;
};
int VeyParseFace(const char* text, VeyFaceFields& out);

// Up to four "bone weight" pairs; names are cut to 31 characters. Returns the
// number of pairs read (half the fields read), also stored in pairCount.
struct VeySkinWeightFields {
    char boneNames[4][32] = {};
    float weights[4] = {};
    int pairCount = 0;
};
int VeyParseSkinWeight(const char* text, VeySkinWeightFields& out);

// The optional count of a list line, read as "%d %c": 0 fields (no count),
// 1 (a count) or 2 (a count and the letter of the raw form).
int VeyParseListCount(const char* text, int& count, char& letter);
// Whether the line begins with "endlist" after blanks and tabs.
bool VeyBeginsWithEndList(const char* line);
// An integer, or TRUE (1) or FALSE (0) in any case.
void VeyParseBool(const char* text, int& out);
// "true" or "1" give 1, "false" or "0" give 0, in any case.
void VeyParseBoolByte(const char* text, uint8_t& out);
// One word up to the next blank. A word longer than maxLength is refused
// (false, out unchanged); no word leaves out as it was and answers true.
bool VeyParseWord(const char* text, std::string& out, size_t maxLength = 255);

// Lists in the model reader's form: the key line holds an optional count,
// read as "%d %c". No count: one value a line up to a line beginning with
// "endlist" (after blanks and tabs) or the end of the stream. A count alone:
// that many value lines. A count and a letter: count values as raw
// little-endian bytes right after the key line. Values are appended to out.
// A negative count, more than kVeyMaxListItems values or raw bytes beyond the
// stream are refused: false, and out loses what this call appended.
inline constexpr int kVeyMaxListItems = 65536;
bool VeyParseFloatList(const char* text, List<float>& out, OpenResource* stream);
bool VeyParseVectorList(const char* text, List<Vector>& out, OpenResource* stream);
bool VeyParseIntList(const char* text, List<int>& out, OpenResource* stream);
