// Streams: file streams with Windows share modes and memory streams.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/rtl/classes.h"

namespace plat::sys { class File; }

namespace plat::rtl {

inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
    PLAT_CLASS(TStream, TObject)
public:
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t size);
    // Throw EReadError / EWriteError on a short transfer.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Count 0 copies the whole source from its start. Returns bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TFileStream : public TStream {
    PLAT_CLASS(TFileStream, TStream)
public:
    // Mode: fmCreate or fmOpen* combined with fmShare*. Throws EFCreateError or
    // EFOpenError carrying the system error (32 when the file is held).
    TFileStream(std::string_view path, uint16_t mode);
    ~TFileStream() override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // Cuts or extends the file (zero bytes); a position past the new end moves to it.
    // Throws EWriteError when the file cannot be resized.
    void SetSize(int64_t size) override;
    const std::string& FileName() const { return fileName_; }

private:
    std::unique_ptr<sys::File> file_;
    std::string fileName_;
};

class TMemoryStream : public TStream {
    PLAT_CLASS(TMemoryStream, TStream)
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;
    void Clear();
    uint8_t* Memory() { return data_.data(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }
    void LoadFromStream(TStream& source);
    void LoadFromFile(std::string_view path);
    void SaveToStream(TStream& target);
    void SaveToFile(std::string_view path);

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

}  // namespace plat::rtl
