/*
 * Moves bytes between files, memory and other streams. TStream builds its whole-buffer and copy
 * operations on the Read, Write and Seek of the concrete stream: a sys::File for TFileStream, the
 * growing data_ buffer for TMemoryStream. Read and Write may return a short count, while
 * ReadBuffer and WriteBuffer turn one into an exception. Loading and saving a memory stream go
 * through these checked calls.
 */
#include "plat/rtl/streams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "plat/rtl/exceptions.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/error.h"
#include "plat/sys/file.h"

namespace plat::rtl {

int64_t TStream::Size() {
    // The size is found by seeking to the end, so the old position is kept and restored.
    int64_t pos = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(int64_t size) {
    (void)size;
    throw EStreamError(u"Stream size cannot change");
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count > 0 && Read(buffer, count) != count) throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError(u"Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // A count of 0 means the whole source from its start; any other count begins at the source's
    // current position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    int64_t done = 0;
    char buffer[65536];
    while (done < count) {
        // 150000 bytes go as 65536, 65536 and 18928. If a chunk fails, the exception leaves the
        // earlier ones already written.
        int64_t n = std::min<int64_t>(count - done, sizeof buffer);
        source.ReadBuffer(buffer, n);
        WriteBuffer(buffer, n);
        done += n;
    }
    return done;
}

static sys::Share ShareOf(uint16_t mode) {
    switch (mode & 0x00F0) {
        case fmShareExclusive: return sys::Share::Exclusive;
        case fmShareDenyWrite: return sys::Share::DenyWrite;
        case fmShareDenyRead: return sys::Share::DenyRead;
        default: return sys::Share::DenyNone;
    }
}

TFileStream::TFileStream(std::string_view path, uint16_t mode) : fileName_(path) {
    if ((mode & 0xFF00) == fmCreate) {
        // In fopen terms, "w+b" creates the file or empties an existing one.
        file_ = sys::File::Open(path, "w+b", ShareOf(mode & 0x00F0));
        if (!file_)
            throw EFCreateError(u"Cannot create file \"" + ToUString(path) + u"\"", sys::LastError());
        return;
    }
    // Any access other than fmOpenRead gets "r+b", which also permits reading and does not create
    // a missing file.
    const char* how = (mode & 3) == fmOpenRead ? "rb" : "r+b";
    file_ = sys::File::Open(path, how, ShareOf(mode));
    if (!file_) throw EFOpenError(u"Cannot open file \"" + ToUString(path) + u"\"", sys::LastError());
}

TFileStream::~TFileStream() {
    if (file_) file_->Close();
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    return static_cast<int64_t>(file_->Read(buffer, 1, static_cast<size_t>(count)));
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    return static_cast<int64_t>(file_->Write(buffer, 1, static_cast<size_t>(count)));
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    if (file_->Seek(offset, whence) != 0) return -1;
    return file_->Tell();
}

void TFileStream::SetSize(int64_t size) {
    if (file_->Truncate(size) != 0) throw EWriteError(u"Stream size cannot change");
    // After shrinking, a position beyond the new end is pulled back to it.
    if (Seek(0, soCurrent) > size) Seek(size, soBeginning);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    int64_t available = Size() - position_;
    // With 10 bytes and position 8, a request for 5 yields 2. Seek may leave the position past the
    // end, making available negative; the inner max turns that into a read of 0.
    int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(available, 0));
    if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Writing after a seek past the end grows the buffer over the gap: size 4, position 6 and
    // count 2 give size 8.
    if (position_ + count > Size()) data_.resize(static_cast<size_t>(position_ + count));
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : Size();
    // The position is held at 0 or above but has no upper limit.
    position_ = std::max<int64_t>(0, base + offset);
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    data_.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
    position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    int64_t size = source.Size();
    data_.resize(static_cast<size_t>(size));
    if (size) source.ReadBuffer(data_.data(), size);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(std::string_view path) {
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TMemoryStream::SaveToStream(TStream& target) { target.WriteBuffer(data_.data(), Size()); }

void TMemoryStream::SaveToFile(std::string_view path) {
    TFileStream stream(path, fmCreate);
    SaveToStream(stream);
}

}  // namespace plat::rtl
