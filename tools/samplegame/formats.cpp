/*
 * Builds each output file in memory, turning resource lists, talk entries, pixels or samples into
 * one returned byte vector per call. The table-based writers work out block offsets from entry
 * counts and fixed record sizes, then emit tables and payloads in that same order, so a changed
 * record must be matched in the offset arithmetic. The image writers take top-down pixels and
 * store the rows bottom-up. No state is kept between calls, but WriteKey relies on the sizes of
 * the VLT files and on the resource order WriteVlt was given.
 */
#include "formats.h"

namespace samplegame {

namespace {

// Fixed build stamp of every header that has one, so every build writes the same bytes.
constexpr uint32_t kBuildYear = 126;  // years since 1900
constexpr uint32_t kBuildDay = 1;
// Offsets are computed from these sizes, so each must equal the bytes its writer emits before the
// next block. The key header, for example, is eight 4-byte words plus 32 zero bytes, 64 in all.
constexpr uint32_t kKeyHeaderSize = 64;
constexpr uint32_t kVltHeaderSize = 20;
constexpr uint32_t kErfHeaderSize = 160;
constexpr uint32_t kTlkHeaderSize = 20;
constexpr uint32_t kTlkEntrySize = 40;

// Sizes and offsets are stored in 32 bits, so they and their running sums have to stay below 4
// GiB.
uint32_t Count(size_t size) { return static_cast<uint32_t>(size); }

}  // namespace

// Entry i describes resource i, and the payloads follow in the same order without gaps. With
// resources of 10 and 5 bytes the data begins at 20 + 2 * 16 = 52, so the entries point to 52 and
// 62.
Bytes WriteVlt(const std::vector<Resource>& resources) {
    ByteWriter out;
    out.Text("VLTF");
    out.Text("V1  ");
    out.U32(Count(resources.size()));
    out.U32(0);
    out.U32(kVltHeaderSize);
    uint32_t dataOffset = kVltHeaderSize + 16 * Count(resources.size());
    for (size_t i = 0; i < resources.size(); ++i) {
        out.U32(Count(i));
        out.U32(dataOffset);
        out.U32(Count(resources[i].bytes.size()));
        out.U32(resources[i].type);
        dataOffset += Count(resources[i].bytes.size());
    }
    for (const Resource& resource : resources) out.Append(resource.bytes);
    return out.Take();
}

// `archiveSizes` is indexed in step with `archives` and needs an element for each of them. The
// blocks are the header, 12-byte archive records, the names and 22-byte keys.
Bytes WriteKey(const std::vector<Archive>& archives, const std::vector<uint32_t>& archiveSizes) {
    uint32_t keyCount = 0;
    for (const Archive& archive : archives) keyCount += Count(archive.resources.size());
    const uint32_t namesOffset = kKeyHeaderSize + 12 * Count(archives.size());
    uint32_t namesSize = 0;
    // The extra byte is the NUL written after each name; the stored name length counts it too.
    for (const Archive& archive : archives) namesSize += Count(archive.listedName.size()) + 1;

    ByteWriter out;
    out.Text("KEY ");
    out.Text("V1  ");
    out.U32(Count(archives.size()));
    out.U32(keyCount);
    out.U32(kKeyHeaderSize);
    out.U32(namesOffset + namesSize);
    out.U32(kBuildYear);
    out.U32(kBuildDay);
    out.Padded("", 32);
    uint32_t nameOffset = namesOffset;
    for (size_t a = 0; a < archives.size(); ++a) {
        out.U32(archiveSizes[a]);
        out.U32(nameOffset);
        out.U16(static_cast<uint16_t>(archives[a].listedName.size() + 1));
        out.U16(1);  // on the hard disk
        nameOffset += Count(archives[a].listedName.size()) + 1;
    }
    for (const Archive& archive : archives) {
        out.Text(archive.listedName);
        out.U8(0);
    }
    for (size_t a = 0; a < archives.size(); ++a) {
        // Position r is also the id WriteVlt stores for the resource, so both writers must see the
        // same order. Resource 5 of archive 2 gets (2 << 20) | 5 = 0x00200005.
        for (size_t r = 0; r < archives[a].resources.size(); ++r) {
            const Resource& resource = archives[a].resources[r];
            out.Padded(resource.name, 16);
            out.U16(resource.type);
            // Archive index in bits 20..29, variable-resource index in bits 0..13.
            out.U32((Count(a) << 20) | Count(r));
        }
    }
    return out.Take();
}

Bytes WriteEncapsulated(const std::string& signature, const std::string& description,
                        const std::vector<Resource>& resources) {
    // Built first because its size moves every later block. A description of 2 bytes makes this
    // block 10 bytes, so the key list starts at 170; with three resources the resource list is at
    // 170 + 72 = 242 and the data at 242 + 24 = 266.
    ByteWriter descriptions;
    descriptions.U32(0);  // English
    descriptions.U32(Count(description.size()));
    descriptions.Text(description);

    const uint32_t count = Count(resources.size());
    const uint32_t descriptionOffset = kErfHeaderSize;
    const uint32_t keyListOffset = descriptionOffset + Count(descriptions.Size());
    const uint32_t resourceListOffset = keyListOffset + 24 * count;

    ByteWriter out;
    out.Padded(signature, 4);
    out.Text("V1.0");
    out.U32(1);
    out.U32(Count(descriptions.Size()));
    out.U32(count);
    out.U32(descriptionOffset);
    out.U32(keyListOffset);
    out.U32(resourceListOffset);
    out.U32(kBuildYear);
    out.U32(kBuildDay);
    out.U32(0xFFFFFFFF);  // no description StrRef
    // The fields so far take 44 bytes, so this adds 116 zeros. Taking the count from Size() keeps
    // the descriptions at offset 160 even if a field is added above.
    out.Padded("", kErfHeaderSize - out.Size());
    out.Append(descriptions.Data());
    for (uint32_t i = 0; i < count; ++i) {
        out.Padded(resources[i].name, 16);
        // Key i and entry i of the resource list belong together, so both loops must keep the
        // order of `resources`.
        out.U32(i);
        out.U16(resources[i].type);
        out.U16(0);
    }
    uint32_t dataOffset = resourceListOffset + 8 * count;
    for (const Resource& resource : resources) {
        out.U32(dataOffset);
        out.U32(Count(resource.bytes.size()));
        dataOffset += Count(resource.bytes.size());
    }
    for (const Resource& resource : resources) out.Append(resource.bytes);
    return out.Take();
}

Bytes WriteTlk(const std::vector<TalkEntry>& entries, uint32_t languageId) {
    ByteWriter out;
    out.Text("TLK ");
    out.Text("V3.0");
    out.U32(languageId);
    out.U32(Count(entries.size()));
    out.U32(kTlkHeaderSize + kTlkEntrySize * Count(entries.size()));
    // Text offsets count from the start of the text block, not of the file. Texts "Hi", "" and
    // "Bye" get offsets 0, 0 and 2.
    uint32_t textOffset = 0;
    for (const TalkEntry& entry : entries) {
        uint32_t flags = 0;
        if (!entry.text.empty()) flags |= 0x1;
        if (!entry.sound.empty()) flags |= 0x2;
        if (entry.hasSoundLength) flags |= 0x4;
        out.U32(flags);
        out.Padded(entry.sound, 16);
        out.U32(0);  // volume variance
        out.U32(0);  // pitch variance
        out.U32(entry.text.empty() ? 0 : textOffset);
        out.U32(Count(entry.text.size()));
        out.F32(entry.soundLength);
        textOffset += Count(entry.text.size());
    }
    for (const TalkEntry& entry : entries) out.Text(entry.text);
    return out.Take();
}

namespace {

// Both TGA and BMP store blue first; the BMP writer uses this helper too.
void WriteTgaPixel(ByteWriter& out, const Pixel& pixel, bool withAlpha) {
    out.U8(pixel.blue);
    out.U8(pixel.green);
    out.U8(pixel.red);
    if (withAlpha) out.U8(pixel.alpha);
}

// Alpha is compared although run-length output drops it, so pixels differing only in alpha are not
// merged into one run.
bool SamePixel(const Pixel& a, const Pixel& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace

// `image.pixels` must hold width * height pixels, and both dimensions must fit the 16-bit header
// fields.
Bytes WriteTga(const Image& image, TgaKind kind) {
    const bool grey = kind == TgaKind::kGrey8;
    const bool runLength = kind == TgaKind::kRunLength24;
    const bool withAlpha = kind == TgaKind::kTrueColour32;
    ByteWriter out;
    out.U8(0);  // no image id
    out.U8(0);  // no colour map
    out.U8(grey ? 3 : runLength ? 10 : 2);
    out.Padded("", 5);  // colour map fields
    out.U16(0);         // x origin
    out.U16(0);         // y origin
    out.U16(static_cast<uint16_t>(image.width));
    out.U16(static_cast<uint16_t>(image.height));
    out.U8(grey ? 8 : withAlpha ? 32 : 24);
    out.U8(withAlpha ? 0x08 : 0x00);  // bottom-up rows; alpha bits
    // Rows are stored bottom-up.
    for (uint32_t row = image.height; row-- > 0;) {
        const Pixel* line = &image.pixels[static_cast<size_t>(row) * image.width];
        if (grey) {
            // The weights add up to 100, so white gives 25500 / 100 = 255 and the result always
            // fits a byte. Pure green gives 15045 / 100 = 150.
            for (uint32_t x = 0; x < image.width; ++x)
                out.U8(static_cast<uint8_t>((line[x].red * 30 + line[x].green * 59 + line[x].blue * 11) / 100));
        } else if (!runLength) {
            for (uint32_t x = 0; x < image.width; ++x) WriteTgaPixel(out, line[x], withAlpha);
        } else {
            // Packets never cross a row end; runs of two or more equal pixels are run packets.
            uint32_t x = 0;
            while (x < image.width) {
                uint32_t run = 1;
                while (x + run < image.width && run < 128 && SamePixel(line[x + run], line[x])) ++run;
                if (run >= 2) {
                    // Bit 7 marks a run and the low bits hold its length less one: 5 pixels give
                    // 0x84, and the limit of 128 gives 0xFF.
                    out.U8(static_cast<uint8_t>(0x80 | (run - 1)));
                    WriteTgaPixel(out, line[x], false);
                    x += run;
                    continue;
                }
                // The first pixel is known not to start a run. The packet grows until the next
                // pixel would begin a pair, leaving that pair to a run packet: A B C C C becomes a
                // literal of 2 (0x01) and a run of 3 (0x82).
                uint32_t literal = 1;
                while (x + literal < image.width && literal < 128 &&
                       !(x + literal + 1 < image.width && SamePixel(line[x + literal], line[x + literal + 1])))
                    ++literal;
                out.U8(static_cast<uint8_t>(literal - 1));
                for (uint32_t i = 0; i < literal; ++i) WriteTgaPixel(out, line[x + i], false);
                x += literal;
            }
        }
    }
    return out.Take();
}

Bytes WriteBmp(const Image& image) {
    // Rounds the row up to a multiple of four: 5 pixels are 15 bytes and give 18 & ~3 = 16, so one
    // pad byte follows; 4 pixels are 12 bytes and need none.
    const uint32_t rowSize = (image.width * 3 + 3) & ~3u;
    const uint32_t dataSize = rowSize * image.height;
    constexpr uint32_t kHeadersSize = 14 + 40;
    ByteWriter out;
    out.Text("BM");
    out.U32(kHeadersSize + dataSize);
    out.U32(0);
    out.U32(kHeadersSize);
    out.U32(40);
    out.U32(image.width);
    // A positive height tells readers that the rows are bottom-up, matching the loop below.
    out.U32(image.height);
    out.U16(1);   // planes
    out.U16(24);  // bits per pixel
    out.U32(0);   // no compression
    out.U32(dataSize);
    out.U32(2835);  // 72 dpi
    out.U32(2835);
    out.U32(0);
    out.U32(0);
    for (uint32_t row = image.height; row-- > 0;) {
        const Pixel* line = &image.pixels[static_cast<size_t>(row) * image.width];
        for (uint32_t x = 0; x < image.width; ++x) WriteTgaPixel(out, line[x], false);
        for (uint32_t pad = image.width * 3; pad < rowSize; ++pad) out.U8(0);
    }
    return out.Take();
}

Bytes WritePlt(const LayeredImage& image, bool runLength) {
    ByteWriter out;
    out.Text("PLT ");
    out.Text("V1  ");
    out.U32(0);
    out.U32(runLength ? 1 : 0);
    out.U32(image.width);
    out.U32(image.height);
    const size_t rowBytes = static_cast<size_t>(image.width) * 2;
    // The rows are flipped into one buffer first, so the raw and the run-length form encode the
    // same byte sequence.
    Bytes payload;
    payload.reserve(image.pairs.size());
    for (uint32_t row = image.height; row-- > 0;)
        payload.insert(payload.end(), image.pairs.begin() + static_cast<std::ptrdiff_t>(row * rowBytes),
                       image.pairs.begin() + static_cast<std::ptrdiff_t>((row + 1) * rowBytes));
    if (!runLength) {
        out.Append(payload);
        return out.Take();
    }
    // Runs of two or more equal bytes are run packets; packets may cross row ends.
    const size_t size = payload.size();
    // Length of the run starting at `at`, from 1 to 128; `at` must be below `size`. Value and
    // layer bytes alternate, so a flat area of pairs (7, 0) yields no runs, while pairs with equal
    // bytes do.
    const auto runAt = [&](size_t at) {
        size_t run = 1;
        while (at + run < size && run < 128 && payload[at + run] == payload[at]) ++run;
        return run;
    };
    size_t at = 0;
    while (at < size) {
        const size_t run = runAt(at);
        if (run >= 2) {
            out.U8(static_cast<uint8_t>(0x80 | (run - 1)));
            out.U8(payload[at]);
            at += run;
            continue;
        }
        // Stops where a run of two begins. The bytes 07 00 07 00 05 05 become control 0x03 with
        // four literals, then 0x81 and 05.
        size_t literal = 1;
        while (at + literal < size && literal < 128 && runAt(at + literal) < 2) ++literal;
        out.U8(static_cast<uint8_t>(literal - 1));
        for (size_t i = 0; i < literal; ++i) out.U8(payload[at + i]);
        at += literal;
    }
    return out.Take();
}

// With several channels `samples` is already interleaved, since the values are written in the
// order given.
Bytes WriteWav(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels) {
    const uint32_t dataSize = Count(samples.size()) * 2;
    ByteWriter out;
    out.Text("RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk header make 36.
    out.U32(36 + dataSize);
    out.Text("WAVE");
    out.Text("fmt ");
    out.U32(16);
    out.U16(1);  // PCM
    out.U16(channels);
    out.U32(rate);
    // Bytes per second: 22050 Hz mono gives 22050 * 1 * 2 = 44100. The next field is the size of
    // one frame across all channels.
    out.U32(rate * channels * 2);
    out.U16(static_cast<uint16_t>(channels * 2));
    out.U16(16);
    out.Text("data");
    out.U32(dataSize);
    for (int16_t sample : samples) out.U16(static_cast<uint16_t>(sample));
    return out.Take();
}

}  // namespace samplegame
