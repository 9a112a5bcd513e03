#pragma once

// The engine's image hooks and its default readers of loose image files. The
// resource bridge replaces the hooks so that images come from the resource
// manager; until then TGA, JPEG, 4PC and PLT files are read from the working
// folder. Names are resource names, never paths: a name holding "/", "\",
// ":", ".." or a control character is refused before anything is opened.

#include <cstdint>

// A TGA (or other plain) image: pixels, or null.
using VeyLoadTGAHookFn = uint8_t* (*)(const char* name, int* width, int* height, int* bytesPerPixel);
using VeyTGAInfoHookFn = int (*)(const char* name, int* width, int* height, int* bytesPerPixel);
// A 4PC image: pixels (two bytes each) after its four header words.
using VeyLoad4PCHookFn = uint8_t* (*)(const char* name, int* width, int* height, float* alphaMean, int* format);
using Vey4PCInfoHookFn = int (*)(const char* name, uint32_t* words);  // four words
// A PLT image: pixel pairs (value, palette layer) and the header's third word.
using VeyLoadPLTHookFn = uint8_t* (*)(const char* name, int* width, int* height, uint32_t* thirdWord);
// A compressed mip chain: kind 1 short-header DDS, 2 DDS, 3 KTX; block kind 3
// (8-byte blocks) or 4 (16-byte blocks); the top level's byte size; the alpha
// mean (the value passed in is the starting value); and how many bytes of the
// chain follow the pixel pointer.
using VeyLoadCompressedHookFn = uint8_t* (*)(const char* name, int* kind, int* width, int* height, int* blockKind,
                                             int* topLevelSize, float* alphaMean, int64_t* bytesAvailable);
using VeyFreeImageHookFn = void (*)(uint8_t* pixels, int width, int height, int bytesPerPixel, int compressedSize,
                                    int kind);
using VeyFreePLTHookFn = void (*)(uint8_t* pixels, int width, int height);

extern VeyLoadTGAHookFn VeyLoadTGAHook;                // default VeyReadImageFile
extern VeyTGAInfoHookFn VeyTGAInfoHook;                // default VeyReadImageInfoFile
extern VeyLoad4PCHookFn VeyLoad4PCHook;                // default VeyRead4PCFile
extern Vey4PCInfoHookFn Vey4PCInfoHook;                // default VeyRead4PCInfoFile
extern VeyLoadPLTHookFn VeyLoadPLTHook;                // default VeyReadPLTFile
extern VeyLoadCompressedHookFn VeyLoadCompressedHook;  // no default
extern VeyFreeImageHookFn VeyFreeImageHook;            // no default: std::free
extern VeyFreePLTHookFn VeyFreePLTHook;                // no default: std::free

// Whether a name from game data may be opened: not empty and without "/", "\",
// ":", ".." or a control character.
bool VeyIsPlainResourceName(const char* name);

// Images beyond this many pixel bytes are refused.
inline constexpr int64_t kVeyMaxImageBytes = int64_t{1} << 28;

// The name as given, else with ".tga" added: an uncompressed 8, 24 or 32-bit
// TGA without id field or colour map (red and blue swapped into RGB order);
// when no TGA file opens, the name with ".jpg" added as a JPEG.
uint8_t* VeyReadImageFile(const char* name, int* width, int* height, int* bytesPerPixel);
int VeyReadImageInfoFile(const char* name, int* width, int* height, int* bytesPerPixel);
// The name as given, else with ".4pc" added.
uint8_t* VeyRead4PCFile(const char* name, int* width, int* height, float* thirdWord, int* fourthWord);
int VeyRead4PCInfoFile(const char* name, uint32_t* words);
// The name with ".plt" added (at most 31 characters in all); raw pixel pairs.
uint8_t* VeyReadPLTFile(const char* name, int* width, int* height, uint32_t* thirdWord);
// One JPEG file, top row first; null on a failed or corrupt decode.
uint8_t* VeyReadJPEGFile(const char* path, int* width, int* height, int* components);
