/*
 * Animates textures on the CPU: noise, waves, a cellular automaton and ripples each produce new
 * pixels that are uploaded to the owning texture, while frame cycling just switches its frame.
 * ParseLine reads the settings, Init allocates buffers for the owner's current size and Update
 * makes one step, at most once per value of the texture frame counter. Apart from the automaton
 * and the ripples on bump maps, a generated byte field goes through UploadField, which uses it
 * either to displace a copy of the original pixels or to compute colour channels. The distortion
 * buffer and the ripple timing are shared between controllers.
 */
#include "veyra/render/texturecontrollers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat/sys/random.h"
#include "veymath/angles.h"
#include "veyra/render/enginetext.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/texture.h"
#include "veyra/render/texturebudget.h"

namespace {

constexpr float kAngleStep = 0.024543693f;  // 2 pi / 256
constexpr float kVarrowStepSeconds = 0.03f;
constexpr int kMaxVarrowSide = 256;

// Result of the latest Distort call of whichever controller; the next call overwrites it, so it
// has to be uploaded before that.
uint8_t g_distortBuffer[kDistortBufferBytes];
float g_varrowAccumulator = 0.0f;
// Timer and phase are common to the varrow controllers. Starting at -1 makes the first advance
// land on phase 0.
int g_varrowPhase = -1;

int Random() { return plat::sys::CrtRand(); }

// Distort needs this for wrapping with a mask: n & (n - 1) is 0 for 8 but 4 for 6.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Truncation toward zero, kept inside int for values from data.
int Truncate(float value) {
    // The negated comparison also catches NaN, which becomes 0; converting it or an out-of-range
    // float to int would be undefined.
    if (!(value > -1.0e9f)) return value != value ? 0 : -1000000000;
    if (value > 1.0e9f) return 1000000000;
    return static_cast<int>(value);
}

// Valid only after VeyIsKeyword has matched the same keyword, since it skips the keyword's length
// unchecked.
const char* ValueOf(const char* line, const char* keyword) { return line + std::strlen(keyword); }

// channelscaleN / channeltranslateN: one value at index N of its list.
void ParseChannelKey(const char* line, const char* prefix, List<float>& list, float fill) {
    for (int index = 0; index < 4; ++index) {
        const std::string keyword = prefix + std::to_string(index);
        if (!VeyIsKeyword(line, keyword.c_str())) continue;
        // The -1 start value marks a line without a readable number; the negated test below then
        // drops it together with negative values and NaN.
        float value = -1.0f;
        VeyParseFloat(ValueOf(line, keyword.c_str()), value);
        if (!(value >= 0.0f)) return;
        // An empty list gets four entries at once, so "channelscale2 0.5" yields 1, 1, 0.5, 1. The
        // loop after it extends a list that an earlier line left too short for this index.
        if (list.count == 0)
            for (int i = 0; i < 4; ++i) list.Add(fill);
        while (list.count <= index) list.Add(fill);
        list[index] = value;
    }
}

float Entry(const List<float>& list, int index, float fallback) {
    return index < list.count ? list[index] : fallback;
}

// Takes the pointer by reference and clears it, so freeing twice does no harm and the null checks
// in Update see that the buffer is gone. For malloc and calloc memory only.
template <class T>
void FreeArray(T*& p) {
    std::free(p);
    p = nullptr;
}

}  // namespace

TextureController::~TextureController() { FreeArray(baseCopy); }

// Compares with the size recorded at Init. After a change the buffers no longer fit the owner, so
// ReadyForFrame refuses to run until Init has rebuilt them.
bool TextureController::SizeChanged() const {
    return owner->width != sizeWidth || owner->height != sizeHeight || owner->bytesPerPixel != sizeBytes;
}

void TextureController::RecordSize() {
    sizeWidth = owner->width;
    sizeHeight = owner->height;
    sizeBytes = owner->bytesPerPixel;
}

// Returning true also claims the frame, so callers test their buffers first and call this last.
// With minimumFrames 5 and a last run at counter 10, the next run is at 15.
bool TextureController::ReadyForFrame(int minimumFrames) {
    if (active == 0 || initialised == 0 || SizeChanged()) return false;
    const int counter = VeyTextureFrameCounter();
    if (minimumFrames <= 1 ? counter == lastFrame : counter < lastFrame + minimumFrames) return false;
    lastFrame = counter;
    return true;
}

