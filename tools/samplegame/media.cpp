/*
 * Builds image and sound resources in memory from two line-based lists. Both readers hand a line
 * parser to ReadList, which turns a rejected line into a diagnostic and carries on with the next.
 * An image line is checked, painted into a pixel grid and then encoded in the requested format; a
 * sound line becomes either computed samples or a run of silent music frames. Items are appended
 * only once their line has fully succeeded, so after a failed read the vector still holds the good
 * lines.
 */
#include "media.h"

#include "tokenlines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace samplegame {

namespace {

constexpr uint16_t kTypeBmp = 1;
constexpr uint16_t kTypeTga = 3;
constexpr uint16_t kTypeWav = 4;
constexpr uint16_t kTypeSmu = 8;
constexpr uint16_t kTypePlt = 6;
// Layers are numbered 0 to 9 from the top row down.
constexpr uint32_t kLayerBands = 10;
constexpr uint32_t kMaxImageSide = 1024;
constexpr uint32_t kMaxSoundMilliseconds = 5000;

// The whole token must be a decimal number that fits 32 bits: "12px", "-1" and an empty text all
// fail, because from_chars must succeed and stop exactly at the end.
bool ParseNumber(const std::string& text, uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool ParseColour(const std::string& text, Pixel& pixel) {
    if (text.size() != 6 && text.size() != 8) return false;
    uint32_t value = 0;
    // Base 16 here accepts no "0x" prefix: the parse of "0x12AB" stops at the x, and the end test
    // rejects it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    // Six digits mean an opaque colour, so FF8000 becomes FF8000FF and both lengths share the same
    // byte split.
    if (text.size() == 6) value = (value << 8) | 0xFF;
    pixel = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value)};
    return true;
}

// Integer blend from a at step 0 to b at step == steps, rounding down: 0 to 255 at step 1 of 3
// gives 85. The caller must keep steps above zero.
uint8_t Mix(uint8_t a, uint8_t b, uint32_t step, uint32_t steps) {
    return static_cast<uint8_t>((a * (steps - step) + b * step) / steps);
}

// Fills the pixels row by row from the top, so pixel (x, y) sits at y * width + x, which the
// layered format relies on. A pattern name not handled here paints the first colour throughout, so
// the caller has to reject unknown names beforehand.
Image Paint(uint32_t width, uint32_t height, const std::string& pattern, const Pixel& first, const Pixel& second) {
    Image image{width, height, {}};
    image.pixels.reserve(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if (pattern == "checker") {
                // Pixel (8, 0) lies in an odd square and takes the second colour, while (8, 8) is
                // back to the first.
                image.pixels.push_back(((x / 8 + y / 8) % 2 == 0) ? first : second);
            } else if (pattern == "frame") {
                // A border of the second colour, three pixels wide, round a field of the first.
                const bool edge = x < 3 || y < 3 || x + 3 >= width || y + 3 >= height;
                // An image six pixels or fewer on either side is all border.
                image.pixels.push_back(edge ? second : first);
            } else if (pattern == "stripes") {
                image.pixels.push_back((y / 8) % 2 == 0 ? first : second);
            } else if (pattern == "rows") {
                // Each row its own colour, darker towards the left: palette rows of 256 entries.
                const uint32_t steps = height > 1 ? height - 1 : 1;
                // The last row reaches the second colour exactly, since steps is height - 1; a
                // single row divides by 1 and stays the first colour.
                const Pixel row{Mix(first.red, second.red, y, steps), Mix(first.green, second.green, y, steps),
                                Mix(first.blue, second.blue, y, steps), Mix(first.alpha, second.alpha, y, steps)};
                // In a row 256 wide, a channel of 200 becomes 100 at x = 127 and the full 200 at x
                // = 255. Alpha isn't shaded.
                const auto shade = [&](uint8_t channel) { return static_cast<uint8_t>(channel * (x + 1) / width); };
                image.pixels.push_back({shade(row.red), shade(row.green), shade(row.blue), row.alpha});
            } else if (pattern == "gradient") {
                const uint32_t steps = width > 1 ? width - 1 : 1;
                image.pixels.push_back({Mix(first.red, second.red, x, steps), Mix(first.green, second.green, x, steps),
                                        Mix(first.blue, second.blue, x, steps),
                                        Mix(first.alpha, second.alpha, x, steps)});
            } else {
                image.pixels.push_back(first);
            }
        }
    }
    return image;
}

