// Image decoding, downsampling, the per-frame texture update and balancing,
// each beside a baseline measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/gl/context.h"
#include "support/mediabuilders.h"
#include "veyra/render/imageops.h"
#include "veyra/render/imagereaders.h"
#include "veyra/render/texture.h"
#include "veyra/render/texturebudget.h"
#include "veyra/render/veyra.h"

namespace {

// Synthetic images are decoded from files or shrunk in memory, and a shared set of texture objects
// is updated and balanced. The decode benchmarks call EnterImageFolder first, which writes their
// input once and makes that folder the working directory of the whole process. Decoding and
// shrinking report bytes per second, so they can be read against plain copies made by Memcpy. The
// texture benchmarks share state that outlives each of them: one engine from EnsureContext and the
// textures from Thousand. Registration order therefore matters, as the empty frame update has to
// run before those textures are made.
constexpr int kSide = 512;

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, whatever the host's byte order: 512 (0x0200) becomes 00 02.
void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The shifted term changes the bytes from one block of 512 to the next. With i * 7 alone the data
// would repeat every 256 bytes; here byte 0 is 0 and byte 512 is 1.
Bytes Pattern(size_t size) {
    Bytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    return out;
}

// A folder of one TGA, 4PC and JPEG image of kSide x kSide, made once and entered.
void EnterImageFolder() {
    // The static's initialiser runs on the first call only, so later benchmarks neither rewrite
    // the files nor change folder again.
    static bool made = [] {
        const auto folder = std::filesystem::temp_directory_path() / "krbench-textures";
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        // These twelve bytes, the two sizes, the depth of 32 bits and a zero descriptor make up
        // the 18-byte TGA header. Type 2 is uncompressed true colour, so the pixels follow as they
        // are.
        Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        Put16(tga, kSide);
        Put16(tga, kSide);
        tga.push_back(32);
        tga.push_back(0);
        const Bytes pixels = Pattern(static_cast<size_t>(kSide) * kSide * 4);
        tga.insert(tga.end(), pixels.begin(), pixels.end());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before any reader opens it.
        std::ofstream("bench.tga", std::ios::binary).write(reinterpret_cast<const char*>(tga.data()),
                                                         static_cast<std::streamsize>(tga.size()));
        Bytes fourPc;
        Put32(fourPc, kSide);
        Put32(fourPc, kSide);
        Put32(fourPc, 0x3F800000u);
        Put32(fourPc, 9);
        // Two bytes a pixel here: the first 524,288 bytes of the pattern made for the TGA are
        // enough.
        fourPc.insert(fourPc.end(), pixels.begin(), pixels.begin() + kSide * kSide * 2);
        std::ofstream("bench.4pc", std::ios::binary).write(reinterpret_cast<const char*>(fourPc.data()),
                                                          static_cast<std::streamsize>(fourPc.size()));
        const Bytes jpeg = support::BuildJpeg(kSide, kSide, Pattern(static_cast<size_t>(kSide) * kSide * 3), 75);
        std::ofstream("photo.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                          static_cast<std::streamsize>(jpeg.size()));
        return true;
    }();
    (void)made;
}

void Memcpy(benchmark::State& state, size_t bytes) {
    const Bytes source = Pattern(bytes);
    Bytes target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        // Together these two calls keep the compiler from dropping a copy whose result is never
        // read.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void DecodeTga(benchmark::State& state) {
    EnterImageFolder();
    int w = 0, h = 0, b = 0;
    // The file is named anew in each pass, so the time covers the whole call and the release of
    // its buffer, which the caller owns.
    for (auto _ : state) std::free(VeyReadImageFile("bench", &w, &h, &b));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(DecodeTga);
void DecodeTgaBaselineMemcpy(benchmark::State& state) { Memcpy(state, static_cast<size_t>(kSide) * kSide * 4); }
BENCHMARK(DecodeTgaBaselineMemcpy);

void Decode4pc(benchmark::State& state) {
    EnterImageFolder();
    int w = 0, h = 0, format = 0;
    float alpha = 0;
    for (auto _ : state) std::free(VeyRead4PCFile("bench", &w, &h, &alpha, &format));
    // Counts the two bytes a pixel of the file's data, the same amount its baseline copies.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 2);
}
BENCHMARK(Decode4pc);
void Decode4pcBaselineMemcpy(benchmark::State& state) { Memcpy(state, static_cast<size_t>(kSide) * kSide * 2); }
BENCHMARK(Decode4pcBaselineMemcpy);

void DecodeJpeg(benchmark::State& state) {
    EnterImageFolder();
    int w = 0, h = 0, b = 0;
    for (auto _ : state) std::free(VeyReadImageFile("photo", &w, &h, &b));
    // Counts decoded bytes, 512 * 512 * 3 = 786,432 a pass, and not the smaller compressed file,
    // to match the baseline.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(DecodeJpeg);
void DecodeJpegBaselineMemcpy(benchmark::State& state) { Memcpy(state, static_cast<size_t>(kSide) * kSide * 3); }
BENCHMARK(DecodeJpegBaselineMemcpy);

void BoxFilterBy4(benchmark::State& state) {
    const Bytes image = Pattern(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) std::free(VeyBoxFilterImage(kSide, kSide, image.data(), 4));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BoxFilterBy4);

void HalveImage(benchmark::State& state) {
    const int bytes = static_cast<int>(state.range(0));
    const Bytes image = Pattern(static_cast<size_t>(kSide) * kSide * bytes);
    for (auto _ : state) std::free(VeyHalveImage(kSide, kSide, bytes, image.data()));
    // The rate is over the source image: 262,144 bytes a pass for argument 1, 786,432 for argument
    // 3.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(HalveImage)->Arg(1)->Arg(2)->Arg(3);
// Serves both BoxFilterBy4 and HalveImage. It copies four bytes a pixel, so compare rates with
// HalveImage, not times.
void DownsampleBaselineMemcpy(benchmark::State& state) { Memcpy(state, static_cast<size_t>(kSide) * kSide * 4); }
BENCHMARK(DownsampleBaselineMemcpy);

class Target : public plat::gl::WindowTarget {
public:
    unsigned long NativeWindow() const override { return 0; }
    plat::gl::Size ClientSize() const override { return {64, 64}; }
    void Present(const plat::gl::Image&) override {}
};

// Init runs once and its result is kept, so after a failure later calls return false without
// another try. The target is static because the engine is handed its address and outlives this
// call.
bool EnsureContext() {
    static Target target;
    static CVeyra* engine = VeyAcquireEngine();
    static bool ready = engine->Init(&target, &target, 64, 64, 32, 60, false);
    return ready;
}

// A thousand loaded textures of varied sizes, made once.
const std::vector<CVeyTextureBasic*>& Thousand() {
    static std::vector<CVeyTextureBasic*> textures = [] {
        std::vector<CVeyTextureBasic*> made;
        for (int i = 0; i < 1000; ++i) {
            const std::string name = "bench" + std::to_string(i);
            auto* texture = new CVeyTextureBasic(name, name);
            // Widths run from 16 to 256 and heights from 16 to 64, giving fifteen different sizes;
            // texture 7, for example, is 64 x 32. The fields are set by hand, without reading an
            // image.
            texture->width = 16 << (i % 5);
            texture->height = 16 << (i % 3);
            texture->bytesPerPixel = 4;
            texture->format = 0;
            texture->loaded = 1;
            made.push_back(texture);
        }
        return made;
    }();
    return textures;
}

void FrameUpdate(benchmark::State& state) {
    if (!EnsureContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    // Called for its effect alone, as the update takes no list. Nothing here removes the textures
    // again, so argument 0 must be run before 1000.
    if (state.range(0) != 0) Thousand();
    for (auto _ : state) VeyTextureFrameUpdate();
}
// 0: before any texture exists (the baseline); 1000: with the thousand loaded.
BENCHMARK(FrameUpdate)->Arg(0)->Arg(1000);

void BalanceThousand(benchmark::State& state) {
    Thousand();
    // Nothing is reset between passes, so each one starts from the state the previous one left.
    for (auto _ : state) benchmark::DoNotOptimize(VeyBalanceTextureGroup(false, 0x7FFFFFFF, 1.0f));
}
BENCHMARK(BalanceThousand);

void BalanceBaselineSumOfSizes(benchmark::State& state) {
    // Fetched before the loop, so that making the textures is not timed; what remains is one size
    // query for each texture.
    const std::vector<CVeyTextureBasic*>& textures = Thousand();
    for (auto _ : state) {
        int64_t sum = 0;
        for (CVeyTextureBasic* texture : textures) sum += texture->GetMemorySize();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BalanceBaselineSumOfSizes);

}  // namespace