void TextureController::ParseLine(const char* line, OpenResource* stream) {
    if (line == nullptr) return;
    if (VeyIsKeyword(line, "channelscale")) {
        // Zeroing the count first keeps the values of an earlier line from staying in front of the
        // new ones.
        channelscale.count = 0;
        VeyParseFloatList(ValueOf(line, "channelscale"), channelscale, stream);
    }
    if (VeyIsKeyword(line, "channeltranslate")) {
        channeltranslate.count = 0;
        VeyParseFloatList(ValueOf(line, "channeltranslate"), channeltranslate, stream);
    }
    if (VeyIsKeyword(line, "distort")) VeyParseBool(ValueOf(line, "distort"), distort);
    if (VeyIsKeyword(line, "distortangle")) VeyParseBool(ValueOf(line, "distortangle"), distortangle);
    if (VeyIsKeyword(line, "distortionamplitude"))
        VeyParseFloat(ValueOf(line, "distortionamplitude"), distortionamplitude);
    if (VeyIsKeyword(line, "speed")) VeyParseFloat(ValueOf(line, "speed"), speed);
    ParseChannelKey(line, "channelscale", channelscale, 1.0f);
    ParseChannelKey(line, "channeltranslate", channeltranslate, 0.0f);
}

// Distort reads from this copy, so frames displace the pixels as they were at Init and the effect
// does not build up. If there are no pixels or no memory, baseCopy stays null and Distort
// declines.
void TextureController::CopyBase() {
    FreeArray(baseCopy);
    if (owner->pixels == nullptr || owner->width <= 0 || owner->height <= 0 || owner->bytesPerPixel <= 0) return;
    const size_t bytes = static_cast<size_t>(owner->width) * owner->height * owner->bytesPerPixel;
    baseCopy = static_cast<uint8_t*>(std::malloc(bytes));
    if (baseCopy == nullptr) return;
    std::memcpy(baseCopy, owner->pixels, bytes);
    baseWidth = owner->width;
    baseHeight = owner->height;
    baseBytes = owner->bytesPerPixel;
}

// Returns the shared buffer, which the caller must not free, or null when there is no matching
// base copy, a side is not a power of two or the image exceeds the buffer. UploadField then falls
// back to channel mapping.
const uint8_t* TextureController::Distort(const uint8_t* field) {
    const int w = owner->width, h = owner->height, bytes = owner->bytesPerPixel;
    if (field == nullptr || baseCopy == nullptr || w != baseWidth || h != baseHeight || bytes != baseBytes) return nullptr;
    if (!IsPowerOfTwo(w) || !IsPowerOfTwo(h) || int64_t{w} * h * bytes > kDistortBufferBytes) return nullptr;
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const uint8_t value = field[static_cast<size_t>(i) * w + j];
            int row = 0, column = 0;
            // Here the field value picks the direction and the amplitude fixes the distance: 64 is
            // a quarter turn. In the other branch the value sets the distance, equal on both axes,
            // so pixels move along a diagonal.
            if (distortangle != 0) {
                const float angle = value * kAngleStep;
                const int dy = Truncate(FastCos(angle) * distortionamplitude - 0.5f);
                const int dx = Truncate(FastSin(angle) * distortionamplitude - 0.5f);
                column = (w + j + dx) & (w - 1);
                row = (h + i + dy) & (h - 1);
            } else {
                const float s = (static_cast<float>(value) - 127.0f) / 128.0f;
                // With amplitude 8, a value of 255 gives 7, 127 gives 0 and 0 gives -8. The mask
                // wraps the result, so on a width of 64 column 0 moved by -8 reads column 56.
                const int d = Truncate(distortionamplitude * s - 0.5f);
                column = (j + d) & (w - 1);
                row = (i + d) & (h - 1);
            }
            std::memcpy(g_distortBuffer + (static_cast<size_t>(i) * w + j) * bytes,
                        baseCopy + (static_cast<size_t>(row) * w + column) * bytes, static_cast<size_t>(bytes));
        }
    }
    return g_distortBuffer;
}

