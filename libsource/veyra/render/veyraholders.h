#pragma once

// The typed holders through which the resource bridge demands the render
// resources. A demanded holder is entered in the owner table under the
// pointer it hands to the engine, so the bridge finds it again from that
// pointer alone; nothing is written into the resource data. A holder counts
// its demands: each release gives one back, and the entry goes with the last.

#include <cstdint>

#include "exobase/reshelper.h"
#include "exobase/restga.h"
#include "veyra/render/renderres.h"

class CVeyraHolder;

struct VeyraOwnerRecord {
    uint16_t type = 0;
    CVeyraHolder* holder = nullptr;  // not owned
};

// The holder entered under `pointer`, or a record with type 0.
VeyraOwnerRecord VeyraFindOwner(const void* pointer);
int VeyraOwnerCount();

class CVeyraHolder {
public:
    virtual ~CVeyraHolder() = default;
    // One more demand; true when the resource is demanded and acceptable.
    bool Demand();
    // Gives one demand back; nothing when not demanded.
    void Release();
    bool IsDemanded() const { return m_bDemanded != 0; }
    int GetOpenCount() const { return m_nOpens; }
    virtual uint16_t GetTypeId() const = 0;
    virtual CRes* GetResource() const = 0;
    virtual const CResRef& GetName() const = 0;

    int32_t m_bDemanded = 0;
    int32_t m_nOpens = 0;

protected:
    // Releases every demand still held; deriving destructors call it while
    // the resource is still referenced.
    void ReleaseAll();
    // Whether the demanded resource is usable by this holder.
    virtual bool Accept() const { return true; }
    // The pointer the engine receives.
    virtual void* OwnerKey() const = 0;

private:
    void* m_pKey = nullptr;  // the owner table entry while demanded
};

// Names are cut to 16 characters.
CResRef VeyraHolderName(const char* name);

template <class ResClass, uint16_t ResType>
class CVeyraTypedHolder : public CVeyraHolder, public CResHelper<ResClass, ResType> {
public:
    explicit CVeyraTypedHolder(const char* name, bool request = false)
        : CResHelper<ResClass, ResType>(VeyraHolderName(name), request) {}
    ~CVeyraTypedHolder() override { ReleaseAll(); }
    uint16_t GetTypeId() const override { return ResType; }
    CRes* GetResource() const override { return this->m_pRes; }
    const CResRef& GetName() const override { return this->m_cResRef; }
    ResClass* Demanded() const { return IsDemanded() ? this->m_pRes : nullptr; }
};

template <class ResClass, uint16_t ResType>
class CVeyraTextHolder : public CVeyraTypedHolder<ResClass, ResType> {
public:
    using CVeyraTypedHolder<ResClass, ResType>::CVeyraTypedHolder;
    void* GetData() const { return this->Demanded() ? this->m_pRes->GetTextData() : nullptr; }
    uint32_t GetSize() const { return this->Demanded() ? this->m_pRes->GetTextSize() : 0; }

protected:
    void* OwnerKey() const override { return this->m_pRes->GetTextData(); }
};

class CVeyraModel : public CVeyraTextHolder<CResMDL, kResTypeMDL> {
public:
    using CVeyraTextHolder::CVeyraTextHolder;
};
class CVeyraTXI : public CVeyraTextHolder<CResTXI, kResTypeTXI> {
public:
    using CVeyraTextHolder::CVeyraTextHolder;
};
class CVeyraShader : public CVeyraTextHolder<CResSHD, kResTypeSHD> {
public:
    using CVeyraTextHolder::CVeyraTextHolder;
};
class CVeyraMTR : public CVeyraTextHolder<CResMTR, kResTypeMTR> {
public:
    using CVeyraTextHolder::CVeyraTextHolder;
};

