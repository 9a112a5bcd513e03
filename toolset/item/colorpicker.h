// "Character Colors": the small modal window in which the designer picks the colour indices of
// layered textures, the six item colours for the item editor and the four body colours for the
// creature editor. It shows the palette image of the chosen colour layer at twice its size as a
// grid of 16-pixel cells; a click or a drag over a cell hands that cell's index to the owner at
// once, so the owner's preview recolours while the picker is open. OK and Cancel only close it;
// the owner undoes the picks on Cancel.
#pragma once
#include <cstdint>

#include "exobase/resbmp.h"
#include "exobase/reshelper.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TKRTemplate;
class TKRBase;

// Receives every pick of the picker. A pick may arrive while an earlier one is still being
// handled (the picker lets pending messages through during a drag).
class TColorPickerOwner {
public:
    virtual ~TColorPickerOwner() = default;
    virtual void OnColorPicked(int slot, uint8_t color) = 0;
};

// Holds one BMP resource of the resource manager with one demand of its own on it.
class TBitMapRes : public CResHelper<CResBmp, 1> {
public:
    TBitMapRes() = default;
    ~TBitMapRes() override;
    // Points the holder at the named BMP and demands its data; the demand on the previous one
    // is released first.
    void SetResRef(const CExoString& name);
    // The resource's bytes; none (0) when nothing is held or its data is not demanded.
    const void* GetData() const;
    int GetSize() const;
    // The demand count of the held resource; 0 without one.
    int Demands() const;
};

// The grid arithmetic of the picker, apart from the form.
namespace color_picker {

inline constexpr int kCellPixels = 16;  // one colour cell of a palette image
inline constexpr int kLayerCount = 10;
// The first layer of each owner kind and how many it has.
inline constexpr int kItemFirstLayer = 0, kItemLayers = 6, kCreatureFirstLayer = 6, kCreatureLayers = 4;

// The palette image of a layer (0 to 9); null outside.
const char* LayerPalette(int layer);
// The cell under a point of the shown image, clamped into the grid.
int CellColumn(int x, int cellWidth, int columns);
int CellRow(int y, int cellHeight, int rows);
// The colour index of a cell; colour indices are bytes, so a wider grid stops at 255.
uint8_t CellColor(int column, int row, int columns);

}  // namespace color_picker

class TColorPicker : public plat::ui::TForm {
    PLAT_CLASS(TColorPicker, plat::ui::TForm)
public:
    static constexpr int kItemOwner = 0;
    static constexpr int kCreatureOwner = 1;

    TColorPicker(plat::rtl::TComponent* owner, int ownerKind, TColorPickerOwner& callback);
    ~TColorPicker() override;

    // Chooses the layer set (items or creatures), copies the colours (six or four) and shows
    // the first layer. `object` may be none.
    void SetTarget(TKRTemplate* blueprint, TKRBase* object, const uint8_t* colours);

    void ImageMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                        int x, int y);
    void ImageMouseMove(plat::rtl::TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void ImageMouseUp(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x,
                      int y);
    void TexLayerListChange(plat::rtl::TObject* sender);
    // Shows the image FPalette holds at twice its size with its grid; an image that cannot be
    // read, or has no whole cell across or down, leaves image and grid as they were.
    void ShowPalette();
    // Puts the highlight on the cell of that colour.
    void MarkCell(int color);

    plat::ui::TImage* Image;
    plat::ui::TShape* HighLight;
    plat::ui::TComboBox* TexLayerList;
    plat::ui::TButton *m_bOk, *m_bCancel;

    int FOwnerKind = kItemOwner;
    TBitMapRes* FPalette = nullptr;  // owned
    TKRTemplate* FTemplate = nullptr;
    TKRBase* FInstance = nullptr;
    uint8_t FColors[color_picker::kLayerCount] = {};
    int FCellWidth = 16, FCellHeight = 16;
    int FColumns = 16, FRows = 16;
    bool FDragging = false;
    int FExtraWidth = 0, FExtraHeight = 0;

private:
    void PlaceHighlight(int column, int row);

    TColorPickerOwner& FCallback;
};
