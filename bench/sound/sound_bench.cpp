// Stream fill throughput on the null audio device: MP3 frames decoded,
// converted and queued per second against the real-time need, and ambience
// bytes queued per second against copying the same bytes.
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "sound/exosound.h"
#include "sound/exosound_internal.h"
#include "sound/exostreamingsoundsource.h"
#include "sound/exostreamingsoundsource_internal.h"
#include "support/scratchfolder.h"
#include "support/soundbuilders.h"

namespace {

constexpr uint32_t kAmbienceFrames = 44100 * 4;  // 4 s of 16-bit stereo

// A sound system on the null device with one looping stream of the given kind,
// served by hand (no streaming thread).
struct StreamBench {
    explicit StreamBench(uint16_t kind) : services(folder) {
        setenv("ALSOFT_DRIVERS", "null", 1);
        services.AddFolderAlias("MUSICINSTALL", folder.MakeSubfolder("music"));
        services.AddFolderAlias("AMBIENTINSTALL", folder.MakeSubfolder("ambient"));
        Write(folder.HostPath() + "/music/song.smu", support::SmuFile(400));
        Write(folder.HostPath() + "/ambient/wind.wav", support::SilentPcmWave(2, 44100, 16, kAmbienceFrames));
        CExoSoundInternal::s_bStartStreamThread = false;
        sound = std::make_unique<CExoSound>(8, 8, CExoString());
        g_pExoSound = sound.get();
        stream = std::make_unique<CExoStreamingSoundSource>();
        stream->SetLooping(1);
        stream->Play(CResRef(kind == 8 ? "song" : "wind"), kind);
    }
    ~StreamBench() {
        stream.reset();
        sound.reset();
        CExoSoundInternal::s_bStartStreamThread = true;
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    bool Ok() const { return stream->m_pcExoStreamingSoundSourceInternal->m_nSource != 0; }
    // Marks every queued buffer processed and refills all ten.
    void RefillAll() {
        alSourceStop(stream->m_pcExoStreamingSoundSourceInternal->m_nSource);
        sound->m_pcExoSoundInternal->m_pStreamThread->ServeAll();
    }

    krtest::ScratchFolder folder;
    krtest::BaseServices services;
    std::unique_ptr<CExoSound> sound;
    std::unique_ptr<CExoStreamingSoundSource> stream;
};

void BM_MusicFrameFill(benchmark::State& state) {
    StreamBench bench(8);
    if (!bench.Ok()) {
        state.SkipWithError("no stream source");
        return;
    }
    for (auto _ : state) bench.RefillAll();
    const double frames = static_cast<double>(state.iterations()) * CExoStreamingSoundSourceInternal::kBufferCount;
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // Frames per second a 44100 Hz stream needs: 44100 / 1152.
    state.counters["x realtime"] = benchmark::Counter(frames / (44100.0 / 1152.0), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MusicFrameFill);

void BM_AmbienceFill(benchmark::State& state) {
    StreamBench bench(4);
    if (!bench.Ok()) {
        state.SkipWithError("no stream source");
        return;
    }
    for (auto _ : state) bench.RefillAll();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * CExoStreamingSoundSourceInternal::kBufferCount *
                            CExoStreamingSoundSourceInternal::kAmbienceChunkBytes);
}
BENCHMARK(BM_AmbienceFill);

// The same bytes per iteration copied with memcpy, as the floor.
void BM_AmbienceMemcpy(benchmark::State& state) {
    const size_t bytes = CExoStreamingSoundSourceInternal::kBufferCount * CExoStreamingSoundSourceInternal::kAmbienceChunkBytes;
    std::vector<uint8_t> source(size_t(kAmbienceFrames) * 4, 1);
    std::vector<uint8_t> target(bytes);
    size_t position = 0;
    for (auto _ : state) {
        for (int chunk = 0; chunk < CExoStreamingSoundSourceInternal::kBufferCount; ++chunk) {
            if (position + CExoStreamingSoundSourceInternal::kAmbienceChunkBytes > source.size()) position = 0;
            std::memcpy(target.data() + chunk * CExoStreamingSoundSourceInternal::kAmbienceChunkBytes,
                        source.data() + position, CExoStreamingSoundSourceInternal::kAmbienceChunkBytes);
            position += CExoStreamingSoundSourceInternal::kAmbienceChunkBytes;
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_AmbienceMemcpy);

}  // namespace