// Builds a new image from the field, one scale and one translate per channel; the caller frees it.
// A scale or translate of zero or less drops its term.
uint8_t* TextureController::MapChannels(const uint8_t* field) {
    const int w = owner->width, h = owner->height, bytes = owner->bytesPerPixel;
    if (field == nullptr || w <= 0 || h <= 0 || bytes <= 0) return nullptr;
    const size_t count = static_cast<size_t>(w) * h;
    auto* out = static_cast<uint8_t*>(std::malloc(count * bytes));
    if (out == nullptr) return nullptr;
    for (size_t p = 0; p < count; ++p) {
        uint8_t* pixel = out + p * bytes;
        if (bytes == 4) {
            for (int k = 0; k < 4; ++k) {
                const float scale = Entry(channelscale, k, 1.0f), translate = Entry(channeltranslate, k, 0.0f);
                int value = 0;
                if (scale > 0) value += Truncate(field[p] * scale);
                if (translate > 0) value += Truncate(translate * 255.0f);
                // Sums wrap instead of saturating: field 200 with scale 1 and translate 0.5 gives
                // 200 + 127 = 327, stored as 71.
                pixel[k] = static_cast<uint8_t>(value & 0xFF);
            }
        } else {
            // Pixels of other sizes are treated as 4-bit channels, two to a byte with the lower
            // one first. Field 200 becomes 12; with scales 0.5 and 1 the nibbles are 6 and 12,
            // stored as 198. A three-byte pixel asks for channels up to 5, for which Entry
            // supplies defaults past the end of the list.
            const int v = field[p] >> 4;
            for (int k = 0; k < bytes; ++k) {
                int nibbles[2];
                for (int half = 0; half < 2; ++half) {
                    const int channel = 2 * k + half;
                    const float scale = Entry(channelscale, channel, 1.0f);
                    const float translate = Entry(channeltranslate, channel, 0.0f);
                    int value = 0;
                    if (scale > 0) value += Truncate(v * scale);
                    if (translate > 0) value += Truncate(translate * 15.0f);
                    nibbles[half] = value & 15;
                }
                pixel[k] = static_cast<uint8_t>(nibbles[0] | nibbles[1] << 4);
            }
        }
    }
    return out;
}

void TextureController::UploadField(const uint8_t* field) {
    if (distort != 0) {
        const uint8_t* distorted = Distort(field);
        if (distorted != nullptr) {
            owner->Upload(1, const_cast<uint8_t*>(distorted));
            return;
        }
    }
    uint8_t* mapped = MapChannels(field);
    if (mapped == nullptr) return;
    owner->Upload(1, mapped);
    // The image is released right after the call, so Upload has to be finished with the pointer
    // when it returns.
    std::free(mapped);
}

// Perlin noise.
PerlinTextureController::~PerlinTextureController() {
    FreeArray(noiseA);
    FreeArray(noiseB);
}

// Sums octaves of random grids, starting at 4x4 and doubling while the grid fits into n, with the
// amplitude halving: n = 64 uses five grids from 4 to 64 cells a side. Returns an n x n buffer
// that the caller owns, or null for n of zero or less or without memory.
uint8_t* PerlinTextureController::Generate(int n) {
    if (n <= 0) return nullptr;
    int octaves = 1;
    while (int64_t{4} << octaves <= n) ++octaves;
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n) * n));
    auto* sums = static_cast<int*>(std::calloc(static_cast<size_t>(n) * n, sizeof(int)));
    if (out == nullptr || sums == nullptr) {
        std::free(out);
        std::free(sums);
        return nullptr;
    }
    std::vector<int> grid;
    for (int o = 0; o < octaves; ++o) {
        const int c = 4 << o;
        const float amplitude = std::pow(0.5f, static_cast<float>(o));
        grid.assign(static_cast<size_t>(c) * c, 0);
        for (int& cell : grid) cell = Truncate(amplitude * static_cast<float>(Random() % 128 - 64) + 127.0f);
        for (int k = 0; k < n; ++k) {
            for (int l = 0; l < n; ++l) {
                const float x = static_cast<float>(c) * k / n, y = static_cast<float>(c) * l / n;
                const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
                const float fx = x - x0, fy = y - y0;
                // The last cell interpolates towards cell 0, which makes the noise tile without a
                // seam.
                const int x1 = (x0 + 1) % c, y1 = (y0 + 1) % c;
                auto at = [&](int gx, int gy) { return static_cast<float>(grid[static_cast<size_t>(gy) * c + gx]); };
                const float sample = (1 - fx) * (1 - fy) * at(x0, y0) + fx * (1 - fy) * at(x1, y0) +
                                     (1 - fx) * fy * at(x0, y1) + fx * fy * at(x1, y1);
                // Cells are stored around 127; taking it off here lets the octaves add up as
                // signed offsets, and 127 is added back once at the end.
                sums[static_cast<size_t>(k) * n + l] += Truncate(sample) - 127;
            }
        }
    }
    for (size_t p = 0; p < static_cast<size_t>(n) * n; ++p) out[p] = static_cast<uint8_t>((127 + sums[p]) & 0xFF);
    std::free(sums);
    return out;
}