// The parser returns false with a message to reject a line. It gets the line number too, so that
// items can remember their source line.
template <typename ParseLine>
bool ReadList(const std::string& fileName, const std::string& text, Diagnostics& diagnostics, ParseLine parse) {
    bool ok = true;
    ForEachTokenLine(text, [&](const std::vector<std::string>& tokens, int number) {
        std::string message;
        if (!parse(tokens, number, message)) {
            diagnostics.Error(fileName, number, message);
            ok = false;
        }
    });
    return ok;
}

}  // namespace

bool ReadImageList(const std::string& fileName, const std::string& text, Diagnostics& diagnostics,
                   std::vector<MediaItem>& items) {
    return ReadList(fileName, text, diagnostics, [&](const std::vector<std::string>& t, int line, std::string& message) {
        if (t.size() != 7 && t.size() != 8) {
            message = "expected: name group format width height pattern colour [colour]";
            return false;
        }
        uint32_t width = 0, height = 0;
        // The limits are checked before painting, which keeps the pixel count between 1 and 1024 *
        // 1024 and the divisors in Paint above zero.
        if (!ParseNumber(t[3], width) || !ParseNumber(t[4], height) || width == 0 || height == 0 ||
            width > kMaxImageSide || height > kMaxImageSide) {
            message = "bad image size";
            return false;
        }
        Pixel first, second;
        // With one colour given, it serves as both, so the two-colour patterns turn out plain,
        // though rows still darkens to the left.
        if (!ParseColour(t[6], first) || !ParseColour(t.size() == 8 ? t[7] : t[6], second)) {
            message = "bad colour";
            return false;
        }
        const std::string& pattern = t[5];
        if (pattern != "solid" && pattern != "checker" && pattern != "frame" && pattern != "stripes" && pattern != "gradient" &&
            pattern != "rows") {
            message = "unknown pattern '" + pattern + "'";
            return false;
        }
        const Image image = Paint(width, height, pattern, first, second);
        // The list's name goes into the resource and its group stays beside it. The type starts as
        // TGA; the layered and bitmap branches replace it.
        MediaItem item{t[1], {t[0], kTypeTga, {}}, line};
        const std::string& format = t[2];
        if (format == "tga24") item.resource.bytes = WriteTga(image, TgaKind::kTrueColour24);
        else if (format == "tga32") item.resource.bytes = WriteTga(image, TgaKind::kTrueColour32);
        else if (format == "tgagrey") item.resource.bytes = WriteTga(image, TgaKind::kGrey8);
        else if (format == "tgarle") item.resource.bytes = WriteTga(image, TgaKind::kRunLength24);
        else if (format == "plt" || format == "pltrle") {
            // The pattern's red channel is the value; the layer is the row's band of ten.
            LayeredImage layered{width, height, {}};
            layered.pairs.reserve(static_cast<size_t>(width) * height * 2);
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x) {
                    layered.pairs.push_back(image.pixels[static_cast<size_t>(y) * width + x].red);
                    // With 64 rows, row 6 gives 60 / 64 = 0, row 7 gives 70 / 64 = 1 and row 63
                    // gives 9. Fewer than ten rows skip some layers.
                    layered.pairs.push_back(static_cast<uint8_t>(y * kLayerBands / height));
                }
            item.resource.type = kTypePlt;
            item.resource.bytes = WritePlt(layered, format == "pltrle");
        } else if (format == "bmp") {
            item.resource.type = kTypeBmp;
            item.resource.bytes = WriteBmp(image);
        } else {
            message = "unknown image format '" + format + "'";
            return false;
        }
        items.push_back(std::move(item));
        return true;
    });
}

