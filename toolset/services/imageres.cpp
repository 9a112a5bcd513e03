/*
 * Demands picture resources for their holders and hands out the pixels. In both classes demanded_
 * records the one outstanding demand: the first successful call sets it, repeated calls reuse it,
 * and the release method or the destructor gives it back. A failed demand leaves it clear, so a
 * later call tries again.
 */
#include "services/imageres.h"

TKRTGARes::~TKRTGARes() { ReleaseTGAPixels(); }

uint8_t* TKRTGARes::GetTGAPixels() {
    if (m_pRes == nullptr) return nullptr;
    if (demanded_) return m_pRes->GetPixels();
    if (m_pRes->Demand() == nullptr) return nullptr;
    demanded_ = true;
    return m_pRes->GetPixels();
}

int TKRTGARes::GetTGAWidth() const {
    int width = 0, height = 0, bits = 0;
    // demanded_ is tested first; it is set only after m_pRes proved non-null, so the pointer needs
    // no test here.
    return demanded_ && m_pRes->GetImageInfo(width, height, bits) ? width : 0;
}

int TKRTGARes::GetTGAHeight() const {
    int width = 0, height = 0, bits = 0;
    return demanded_ && m_pRes->GetImageInfo(width, height, bits) ? height : 0;
}

int TKRTGARes::GetTGABitsPerPixel() const {
    int width = 0, height = 0, bits = 0;
    return demanded_ && m_pRes->GetImageInfo(width, height, bits) ? bits : 0;
}

uint64_t TKRTGARes::GetTGAPixelBytes() const { return demanded_ ? m_pRes->GetPixelDataSize() : 0; }

void TKRTGARes::ReleaseTGAPixels() {
    if (!demanded_) return;
    demanded_ = false;
    m_pRes->Release();
}

TKRPLTRes::~TKRPLTRes() { ReleasePLTPixels(); }

uint8_t* TKRPLTRes::GetPLTPixels() {
    if (m_pRes == nullptr) return nullptr;
    if (!demanded_) {
        if (m_pRes->Demand() == nullptr) return nullptr;
        demanded_ = true;
    }
    uint32_t thirdWord = 0;
    // Both sizes are refreshed on every successful demand or reuse, and drop to 0 when the header
    // cannot be read.
    if (!m_pRes->GetInfo(m_nWidth, m_nHeight, thirdWord)) m_nWidth = m_nHeight = 0;
    return m_pRes->GetPixels();
}

uint64_t TKRPLTRes::GetPLTPixelBytes() const { return demanded_ ? m_pRes->m_nDecodedSize : 0; }

void TKRPLTRes::ReleasePLTPixels() {
    if (!demanded_) return;
    demanded_ = false;
    m_pRes->Release();
}
