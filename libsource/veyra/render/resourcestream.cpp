/*
 * Reads resources by line, by count or by block, from a stdio file or from memory supplied by the
 * open hook. Open streams sit in g_streams with the newest last, and a call without a stream acts
 * on that one, so nested opens work like a stack. A non-null file selects the stdio path;
 * otherwise cursor and bytesLeft walk the hook's data. Line and text reads share the stream's
 * buffer, so a returned string holds only until the next such read or the close.
 */
#include "veyra/render/resourcestream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "veylist/list.h"

VeyResourceOpenHookFn VeyResourceOpenHook = nullptr;
VeyResourceCloseHookFn VeyResourceCloseHook = nullptr;

namespace {

constinit List<OpenResource*> g_streams;

// File lines are read in pieces of at most this many bytes with the terminator.
constexpr int kLineReadBytes = kResourceLinePiece + 1;

// Compares addresses without dereferencing, so a pointer to a closed stream can be passed in and
// is merely not found.
bool OnStack(const OpenResource* stream) {
    for (OpenResource* open : g_streams)
        if (open == stream) return true;
    return false;
}

OpenResource* Resolve(OpenResource* stream) {
    if (stream == nullptr) return g_streams.count > 0 ? g_streams[g_streams.count - 1] : nullptr;
    return OnStack(stream) ? stream : nullptr;
}

// The buffer holds the whole resource plus a terminator, and at least one line piece.
bool AllocateBuffer(OpenResource& stream, long size) {
    // An empty resource still gets room for a full line piece, which the file path of
    // VeyResourceReadLineFrom relies on.
    const long bytes = std::max<long>(size + 1, kLineReadBytes);
    if (size < 0 || bytes > 0x7FFFFFFF) return false;
    // Zeroed memory makes the buffer a valid empty string before the first read.
    stream.buffer = static_cast<char*>(std::calloc(static_cast<size_t>(bytes), 1));
    stream.bufferSize = static_cast<int>(bytes);
    return stream.buffer != nullptr;
}

// Measures from the current position to the end, then seeks back. If the file cannot seek, size
// stays -1 and AllocateBuffer refuses it. On a null return the file is still open and remains the
// caller's to close.
OpenResource* OpenFileStream(std::FILE* file, const char* name) {
    const long start = std::ftell(file);
    long size = -1;
    if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file) - start;
        std::fseek(file, start, SEEK_SET);
    }
    auto* stream = new OpenResource;
    if (!AllocateBuffer(*stream, size)) {
        delete stream;
        return nullptr;
    }
    stream->file = file;
    stream->lineNumber = 0;
    std::snprintf(stream->name, sizeof stream->name, "%s", name);
    g_streams.Add(stream);
    return stream;
}

}  // namespace

// Asks the hook first and falls back to a file. sizeOut receives a size for hook data only; for a
// file it stays 0, and VeyResourceBytesLeft tells the length.
OpenResource* VeyResourceOpen(const char* name, const char* extension, int* sizeOut, bool hookOnly) {
    if (sizeOut != nullptr) *sizeOut = 0;
    if (name == nullptr) return nullptr;
    if (extension == nullptr) extension = "";
    if (VeyResourceOpenHook != nullptr) {
        int size = 0;
        void* data = VeyResourceOpenHook(name, extension, &size);
        if (data != nullptr) {
            auto* stream = new OpenResource;
            if (size < 0 || !AllocateBuffer(*stream, size)) {
                delete stream;
                // The hook's data was already obtained, so it is handed back before giving up.
                if (VeyResourceCloseHook != nullptr) VeyResourceCloseHook(data);
                return nullptr;
            }
            // The data is read in place and stays the hook's; VeyResourceClose returns it through
            // hookData because cursor moves.
            stream->cursor = static_cast<char*>(data);
            stream->hookData = data;
            stream->bytesLeft = size;
            if (sizeOut != nullptr) *sizeOut = size;
            g_streams.Add(stream);
            return stream;
        }
        // Applies only when a hook is installed; without one, hookOnly does not prevent the file
        // attempt.
        if (hookOnly) return nullptr;
    }
    char path[64];
    // "txt" and ".txt" both turn "model" into "model.txt".
    const char* separator = extension[0] == '.' ? "" : ".";
    const int length = std::snprintf(path, sizeof path, "%s%s%s", name, separator, extension);
    if (length < 0 || length >= static_cast<int>(sizeof path)) return nullptr;  // a cut path is another file
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    OpenResource* stream = OpenFileStream(file, path);
    if (stream == nullptr) std::fclose(file);
    return stream;
}

// On success the stream takes over the file, and VeyResourceClose closes it.
OpenResource* VeyResourceOpenFile(std::FILE* file) {
    if (file == nullptr) return nullptr;
    return OpenFileStream(file, "Batch process");
}

char* VeyResourceReadLine() { return VeyResourceReadLineFrom(nullptr); }