bool ReadSoundList(const std::string& fileName, const std::string& text, Diagnostics& diagnostics,
                   std::vector<MediaItem>& items) {
    return ReadList(fileName, text, diagnostics, [&](const std::vector<std::string>& t, int line, std::string& message) {
        uint32_t rate = 0, channels = 0, milliseconds = 0, tone = 0;
        // The token count is tested first, so the short-circuit keeps the number parsing from
        // reading past the end of a short line.
        if ((t.size() != 6 && t.size() != 7) || !ParseNumber(t[2], rate) || !ParseNumber(t[3], channels) ||
            !ParseNumber(t[4], milliseconds) || !ParseNumber(t[5], tone)) {
            message = "expected: name group rate channels milliseconds tone [wav|smu]";
            return false;
        }
        const std::string format = t.size() == 7 ? t[6] : "wav";
        if (format == "smu") {
            // Music: silent MPEG-1 layer III frames of 1152 samples at 48000 Hz behind the signature.
            if (rate != 48000 || (channels != 1 && channels != 2) || tone != 0 || milliseconds == 0 ||
                milliseconds > kMaxSoundMilliseconds) {
                message = "music is silent, 48000 Hz, one or two channels";
                return false;
            }
            // A millisecond holds 48 samples, so each frame lasts 24 ms. 1000 ms gives 41 whole
            // frames, or 984 ms; lengths under 48 ms are raised to two frames.
            const uint32_t frames = std::max<uint32_t>(2, milliseconds * 48 / 1152);
            std::vector<uint8_t> bytes{'S', 'M', 'U', ' ', 'V', '1', '.', '0'};
            for (uint32_t n = 0; n < frames; ++n) {
                // 144 x 32000 / 48000 = 96 bytes: the header (32 kbit/s, 48000 Hz, no CRC) and
                // zero side information and main data.
                std::vector<uint8_t> frame(96, 0);
                frame[0] = 0xFF;
                frame[1] = 0xFB;
                frame[2] = 0x14;
                // The top two bits of this header byte hold the channel mode: 11 is mono, 00 is
                // stereo.
                frame[3] = channels == 1 ? 0xC0 : 0x00;
                bytes.insert(bytes.end(), frame.begin(), frame.end());
            }
            items.push_back({t[1], {t[0], kTypeSmu, std::move(bytes)}, line});
            return true;
        }
        if (format != "wav") {
            message = "unknown sound format '" + format + "'";
            return false;
        }
        // The tone test follows the sampling limit: at 22050 Hz a tone of 11024 passes and 11025
        // is refused.
        if ((rate != 22050 && rate != 44100) || (channels != 1 && channels != 2) || milliseconds == 0 ||
            milliseconds > kMaxSoundMilliseconds || tone * 2 >= rate) {
            message = "unsupported sound parameters";
            return false;
        }
        // A frame is one moment in time, not one value: 500 ms at 22050 Hz makes 11025 frames,
        // hence 22050 samples in stereo.
        const uint32_t frames = static_cast<uint32_t>(static_cast<uint64_t>(rate) * milliseconds / 1000);
        std::vector<int16_t> samples;
        samples.reserve(static_cast<size_t>(frames) * channels);
        constexpr double kTwoPi = 6.283185307179586;
        for (uint32_t n = 0; n < frames; ++n) {
            // A quarter-amplitude sine; integer rounding keeps the bytes the same on every build.
            const double phase = kTwoPi * static_cast<double>(tone) * n / rate;
            // A tone of 11025 Hz at 44100 Hz yields 0, 8192, 0, -8192 and repeats.
            const int16_t value = tone == 0 ? 0 : static_cast<int16_t>(std::lround(8192.0 * std::sin(phase)));
            // Channels are interleaved and carry the same value.
            for (uint32_t c = 0; c < channels; ++c) samples.push_back(value);
        }
        items.push_back({t[1], {t[0], kTypeWav, WriteWav(samples, rate, static_cast<uint16_t>(channels))}, line});
        return true;
    });
}

}  // namespace samplegame
