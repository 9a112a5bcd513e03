// Archive readers: access to the resources packed in one VLT archive
// (CExoResFile) or one encapsulated file (CExoEncapsulatedFile). Header and
// resource table are read once, at load; the file itself stays closed except
// between the first AddReference and the last ReleaseReference.
#pragma once

#include <cstdint>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"

class CExoFile;

class CExoPackedFile {
public:
    CExoPackedFile();
    // Closes the file; the owner unloads the header first.
    virtual ~CExoPackedFile();
    CExoPackedFile(const CExoPackedFile&) = delete;
    CExoPackedFile& operator=(const CExoPackedFile&) = delete;

    // Opens the file for the first user; counts the user even when the open
    // failed.
    virtual void AddReference();
    virtual bool CloseFile();
    // Closes the file after the last user.
    virtual void ReleaseReference();
    virtual CExoFile* GetFile();
    // 0 for an entry outside the table.
    virtual uint32_t GetResourceSize(uint32_t entryIndex) const = 0;
    // Whether the entry exists and its bytes lie inside the file.
    virtual bool IsResourceInFile(uint32_t entryIndex) const = 0;
    virtual void Initialize();
    virtual bool OpenFile() = 0;
    // Reads min(count, size) bytes of the entry; the count read, 0 when the
    // file is not open, the buffer is null or the entry does not exist.
    virtual uint32_t ReadResource(uint32_t entryIndex, void* buffer, uint32_t count) = 0;
    // The kind is used by encapsulated files only.
    virtual bool LoadHeader(uint8_t kind) = 0;
    virtual void UnloadHeader() = 0;

    bool IsOpen() const { return m_bOpen; }
    bool IsHeaderLoaded() const { return m_bHeaderLoaded; }
    int32_t GetUsers() const { return m_nUsers; }

    CExoString m_sName;  // alias file name without extension
    uint16_t m_nDrives = 0;
    uint32_t m_nFileSize = 0;
    CExoFile* m_pFile = nullptr;  // owned while open
    int32_t m_nUsers = 0;
    bool m_bOpen = false;
    bool m_bHeaderLoaded = false;

protected:
    bool OpenWithType(uint16_t type);
    // Offset and size of a record in a table of (offset, size) pairs.
    static bool EntryInFile(uint64_t offset, uint64_t size, uint32_t fileSize) {
        return offset + size <= fileSize;
    }
};

// A VLT archive listed by a key file.
class CExoResFile : public CExoPackedFile {
public:
    static constexpr uint32_t kHeaderSize = 20;
    static constexpr uint32_t kRecordSize = 16;

    CExoResFile();
    ~CExoResFile() override;

    uint32_t GetResourceSize(uint32_t entryIndex) const override;
    bool IsResourceInFile(uint32_t entryIndex) const override;
    void Initialize() override;
    bool OpenFile() override;
    uint32_t ReadResource(uint32_t entryIndex, void* buffer, uint32_t count) override;
    bool LoadHeader(uint8_t kind = 0) override;
    void UnloadHeader() override;

    uint32_t GetResourceCount() const { return m_nVariableCount; }

    uint8_t m_aHeader[kHeaderSize] = {};
    std::vector<uint8_t> m_aVariableTable;  // records as stored
    uint32_t m_nVariableCount = 0;

private:
    uint32_t RecordField(uint32_t entryIndex, uint32_t fieldOffset) const;
};

// A module, hak pak, saved game, standalone module or erf package.
class CExoEncapsulatedFile : public CExoPackedFile {
public:
    static constexpr uint32_t kHeaderSize = 160;
    static constexpr uint32_t kKeySize = 24;
    static constexpr uint32_t kResourceRecordSize = 8;
    // File kinds; each is opened with its own type id.
    static constexpr uint8_t kKindModule = 0;     // mod, "MOD "
    static constexpr uint8_t kKindSavedGame = 1;  // sav, "MOD "
    static constexpr uint8_t kKindErf = 2;        // erf, "ERF "
    static constexpr uint8_t kKindHak = 3;        // hak, "HAK "
    static constexpr uint8_t kKindStandaloneModule = 4;  // krm, "MOD "

    static uint16_t TypeOfKind(uint8_t kind);
    // Whether a 4-byte signature fits the kind.
    static bool SignatureFitsKind(const uint8_t* signature, uint8_t kind);
    static bool VersionIsKnown(const uint8_t* version);

    CExoEncapsulatedFile();
    ~CExoEncapsulatedFile() override;

    uint32_t GetResourceSize(uint32_t entryIndex) const override;
    bool IsResourceInFile(uint32_t entryIndex) const override;
    void Initialize() override;
    bool OpenFile() override;
    uint32_t ReadResource(uint32_t entryIndex, void* buffer, uint32_t count) override;
    bool LoadHeader(uint8_t kind) override;
    void UnloadHeader() override;

    uint32_t GetResourceCount() const { return m_nEntryCount; }
    const CExoLocString& GetDescription() const { return m_cDescription; }

    CExoLocString m_cDescription;  // by language id, gender 0
    uint8_t m_aHeader[kHeaderSize] = {};
    std::vector<uint8_t> m_aResourceList;  // records as stored
    uint32_t m_nEntryCount = 0;
    uint8_t m_nKind = 0;

private:
    uint32_t RecordField(uint32_t entryIndex, uint32_t fieldOffset) const;
};