// Does nothing while the size is unchanged, so it can be called repeatedly. If Generate fails, a
// noise pointer stays null and Update returns early.
void PerlinTextureController::Init() {
    if (initialised != 0 && !SizeChanged()) return;
    // The noise covers width x width pixels: only square textures take it.
    if (owner->width != owner->height || owner->width <= 0) return;
    FreeArray(noiseA);
    FreeArray(noiseB);
    initialised = 1;
    RecordSize();
    if (distort != 0) CopyBase();
    phase = 0.0f;
    noiseA = Generate(owner->width);
    noiseB = Generate(owner->width);
}

void PerlinTextureController::Update() {
    if (noiseA == nullptr || noiseB == nullptr || !ReadyForFrame(1)) return;
    // One blend from noiseA to noiseB lasts a quarter of a second.
    phase += VeyFrameTime * 4.0f;
    if (phase > 1.0f) {
        std::free(noiseA);
        // noiseB moves over to become the starting image, so the picture continues without a jump.
        // If Generate fails, noiseB is null rather than a second pointer to noiseA, and the
        // destructor frees the buffer once.
        noiseA = noiseB;
        noiseB = Generate(owner->width);
        if (noiseB == nullptr) return;
        // Keeps the fraction: 1.2 goes on at 0.2, and even a long frame swaps once.
        phase -= std::floor(phase);
    }
    const size_t count = static_cast<size_t>(owner->width) * owner->width;
    auto* field = static_cast<uint8_t*>(std::malloc(count));
    if (field == nullptr) return;
    // At phase 0.25, values 100 and 200 blend to 125.
    for (size_t p = 0; p < count; ++p)
        field[p] = static_cast<uint8_t>(Truncate((1.0f - phase) * noiseA[p] + phase * noiseB[p]) & 0xFF);
    UploadField(field);
    std::free(field);
}

// Wave.
WaveTextureController::~WaveTextureController() {
    FreeArray(current);
    FreeArray(previous);
}

void WaveTextureController::Init() {
    if (initialised != 0 && !SizeChanged()) return;
    if (owner->width <= 0 || owner->height <= 0) return;
    FreeArray(current);
    FreeArray(previous);
    initialised = 1;
    RecordSize();
    if (distort != 0) CopyBase();
    const size_t count = static_cast<size_t>(owner->width) * owner->height;
    previous = static_cast<float*>(std::malloc(count * sizeof(float)));
    current = static_cast<float*>(std::malloc(count * sizeof(float)));
    // Both buffers are dropped together, since Update checks current alone.
    if (previous == nullptr || current == nullptr) {
        FreeArray(current);
        FreeArray(previous);
        return;
    }
    for (size_t p = 0; p < count; ++p) previous[p] = 127.0f;
    for (size_t p = 0; p < count; ++p) current[p] = static_cast<float>(Random() % 256);
}