// A TGA of 8, 24 or 32 bits per pixel.
class CVeyraTexture : public CVeyraTypedHolder<CResTGA, kResTypeTGA> {
public:
    using CVeyraTypedHolder::CVeyraTypedHolder;
    uint8_t* GetPixels() const { return Demanded() ? m_pRes->GetPixels() : nullptr; }
    uint32_t GetPixelDataSize() const { return Demanded() ? m_pRes->GetPixelDataSize() : 0; }
    bool GetInfo(int& width, int& height, int& bitsPerPixel) const;

protected:
    bool Accept() const override;
    void* OwnerKey() const override { return m_pRes->GetPixels(); }
};

class CVeyraLayeredTexture : public CVeyraTypedHolder<CResPLT, kResTypePLT> {
public:
    using CVeyraTypedHolder::CVeyraTypedHolder;
    uint8_t* GetPixels() const { return Demanded() ? m_pRes->GetPixels() : nullptr; }
    bool GetInfo(int& width, int& height, uint32_t& thirdWord) const;

protected:
    bool Accept() const override { return m_pRes->GetPixels() != nullptr; }
    void* OwnerKey() const override { return m_pRes->GetPixels(); }
};

class CVeyra16BitTexture : public CVeyraTypedHolder<CRes4PC, kResType4PC> {
public:
    using CVeyraTypedHolder::CVeyraTypedHolder;
    uint8_t* GetPixels() const { return Demanded() ? m_pRes->GetPixels() : nullptr; }
    bool GetInfo(uint32_t words[4]) const { return Demanded() && m_pRes->GetInfo(words); }

protected:
    void* OwnerKey() const override { return m_pRes->GetPixels(); }
};

// The common face of the DDS and KTX holders.
class CVeyraCompressedTexture {
public:
    virtual ~CVeyraCompressedTexture() = default;
    virtual bool GetInfo(int& width, int& height, uint8_t& blockKind, int& topLevelSize, float& alphaMean) const = 0;
    virtual uint8_t* GetData() const = 0;
    virtual bool DemandTexture() = 0;
    virtual void ReleaseTexture() = 0;
    // 1 short-header DDS, 2 standard DDS, 3 KTX; 0 for a DDS not demanded.
    virtual int GetKind() const = 0;
    // Bytes of the resource from the pixel pointer on; 0 when not demanded.
    virtual int64_t GetBytesAvailable() const = 0;
};

class CVeyraCompressedTextureDDS : public CVeyraCompressedTexture, public CVeyraTypedHolder<CResDDS, kResTypeDDS> {
public:
    using CVeyraTypedHolder::CVeyraTypedHolder;
    bool GetInfo(int& width, int& height, uint8_t& blockKind, int& topLevelSize, float& alphaMean) const override {
        return Demanded() && m_pRes->GetInfo(width, height, blockKind, topLevelSize, alphaMean);
    }
    uint8_t* GetData() const override { return Demanded() ? m_pRes->GetPixels() : nullptr; }
    bool DemandTexture() override { return Demand(); }
    void ReleaseTexture() override { Release(); }
    int GetKind() const override { return Demanded() ? m_pRes->GetKind() : 0; }
    int64_t GetBytesAvailable() const override { return Demanded() ? m_pRes->GetBytesAvailable() : 0; }

protected:
    void* OwnerKey() const override { return m_pRes->GetPixels(); }
};

class CVeyraCompressedTextureKTX : public CVeyraCompressedTexture, public CVeyraTypedHolder<CResKTX, kResTypeKTX> {
public:
    using CVeyraTypedHolder::CVeyraTypedHolder;
    bool GetInfo(int& width, int& height, uint8_t& blockKind, int& topLevelSize, float& alphaMean) const override {
        return Demanded() && m_pRes->GetInfo(width, height, blockKind, topLevelSize, alphaMean);
    }
    uint8_t* GetData() const override { return Demanded() ? m_pRes->GetPixels() : nullptr; }
    bool DemandTexture() override { return Demand(); }
    void ReleaseTexture() override { Release(); }
    int GetKind() const override { return 3; }
    int64_t GetBytesAvailable() const override { return Demanded() ? m_pRes->GetBytesAvailable() : 0; }

protected:
    void* OwnerKey() const override { return m_pRes->GetPixels(); }
};
