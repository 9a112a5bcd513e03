// The holders of the game's pictures: TGA images and layered textures, each
// giving its pixels while demanded and its size from its header.
#pragma once
#include <cstdint>

#include "exobase/reshelper.h"
#include "exobase/restga.h"
#include "veyra/render/renderres.h"

class TKRTGARes : public CResHelper<CResTGA, 3> {
public:
    explicit TKRTGARes(const CResRef& name = CResRef()) : CResHelper(name) {}
    ~TKRTGARes() override;

    // Demands the image: its red-green-blue(-alpha) pixels, rows in the file's
    // order, or null when it is missing or unreadable. One demand per success.
    uint8_t* GetTGAPixels();
    // The header's width, height and bits per pixel (bytes 12, 14 and 16); 0 before a demand.
    int GetTGAWidth() const;
    int GetTGAHeight() const;
    int GetTGABitsPerPixel() const;
    // Bytes of pixel data the resource holds.
    uint64_t GetTGAPixelBytes() const;
    // Gives back the demand of GetTGAPixels.
    void ReleaseTGAPixels();

private:
    bool demanded_ = false;
};

class TKRPLTRes : public CResHelper<CResPLT, 6> {
public:
    explicit TKRPLTRes(const CResRef& name = CResRef()) : CResHelper(name) {}
    ~TKRPLTRes() override;

    // Demands the texture: width x height (shade, layer) byte pairs, or null.
    // Reads the width and height from the validated header.
    uint8_t* GetPLTPixels();
    // Bytes of decoded pixel data the resource holds.
    uint64_t GetPLTPixelBytes() const;
    void ReleasePLTPixels();

    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    bool demanded_ = false;
};