char* VeyResourceReadLineFrom(OpenResource* requested) {
    OpenResource* stream = Resolve(requested);
    if (stream == nullptr) return nullptr;
    if (stream->file != nullptr) {
        stream->lastLineCut = false;
        if (std::fgets(stream->buffer, std::min(kLineReadBytes, stream->bufferSize), stream->file) == nullptr)
            return nullptr;
        ++stream->lineNumber;
        const size_t length = std::strlen(stream->buffer);
        // A full piece without a newline is cut only if more bytes follow. One byte is read and
        // pushed back to find out, so a last line of exactly this length is not marked as cut.
        if (length == static_cast<size_t>(kResourceLinePiece) && stream->buffer[length - 1] != '\n') {
            const int next = std::fgetc(stream->file);
            if (next != EOF) {
                std::ungetc(next, stream->file);
                stream->lastLineCut = true;
            }
        }
        return stream->buffer;
    }
    if (stream->bytesLeft <= 0) return nullptr;
    const void* lineEnd = std::memchr(stream->cursor, '\n', static_cast<size_t>(stream->bytesLeft));
    // Memory lines are not split, as the buffer can hold the whole resource. For "ab\ncd" the
    // first call takes 3 bytes with the newline, the second the remaining 2.
    const int length =
        lineEnd != nullptr ? static_cast<int>(static_cast<const char*>(lineEnd) - stream->cursor) + 1 : stream->bytesLeft;
    std::memcpy(stream->buffer, stream->cursor, static_cast<size_t>(length));
    stream->buffer[length] = '\0';
    stream->cursor += length;
    stream->bytesLeft -= length;
    return stream->buffer;
}

// Reads from the newest stream, with count limited to leave room for the terminator. At the end a
// file gives an empty string, whereas memory gives null.
char* VeyResourceRead(int count) {
    OpenResource* stream = Resolve(nullptr);
    if (stream == nullptr) return nullptr;
    count = std::clamp(count, 0, stream->bufferSize - 1);
    if (stream->file != nullptr) {
        const size_t read = std::fread(stream->buffer, 1, static_cast<size_t>(count), stream->file);
        stream->buffer[read] = '\0';
        return stream->buffer;
    }
    if (stream->bytesLeft <= 0) return nullptr;
    const int copied = std::min(count, stream->bytesLeft);
    std::memcpy(stream->buffer, stream->cursor, static_cast<size_t>(copied));
    stream->buffer[copied] = '\0';
    stream->cursor += copied;
    stream->bytesLeft -= copied;
    return stream->buffer;
}

// All or nothing: too few bytes give null. Ownership depends on the source: a file block is
// allocated and must be freed by the caller, while a memory block points into the hook's data,
// must not be freed and ends with the stream.
void* VeyResourceReadBlock(int count, OpenResource* requested) {
    OpenResource* stream = Resolve(requested);
    if (stream == nullptr || count < 0) return nullptr;
    if (stream->file != nullptr) {
        void* block = std::malloc(count > 0 ? static_cast<size_t>(count) : 1);
        if (block == nullptr) return nullptr;
        if (std::fread(block, 1, static_cast<size_t>(count), stream->file) != static_cast<size_t>(count)) {
            std::free(block);
            return nullptr;
        }
        return block;
    }
    if (count > stream->bytesLeft) return nullptr;
    void* block = stream->cursor;
    stream->cursor += count;
    stream->bytesLeft -= count;
    return block;
}

// Null closes the newest stream and does nothing when none is open.
void VeyResourceClose(OpenResource* stream) {
    if (stream == nullptr) {
        if (g_streams.count == 0) return;
        stream = g_streams[g_streams.count - 1];
    }
    if (stream->file != nullptr)
        std::fclose(stream->file);
    else if (stream->hookData != nullptr && VeyResourceCloseHook != nullptr)
        VeyResourceCloseHook(stream->hookData);
    // Taken off the list before it is freed, so Resolve cannot return a dead stream.
    g_streams.Remove(stream);
    std::free(stream->buffer);
    delete stream;
}

bool VeyResourceLineWasCut(const OpenResource* stream) { return stream != nullptr && stream->lastLineCut; }

int VeyResourceOpenCount() { return g_streams.count; }

OpenResource* VeyResourceCurrent() { return Resolve(nullptr); }

// For a file, seeks to the end and back, so the read position is unchanged afterwards.
long VeyResourceBytesLeft(OpenResource* requested) {
    OpenResource* stream = Resolve(requested);
    if (stream == nullptr) return 0;
    if (stream->file == nullptr) return stream->bytesLeft > 0 ? stream->bytesLeft : 0;
    const long position = std::ftell(stream->file);
    if (position < 0 || std::fseek(stream->file, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(stream->file);
    std::fseek(stream->file, position, SEEK_SET);
    return end > position ? end - position : 0;
}
