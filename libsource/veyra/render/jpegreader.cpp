// The default JPEG reader over libjpeg. The library's error exit returns here
// through longjmp, so the frame that calls setjmp holds no object with a
// destructor, and everything it allocates is reachable from the decode record.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "plat/sys/file.h"
#include "veyra/render/imagereaders.h"

namespace {

// Lives on the heap, outside the frame that calls setjmp. A local of that frame changed after
// setjmp would have an indeterminate value after the jump; the pixel pointer kept here is still
// valid to free.
struct JpegDecode {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf failed;
    uint8_t* pixels = nullptr;
};

void ExitToReader(j_common_ptr info) {
    (*info->err->output_message)(info);
    // An error exit must not return to libjpeg. The jump makes setjmp in Decode return 1, and
    // client_data is the way back to the record.
    std::longjmp(reinterpret_cast<JpegDecode*>(info->client_data)->failed, 1);
}

// Decodes the bytes into decode.pixels; false leaves nothing allocated.
bool Decode(JpegDecode& decode, const uint8_t* bytes, unsigned long size, int* width, int* height,
            int* components) {
    // The error handler and client_data are set before the decompressor is created, because
    // creation can already report an error; libjpeg keeps both fields when it initialises the
    // rest.
    decode.info.err = jpeg_std_error(&decode.errors);
    decode.errors.error_exit = &ExitToReader;
    decode.info.client_data = &decode;
    // Returns 0 on the direct call and 1 after an error in any later library call. The pixel
    // pointer is null if the failure came before the allocation, and std::free accepts that.
    if (setjmp(decode.failed) != 0) {
        jpeg_destroy_decompress(&decode.info);
        std::free(decode.pixels);
        decode.pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&decode.info);
    jpeg_mem_src(&decode.info, bytes, size);
    jpeg_read_header(&decode.info, TRUE);
    jpeg_start_decompress(&decode.info);
    // The output sizes are final once decompression has started. The 64-bit product is checked
    // before it becomes an allocation size.
    const int64_t rowBytes = int64_t{decode.info.output_width} * decode.info.output_components;
    const int64_t total = rowBytes * decode.info.output_height;
    if (total <= 0 || total > kVeyMaxImageBytes) {
        jpeg_destroy_decompress(&decode.info);
        return false;
    }
    decode.pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(total)));
    if (decode.pixels == nullptr) {
        jpeg_destroy_decompress(&decode.info);
        return false;
    }
    while (decode.info.output_scanline < decode.info.output_height) {
        // The library advances output_scanline with each row it delivers, which both moves the
        // target row and ends the loop.
        JSAMPROW row = decode.pixels + static_cast<size_t>(rowBytes) * decode.info.output_scanline;
        jpeg_read_scanlines(&decode.info, &row, 1);
    }
    jpeg_finish_decompress(&decode.info);
    // Corrupt data only warns and leaves parts of the image undecoded.
    const bool corrupt = decode.errors.num_warnings > 0;
    *width = static_cast<int>(decode.info.output_width);
    *height = static_cast<int>(decode.info.output_height);
    *components = decode.info.output_components;
    jpeg_destroy_decompress(&decode.info);
    if (corrupt) {
        std::free(decode.pixels);
        decode.pixels = nullptr;
        return false;
    }
    return true;
}

}  // namespace

uint8_t* VeyReadJPEGFile(const char* path, int* width, int* height, int* components) {
    if (path == nullptr) return nullptr;
    std::vector<uint8_t> bytes;
    {
        auto file = plat::sys::File::Open(path, "rb");
        if (file == nullptr) return nullptr;
        if (file->Seek(0, SEEK_END) != 0) return nullptr;
        const int64_t size = file->Tell();
        // Also refuses a negative result from Tell. The inner block closes the file before
        // decoding starts.
        if (size <= 0 || size > kVeyMaxImageBytes) return nullptr;
        file->Seek(0, SEEK_SET);
        bytes.resize(static_cast<size_t>(size));
        if (file->Read(bytes.data(), 1, bytes.size()) != bytes.size()) return nullptr;
    }
    auto decode = std::make_unique<JpegDecode>();
    int w = 0, h = 0, c = 0;
    if (!Decode(*decode, bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &c)) return nullptr;
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    if (components != nullptr) *components = c;
    // The record has no destructor that frees the pixels, so ownership passes to the caller, who
    // releases them with std::free.
    return decode->pixels;
}