void WaveTextureController::Update() {
    if (current == nullptr || !ReadyForFrame(1)) return;
    const int w = owner->width, h = owner->height;
    // The cap keeps k at 0.0016 or less, so a long frame cannot make the step too large for the
    // wave equation.
    const float dt = std::min(VeyFrameTime, 0.04f);
    const float k = dt * dt;
    const size_t count = static_cast<size_t>(w) * h;
    // The new field overwrites the previous one, which becomes current.
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            auto at = [&](int r, int c) { return current[static_cast<size_t>((r + h) % h) * w + (c + w) % w]; };
            const float n = at(i - 1, j) + at(i + 1, j) + at(i, j - 1) + at(i, j + 1);
            float& target = previous[static_cast<size_t>(i) * w + j];
            // The target still holds the value from two steps back, which just this cell needs, so
            // it can be overwritten in place. A flat field at 127 stays flat: 508k + 254 - 508k -
            // 127 = 127.
            target = k * n + (2.0f - 4.0f * k) * at(i, j) - target;
        }
    }
    std::swap(current, previous);
    const int row = Random() % h;
    const int column = Random() % w;
    // After the swap this is the older field, which the next step subtracts, so the random
    // addition pushes that cell down one step later.
    previous[static_cast<size_t>(row) * w + column] += static_cast<float>(Random() % 32);
    auto* field = static_cast<uint8_t*>(std::malloc(count));
    if (field == nullptr) return;
    for (size_t p = 0; p < count; ++p) {
        // The clamp changes the simulated field itself, not just its picture, so heights cannot
        // grow from step to step.
        current[p] = std::clamp(current[p], 40.0f, 215.0f);
        field[p] = static_cast<uint8_t>(current[p]);
    }
    UploadField(field);
    std::free(field);
}

// Life.
LifeTextureController::~LifeTextureController() { FreeArray(state); }

void LifeTextureController::Init() {
    if (initialised != 0 && !SizeChanged()) return;
    const int bytes = owner->bytesPerPixel;
    // More than four bytes per pixel would read past the end of the colour array below.
    if (owner->width <= 0 || owner->height <= 0 || bytes <= 0 || bytes > 4) return;
    FreeArray(state);
    initialised = 1;
    RecordSize();
    const size_t count = static_cast<size_t>(owner->width) * owner->height;
    state = static_cast<uint8_t*>(std::malloc(count * bytes));
    if (state == nullptr) return;
    for (size_t p = 0; p < count; ++p) {
        uint8_t colour[4] = {0, 0, 0, 255};
        // A nonzero first byte means a live cell. Remainders 61 to 99 pass, so about 39 cells in
        // 100 start alive.
        if (Random() % 100 > 60) colour[0] = 255;
        std::memcpy(state + p * bytes, colour, static_cast<size_t>(bytes));
        if (owner->pixels != nullptr) std::memcpy(owner->pixels + p * bytes, colour, static_cast<size_t>(bytes));
    }
}

void LifeTextureController::Update() {
    if (state == nullptr || !ReadyForFrame(5)) return;
    const int w = owner->width, h = owner->height, bytes = owner->bytesPerPixel;
    const size_t total = static_cast<size_t>(w) * h * bytes;
    // Neighbours are counted in this snapshot, because state is overwritten cell by cell and would
    // otherwise mix two generations.
    std::vector<uint8_t> snapshot(state, state + total);
    auto alive = [&](int r, int c) {
        return snapshot[(static_cast<size_t>((r + h) % h) * w + (c + w) % w) * bytes] != 0;
    };
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            int n = 0;
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj)
                    if ((di != 0 || dj != 0) && alive(i + di, j + dj)) ++n;
            const size_t at = (static_cast<size_t>(i) * w + j) * bytes;
            const bool was = snapshot[at] != 0;
            const int third = bytes >= 3 ? snapshot[at + 2] : 0;
            uint8_t colour[4];
            // A live cell survives with two or three neighbours and a dead one is born with three.
            // While alive, the second and third bytes climb by 4 up to 255. On death the third
            // byte is set to 128 and then loses 4 per generation, reaching 0 after 32.
            if (was ? (n == 2 || n == 3) : n == 3) {
                const uint8_t e = bytes >= 3 ? static_cast<uint8_t>(std::min(third + 4, 255)) : 0;
                colour[0] = 255, colour[1] = e, colour[2] = e, colour[3] = 255;
            } else {
                const uint8_t b = was ? 128 : static_cast<uint8_t>(bytes >= 3 ? std::max(third - 4, 0) : 0);
                colour[0] = 0, colour[1] = 0, colour[2] = b, colour[3] = 255;
            }
            std::memcpy(state + at, colour, static_cast<size_t>(bytes));
        }
    }
    auto* copy = static_cast<uint8_t*>(std::malloc(total));
    if (copy == nullptr) return;
    std::memcpy(copy, state, total);
    // Upload takes a writable pointer, so it gets a copy and the simulation's own state stays
    // untouched.
    owner->Upload(1, copy);
    std::free(copy);
}

