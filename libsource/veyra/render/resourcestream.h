#pragma once

// The engine's resource streams: a stack of open text or byte streams, each a
// block of memory from the resource-open hook or a plain file.

#include <cstdio>

struct OpenResource {
    std::FILE* file = nullptr;  // owned; null for a memory stream
    char name[64] = {};         // the file path; empty for memory streams
    int lineNumber = -1;        // -1 for memory streams, lines read for files
    char* buffer = nullptr;     // owned
    int bufferSize = 0;
    char* cursor = nullptr;     // memory streams: read position in the hook's data
    int bytesLeft = 0;
    void* hookData = nullptr;   // handed back to the close hook
    bool lastLineCut = false;   // the last file line read filled a piece without its end
};

// Supplies a resource's bytes (and their count) or null; installed by the
// resource bridge. The data stays valid until the close hook receives it.
using VeyResourceOpenHookFn = void* (*)(const char* name, const char* extension, int* size);
using VeyResourceCloseHookFn = void (*)(void* hookData);
extern VeyResourceOpenHookFn VeyResourceOpenHook;
extern VeyResourceCloseHookFn VeyResourceCloseHook;

// Longest file line piece, without its terminator.
inline constexpr int kResourceLinePiece = 3999;

OpenResource* VeyResourceOpen(const char* name, const char* extension, int* sizeOut, bool hookOnly);
// Wraps a file the caller opened (owned by the stream from now on) as "Batch process".
OpenResource* VeyResourceOpenFile(std::FILE* file);
char* VeyResourceReadLine();
// Null stream: the current one. A stream not on the stack gives null.
char* VeyResourceReadLineFrom(OpenResource* stream);
char* VeyResourceRead(int count);
// count bytes, or null when the stream has fewer. File streams return a block
// the caller frees with std::free; memory streams point into the data.
void* VeyResourceReadBlock(int count, OpenResource* stream);
void VeyResourceClose(OpenResource* stream);
// True when the last line read from the stream is a piece of a longer line.
bool VeyResourceLineWasCut(const OpenResource* stream);
int VeyResourceOpenCount();
// The stream lines are read from now (the last opened), or null.
OpenResource* VeyResourceCurrent();
// Bytes not yet read from the stream; 0 for null.
long VeyResourceBytesLeft(OpenResource* stream);
