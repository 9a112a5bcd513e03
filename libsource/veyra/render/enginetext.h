#pragma once

// Keyword and value readers of the engine's text files (texture descriptions,
// text models, materials). A line's keyword is its first word; a value is read
// from the text after the keyword. Readers that find no value leave the field.

#include <cstdint>
#include <string>

#include "veylist/list.h"
#include "veymath/vector.h"

struct OpenResource;

// The first word of a line: the text up to a blank, tab, CR, LF or the end.
std::string VeyFirstWord(const char* line);
// Whether the line's first word is the keyword, ignoring case.
bool VeyIsKeyword(const char* line, const char* keyword);

void VeyParseFloat(const char* text, float& out);
void VeyParseVector(const char* text, Vector& out);
// An integer ("%d") of which the low 16 bits are stored.
void VeyParseShort(const char* text, int16_t& out);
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