// Varrow ripples.
VarrowTextureController::~VarrowTextureController() {
    FreeArray(next);
    FreeArray(current);
    FreeArray(previous);
    FreeArray(output);
}

void VarrowTextureController::ParseLine(const char* line, OpenResource* stream) {
    TextureController::ParseLine(line, stream);
    if (line == nullptr) return;
    if (VeyIsKeyword(line, "varrowwidth")) {
        VeyParseBool(ValueOf(line, "varrowwidth"), gridWidth);
        // A lower bound of 1 keeps the modulo operations in Step and Update from dividing by zero.
        // The grid size has to be set before Init, because the buffers are allocated from it and
        // later indexed with it.
        gridWidth = std::clamp(gridWidth, 1, kMaxVarrowSide);
    }
    if (VeyIsKeyword(line, "varrowheight")) {
        VeyParseBool(ValueOf(line, "varrowheight"), gridHeight);
        gridHeight = std::clamp(gridHeight, 1, kMaxVarrowSide);
    }
}

void VarrowTextureController::Init() {
    if (initialised != 0 && !SizeChanged()) return;
    if (owner->width <= 0 || owner->height <= 0) return;
    FreeArray(next);
    FreeArray(current);
    FreeArray(previous);
    FreeArray(output);
    initialised = 1;
    RecordSize();
    blend = 0.0f;
    if (distort != 0) CopyBase();
    const size_t cells = static_cast<size_t>(gridWidth) * gridHeight;
    next = static_cast<float*>(std::calloc(cells, sizeof(float)));
    current = static_cast<float*>(std::calloc(cells, sizeof(float)));
    previous = static_cast<float*>(std::calloc(cells, sizeof(float)));
    output = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(owner->width) * owner->height, 1));
    if (next == nullptr || current == nullptr || previous == nullptr || output == nullptr) {
        // Unlike in the other controllers, a failed allocation clears the flag, so the next Init
        // tries again and frees whatever was obtained.
        initialised = 0;
        return;
    }
    for (int i = 0; i < gridHeight; ++i) {
        for (int j = 0; j < gridWidth; ++j) {
            const float x = static_cast<float>(j) / gridWidth * 2.0f - 1.0f;
            const float y = static_cast<float>(i) / gridHeight * 2.0f - 1.0f;
            // Seeds a ring: 0 in the centre, 127 halfway to the edge, 0 at the edge and negative
            // in the corners.
            current[static_cast<size_t>(i) * gridWidth + j] =
                std::sin((1.0f - std::sqrt(x * x + y * y)) * 3.14159265f) * 127.0f;
        }
    }
    // Two steps move the zeroed grid out of the way, so both grids that Update blends hold ripple
    // values.
    Step();
    Step();
}

void VarrowTextureController::Step() {
    if (next == nullptr) return;
    const int gw = gridWidth, gh = gridHeight;
    const int randomRow = Random() % gh;
    const int randomColumn = Random() % gw;
    auto at = [&](int r, int c) { return current[static_cast<size_t>((r + gh) % gh) * gw + (c + gw) % gw]; };
    for (int i = 0; i < gh; ++i) {
        for (int j = 0; j < gw; ++j) {
            float value = (at(i, j - 1) + at(i, j + 1) + at(i - 1, j) + at(i + 1, j)) / 2.0f -
                          previous[static_cast<size_t>(i) * gw + j];
            if (i == randomRow && j == randomColumn) value += static_cast<float>(Random() % 256 - 128);
            // Together with the 127 added in Update, this range maps to 0 through 255.
            next[static_cast<size_t>(i) * gw + j] = std::clamp(value, -127.0f, 128.0f);
        }
    }
    // The three grids rotate without copying; the oldest becomes the target of the next step.
    float* oldPrevious = previous;
    previous = current;
    current = next;
    next = oldPrevious;
}

