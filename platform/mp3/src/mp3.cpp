/*
 * Decodes MPEG audio from memory by feeding the whole block to one mpg123 handle and stepping
 * through it frame by frame. FrameIterator owns the handle and its state: Next() parses a frame
 * and marks it pending, then Decoder::Process() reaches into the same state to decode it. Each
 * Process() therefore needs a fresh successful Next(), or it returns -1. A failed setup leaves the
 * iterator finished, so Next() just returns false.
 */
#include "plat/mp3/mp3.h"

#include <mpg123.h>

#include <atomic>
#include <cstring>

namespace plat::mp3 {

namespace {

std::atomic<int> g_libraryUsers{0};

}  // namespace

Library::Library() {
  // mpg123_init is idempotent on current versions; the count only tracks the users.
  ok_ = mpg123_init() == MPG123_OK;
  // Counted only on success; the destructor tests the same flag, which keeps the count balanced.
  if (ok_) g_libraryUsers.fetch_add(1);
}

Library::~Library() {
  if (ok_) g_libraryUsers.fetch_sub(1);
}

struct FrameIteratorInternal {
  mpg123_handle* handle = nullptr;
  size_t size = 0;
  size_t consumed = 0;   // input bytes up to the end of the last frame found
  bool finished = false;
  bool haveFrame = false;
};

namespace {

mpg123_handle* OpenFeedHandle() {
  int error = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (handle == nullptr) return nullptr;
  // Gapless trimming off, so every frame yields its full sample count.
  const long flags = MPG123_FORCE_FLOAT | MPG123_FORCE_STEREO | MPG123_QUIET;
  bool ok = mpg123_param(handle, MPG123_FLAGS, flags, 0.0) == MPG123_OK;
  // -1 lifts the limit on how far mpg123 searches for the next frame header, so a long run of junk
  // does not end the stream.
  ok = ok && mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0.0) == MPG123_OK;
  // Clears the accepted formats first, so the loop below leaves stereo float as the only output.
  ok = ok && mpg123_format_none(handle) == MPG123_OK;
  if (ok) {
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) {
      mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
  }
  ok = ok && mpg123_open_feed(handle) == MPG123_OK;
  if (!ok) {
    mpg123_delete(handle);
    return nullptr;
  }
  return handle;
}

}  // namespace

FrameIterator::FrameIterator(Library& library, const uint8_t* data, size_t size)
    : internal_(new FrameIteratorInternal) {
  internal_->size = size;
  if (!library.Ok() || data == nullptr || size == 0) {
    internal_->finished = true;
    return;
  }
  internal_->handle = OpenFeedHandle();
  if (internal_->handle == nullptr ||
      mpg123_feed(internal_->handle, data, size) != MPG123_OK) {
    internal_->finished = true;
  }
}

FrameIterator::~FrameIterator() {
  if (internal_->handle != nullptr) mpg123_delete(internal_->handle);
  delete internal_;
}

bool FrameIterator::Next(Frame& frame) {
  FrameIteratorInternal& state = *internal_;
  state.haveFrame = false;
  while (!state.finished) {
    const int result = mpg123_framebyframe_next(state.handle);
    // MPG123_NEW_FORMAT also comes with a usable frame, as at the start of a stream.
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
      state.finished = true;  // no more data, or an error: the stream ends here
      break;
    }
    mpg123_frameinfo2 info{};
    if (mpg123_info2(state.handle, &info) != MPG123_OK) {
      state.finished = true;
      break;
    }
    // Done before the layer test, so skipped frames of other layers count as consumed too. A
    // 418-byte frame at offset 417 gives 835.
    const off_t position = mpg123_framepos(state.handle);
    if (position >= 0 && info.framesize > 0) {
      state.consumed = static_cast<size_t>(position) + static_cast<size_t>(info.framesize);
    }
    if (info.layer != 3) continue;
    frame.channelMode = info.mode;
    frame.sampleRate = static_cast<int>(info.rate);
    frame.samplesPerChannel = info.version == MPG123_1_0 ? 1152 : 576;
    state.haveFrame = true;
    return true;
  }
  return false;
}

bool FrameIterator::AtEnd() const {
  const FrameIteratorInternal& state = *internal_;
  // The first test keeps the unsigned subtraction from wrapping. With size 1000, consumed 996
  // gives true and 995 gives false.
  return state.consumed >= state.size || state.size - state.consumed <= 4;
}

Decoder::Decoder(Library& library) : library_(&library) {}

int Decoder::Process(FrameIterator& iterator, float left[kMaxFrameSamples],
                     float right[kMaxFrameSamples]) {
  FrameIteratorInternal& state = *iterator.internal_;
  if (!library_->Ok() || !state.haveFrame || state.handle == nullptr) return -1;
  // Cleared before decoding, so a frame that fails is not tried again.
  state.haveFrame = false;
  off_t number = 0;
  unsigned char* audio = nullptr;
  size_t bytes = 0;
  const int result = mpg123_framebyframe_decode(state.handle, &number, &audio, &bytes);
  if (result != MPG123_OK && result != MPG123_NEW_FORMAT) return -1;
  if (audio == nullptr) bytes = 0;
  // Interleaved stereo 32-bit floats (the output format is forced to it).
  size_t samples = bytes / (2 * sizeof(float));
  // A full MPEG-1 frame is 9216 bytes, and 9216 / 8 gives 1152 pairs; the cap keeps the writes
  // inside the caller's arrays.
  if (samples > static_cast<size_t>(kMaxFrameSamples)) samples = kMaxFrameSamples;
  for (size_t i = 0; i < samples; ++i) {
    float pair[2];
    std::memcpy(pair, audio + i * sizeof(pair), sizeof(pair));
    left[i] = pair[0];
    right[i] = pair[1];
  }
  return static_cast<int>(samples);
}

}  // namespace plat::mp3