// Spreads the work over three phases at least 0.03 seconds apart: phase 0 advances the blend and,
// with distort set, fills the upper half of output, phase 1 fills the lower half and phase 2
// uploads.
void VarrowTextureController::Update() {
    if (output == nullptr || initialised == 0) return;
    g_varrowAccumulator += VeyFrameTime;
    if (!(g_varrowAccumulator > kVarrowStepSeconds)) return;
    // Takes off whole steps and keeps the rest: 0.07 leaves 0.01, and the phase still advances by
    // one.
    g_varrowAccumulator -= std::floor(g_varrowAccumulator / kVarrowStepSeconds) * kVarrowStepSeconds;
    if (!ReadyForFrame(1)) return;
    g_varrowPhase = (g_varrowPhase + 1) % 3;
    const int w = owner->width, h = owner->height, gw = gridWidth, gh = gridHeight;
    if (g_varrowPhase == 0) {
        blend += VeyFrameTime * speed * 1.5f;
        if (blend > 1.0f) {
            // One step is made however far blend overshoots: 2.3 steps once and continues at 0.3.
            Step();
            while (blend > 1.0f) blend -= 1.0f;
        }
    }
    if (distort != 0 && g_varrowPhase < 2) {
        const int first = g_varrowPhase == 0 ? 0 : h / 2;
        const int last = g_varrowPhase == 0 ? h / 2 : h;
        auto sample = [&](const float* grid, float x, float y) {
            // The cast truncates toward zero, so coordinates below 0.5 give cell 0 and not -1,
            // which would index before the grid.
            const int x0 = static_cast<int>(x - 0.5f), y0 = static_cast<int>(y - 0.5f);
            const float fx = x - x0, fy = y - y0;
            const int x1 = (x0 + 1) % gw, y1 = (y0 + 1) % gh;
            auto g = [&](int gx, int gy) { return grid[static_cast<size_t>(gy) * gw + gx]; };
            return (1 - fx) * (1 - fy) * g(x0, y0) + fx * (1 - fy) * g(x1, y0) + (1 - fx) * fy * g(x0, y1) +
                   fx * fy * g(x1, y1);
        };
        for (int r = first; r < last; ++r) {
            for (int c = 0; c < w; ++c) {
                const float x = static_cast<float>(c) * gw / w, y = static_cast<float>(r) * gh / h;
                const float value = (1.0f - blend) * sample(previous, x, y) + blend * sample(current, x, y) + 127.0f;
                output[static_cast<size_t>(r) * w + c] = static_cast<uint8_t>(Truncate(value) & 0xFF);
            }
        }
    }
    if (g_varrowPhase == 2) {
        if (owner->IsBumpMap())
            owner->Upload(1, output);
        else
            UploadField(output);
    }
}

// Frame cycling.
void CycleTIDTextureController::ParseLine(const char* line, OpenResource* stream) {
    if (line != nullptr && VeyIsKeyword(line, "fps")) VeyParseFloat(ValueOf(line, "fps"), fps);
    TextureController::ParseLine(line, stream);
}

// Needs no Init and no size check, so it handles the frame counter itself instead of calling
// ReadyForFrame.
void CycleTIDTextureController::Update() {
    if (active == 0) return;
    const int counter = VeyTextureFrameCounter();
    if (counter == lastFrame) return;
    lastFrame = counter;
    accumulator += VeyFrameTime;
    if (accumulator > 1.0f / fps) {
        // The excess is dropped, so at most one frame is advanced per update. At 10 fps with
        // updates 0.04 seconds apart, the frame changes on every third one.
        accumulator = 0.0f;
        // At least one frame, so the modulo below cannot divide by zero.
        const int frames = std::max(owner->numx * owner->numy, 1);
        frameIndex = (frameIndex + 1) % frames;
        owner->SetFrame(frameIndex);
    }
}

// The match is exact and an unknown kind gives null. The object comes from new, and the caller has
// to delete it.
TextureController* VeyCreateTextureController(const std::string& kind, CVeyTextureBasic* texture) {
    if (kind == "life") return new LifeTextureController(texture);
    if (kind == "perlin") return new PerlinTextureController(texture);
    if (kind == "varrow") return new VarrowTextureController(texture);
    if (kind == "wave") return new WaveTextureController(texture);
    if (kind == "cycle") return new CycleTIDTextureController(texture);
    return nullptr;
}

// Restores the starting values, so the next advance begins a new cycle at phase 0 for the varrow
// controllers in use.
void VeyResetVarrowState() {
    g_varrowAccumulator = 0.0f;
    g_varrowPhase = -1;
}
float VeyVarrowAccumulator() { return g_varrowAccumulator; }
int VeyVarrowPhase() { return g_varrowPhase; }
