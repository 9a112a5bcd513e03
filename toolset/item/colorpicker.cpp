/*
 * Shows a palette image as a grid and turns mouse positions into colour indices for the owner.
 * SetTarget fills the layer list and the colours, then loads the first palette; choosing another
 * layer repeats the last part. The order is the same each time: the palette resource is set,
 * ShowPalette takes the grid size from it, and MarkCell uses that grid to place the highlight.
 * Mouse presses and releases both go through ImageMouseMove, which stores the pick and calls the
 * owner. Colours are kept by position in the list, while palettes are looked up by layer number.
 */
#include "item/colorpicker.h"

#include <algorithm>
#include <cstring>

#include "exobase/exoresman.h"
#include "item/itemtexts.h"
#include "objects/placedbase.h"
#include "objects/template.h"
#include "plat/rtl/streams.h"
#include "services/localize.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// By Tag: 0 clears, 1 does nothing.
constexpr LocalizationEntry kPickerLocalization[] = {
    {0, 0, 0}, {-1, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208}, {-1, 7879, 7879}, {7880, -1, -1}};
// The values are row numbers of kPickerLocalization, so kTagOk takes row 2 and kTagForm row 5.
// Changing one means changing the other.
enum Tag : int { kTagNone = 1, kTagOk = 2, kTagCancel = 3, kTagLayers = 4, kTagForm = 5 };

constexpr uint32_t kLeatherText = 67429, kClothText = 67430, kMetalText = 67431, kSkinText = 13379,
                   kHairText = 67432, kTattooText = 67433;

struct Layer {
    uint32_t text;
    int number;  // 0: the text as it stands
    const char* palette;
};
// The order is fixed by the constants in the header: layers 0 to 5 belong to items and 6 to 9 to
// creatures. Paired layers share a text and a palette and differ only in their number.
constexpr Layer kLayers[color_picker::kLayerCount] = {
    {kLeatherText, 1, "mvpal_leather"}, {kLeatherText, 2, "mvpal_leather"}, {kClothText, 1, "mvpal_cloth"},
    {kClothText, 2, "mvpal_cloth"},     {kMetalText, 1, "mvpal_armor01"},   {kMetalText, 2, "mvpal_armor01"},
    {kSkinText, 0, "mvpal_skin"},       {kHairText, 0, "mvpal_hair"},       {kTattooText, 1, "mvpal_tattoo"},
    {kTattooText, 2, "mvpal_tattoo"}};

constexpr int kLargestImage = 512;

plat::rtl::UString LayerCaption(const Layer& layer) {
    // Only numbered layers go through the formatting call; with 0 the text is fetched without an
    // argument.
    const CExoString text = layer.number == 0 ? GetTlkString(layer.text) : FormatTlkString(layer.text, layer.number);
    return ItemWide(text);
}

}  // namespace

// --- the palette resource --------------------------------------------------------------------

TBitMapRes::~TBitMapRes() {
    if (m_pRes != nullptr && m_pRes->GetDemands() > 0) m_pRes->Release();
}

void TBitMapRes::SetResRef(const CExoString& name) {
    // The old demand must be given back before the base class points m_pRes at the new resource,
    // since the old one can no longer be reached after that. The count is checked so that nothing
    // is released that was not demanded.
    if (m_pRes != nullptr && m_pRes->GetDemands() > 0) m_pRes->Release();
    CResHelper<CResBmp, 1>::SetResRef(CResRef(name), false);
    if (m_pRes != nullptr) m_pRes->Demand();
}

const void* TBitMapRes::GetData() const {
    // A resource without a demand counts as having no data, so callers get null and not a pointer
    // that nothing keeps loaded.
    if (m_pRes == nullptr || m_pRes->GetDemands() == 0) return nullptr;
    return m_pRes->GetData();
}

int TBitMapRes::GetSize() const {
    if (m_pRes == nullptr || m_pRes->GetDemands() == 0 || m_pRes->GetData() == nullptr) return 0;
    return static_cast<int>(m_pRes->GetSize());
}

int TBitMapRes::Demands() const { return m_pRes != nullptr ? m_pRes->GetDemands() : 0; }

// --- the grid ----------------------------------------------------------------------------------

namespace color_picker {

const char* LayerPalette(int layer) { return layer >= 0 && layer < kLayerCount ? kLayers[layer].palette : nullptr; }

int CellColumn(int x, int cellWidth, int columns) {
    // Rules out a division by zero and a clamp whose upper bound lies below its lower one. With
    // cells 32 wide and 16 columns, x = 70 gives column 2, and x = 600 gives 18, which is clamped
    // to 15.
    if (cellWidth <= 0 || columns <= 0) return 0;
    return std::clamp(x < 0 ? 0 : x / cellWidth, 0, columns - 1);
}

int CellRow(int y, int cellHeight, int rows) {
    if (cellHeight <= 0 || rows <= 0) return 0;
    return std::clamp(y < 0 ? 0 : y / cellHeight, 0, rows - 1);
}

uint8_t CellColor(int column, int row, int columns) {
    // Cells are counted row by row: column 3 in row 2 of 16 columns is 3 + 2 * 16 = 35. The sum is
    // made in long long so that it cannot overflow before it is clamped to a byte.
    const long long cell = static_cast<long long>(column) + static_cast<long long>(row) * columns;
    return static_cast<uint8_t>(std::clamp<long long>(cell, 0, 255));
}

}  // namespace color_picker

// --- the form ----------------------------------------------------------------------------------

TColorPicker::TColorPicker(TComponent* owner, int ownerKind, TColorPickerOwner& callback)
    : TForm(owner), FOwnerKind(ownerKind), FCallback(callback) {
    SetName("ColorPicker");
    SetCaption(u"Character Colors");
    SetTag(kTagForm);
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetShowHint(true);
    SetClientWidth(528);
    SetClientHeight(560);

    TexLayerList = New<TComboBox>(this, this, "TexLayerList");
    TexLayerList->SetTag(kTagLayers);
    TexLayerList->SetStyle(csDropDownList);
    TexLayerList->SetDropDownCount(10);
    TexLayerList->SetBounds(8, 8, 200, 21);
    TexLayerList->SetAnchors(akLeft | akTop);
    TexLayerList->OnChange = [this](TObject* s) { TexLayerListChange(s); };

    Image = New<TImage>(this, this, "Image");
    Image->SetTag(kTagNone);
    Image->SetBounds(8, 36, 512, 512);
    // Anchored on all four sides, the image follows the client size, which is how ShowPalette
    // resizes it without setting its bounds.
    Image->SetAnchors(akLeft | akTop | akRight | akBottom);
    Image->SetStretch(true);
    TSizeConstraints limits;
    limits.MinWidth = 16;
    limits.MinHeight = 16;
    limits.MaxWidth = kLargestImage;
    limits.MaxHeight = kLargestImage;
    Image->SetConstraints(limits);
    Image->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ImageMouseDown(s, b, sh, x, y);
    };
    Image->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ImageMouseMove(s, sh, x, y); };
    Image->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ImageMouseUp(s, b, sh, x, y);
    };

    HighLight = New<TShape>(this, this, "HighLight");
    HighLight->SetTag(kTagNone);
    HighLight->Brush().Style = bsClear;
    HighLight->Pen().Color = clLime;
    HighLight->Pen().Width = 2;
    HighLight->Changed();
    HighLight->SetEnabled(false);
    HighLight->SetVisible(false);
    HighLight->SetBounds(9, 37, 14, 14);

    m_bOk = New<TButton>(this, this, "m_bOk");
    m_bOk->SetTag(kTagOk);
    m_bOk->SetCaption(u"Ok");
    m_bOk->SetDefault(true);
    m_bOk->SetModalResult(mrOk);
    m_bOk->SetBounds(364, 8, 75, 23);
    m_bOk->SetAnchors(akTop | akRight);
    m_bCancel = New<TButton>(this, this, "m_bCancel");
    m_bCancel->SetTag(kTagCancel);
    m_bCancel->SetCaption(u"Cancel");
    m_bCancel->SetCancel(true);
    m_bCancel->SetModalResult(mrCancel);
    m_bCancel->SetBounds(445, 8, 75, 23);
    m_bCancel->SetAnchors(akTop | akRight);

    FPalette = new TBitMapRes();
    LocalizeControls(this, kPickerLocalization);
    // Starting values for the grid; ShowPalette replaces them once it has accepted an image.
    FCellWidth = FCellHeight = 16;
    FColumns = FRows = 16;
    FDragging = false;
    // The space around the image, here 560 - 512 = 48 high and 528 - 512 = 16 wide. ShowPalette
    // adds it to the image size, so it must be measured before the first resize.
    FExtraHeight = ClientHeight() - Image->Height();
    FExtraWidth = ClientWidth() - Image->Width();
}

TColorPicker::~TColorPicker() { delete FPalette; }

void TColorPicker::SetTarget(TKRTemplate* blueprint, TKRBase* object, const uint8_t* colours) {
    FTemplate = blueprint;
    FInstance = object;
    const bool item = (blueprint && blueprint->AsItem()) || (object && object->AsItem());
    const bool creature = !item && ((blueprint && blueprint->AsCreature()) || (object && object->AsCreature()));
    // A target that is neither item nor creature leaves list, colours and palette as they were. An
    // item is recognised first, so a target never counts as both.
    if (!item && !creature) return;
    const int first = item ? color_picker::kItemFirstLayer : color_picker::kCreatureFirstLayer;
    const int count = item ? color_picker::kItemLayers : color_picker::kCreatureLayers;
    // Slots beyond the copied ones are zero. When colours is given, it must hold at least count
    // bytes: six for an item, four for a creature.
    std::memset(FColors, 0, sizeof FColors);
    if (colours) std::memcpy(FColors, colours, static_cast<size_t>(count));
    SetEnabled(true);
    TexLayerList->Items().Clear();
    // Each entry carries its layer number in the object pointer, because position and layer differ
    // for creatures: their first entry is at position 0 but is layer 6.
    for (int layer = first; layer < first + count; ++layer)
        TexLayerList->Items().AddObject(LayerCaption(kLayers[layer]),
                                        reinterpret_cast<void*>(static_cast<intptr_t>(layer)));
    TexLayerList->SetItemIndex(0);
    FPalette->SetResRef(CExoString(kLayers[first].palette));
    ShowPalette();
    MarkCell(FColors[0]);
}

void TColorPicker::ShowPalette() {
    const auto* bytes = static_cast<const uint8_t*>(FPalette->GetData());
    const int size = FPalette->GetSize();
    // Only an image the resource check accepted is shown; anything else keeps what is shown.
    const CResBmp* bmp = FPalette->GetRes();
    if (bytes == nullptr || size <= 0 || bmp == nullptr || !bmp->m_bParsed) return;
    plat::rtl::TMemoryStream stream;
    stream.Write(bytes, size);
    // Writing leaves the position at the end of the stream; without going back to the start, the
    // bitmap would find nothing to read.
    stream.SetPosition(0);
    TBitmap bitmap;
    if (!bitmap.LoadFromStream(stream)) return;
    // An image without one whole cell across or down has no grid to pick from.
    const int columns = bitmap.Width() / color_picker::kCellPixels;
    const int rows = bitmap.Height() / color_picker::kCellPixels;
    // This check stands before the image is assigned, so picture and grid change together or not
    // at all.
    if (columns <= 0 || rows <= 0) return;
    Image->Picture().Bitmap().Assign(bitmap);
    Image->Picture().Changed();
    FColumns = columns;
    FRows = rows;
    // A bitmap 256 pixels wide is shown at 512, and with the 16 around it the client width becomes
    // 528. The cap is applied before the extra space is added.
    SetClientWidth(std::min(bitmap.Width() * 2, kLargestImage) + FExtraWidth);
    SetClientHeight(std::min(bitmap.Height() * 2, kLargestImage) + FExtraHeight);
    // Twice the 16-pixel cell of the palette, to match the doubled image.
    FCellWidth = FCellHeight = 32;
    HighLight->Pen().Width = 2;
    HighLight->Changed();
}

void TColorPicker::PlaceHighlight(int column, int row) {
    // The frame sits one pixel inside its cell. With the image at 8 and cells of 32, column 2
    // starts at 8 + 64 + 1 = 73 and is 30 wide.
    HighLight->SetBounds(Image->Left() + column * FCellWidth + 1, Image->Top() + row * FCellHeight + 1,
                         FCellWidth - 2, FCellHeight - 2);
    HighLight->Pen().Width = 2;
    HighLight->Changed();
    HighLight->SetVisible(true);
}

void TColorPicker::MarkCell(int color) {
    // The reverse of CellColor: with 16 columns, colour 35 is column 3 in row 2. The check keeps
    // the division from failing on a grid without columns.
    if (FColumns <= 0) return;
    PlaceHighlight(color % FColumns, color / FColumns);
}

void TColorPicker::TexLayerListChange(TObject*) {
    const int index = TexLayerList->ItemIndex();
    if (index < 0) return;
    // The layer number stored with the entry selects the palette, while the position in the list
    // selects the colour below.
    const auto layer = static_cast<int>(reinterpret_cast<intptr_t>(TexLayerList->Items().Objects(index)));
    const char* palette = color_picker::LayerPalette(layer);
    if (!palette) return;
    FPalette->SetResRef(CExoString(palette));
    ShowPalette();
    MarkCell(FColors[std::clamp(index, 0, color_picker::kLayerCount - 1)]);
}

void TColorPicker::ImageMouseDown(TObject* sender, TMouseButton, TShiftState shift, int x, int y) {
    // The flag must be set before the call, as ImageMouseMove ignores moves without it. This is
    // what makes a single click pick a cell.
    FDragging = true;
    ImageMouseMove(sender, shift, x, y);
}

void TColorPicker::ImageMouseMove(TObject*, TShiftState, int x, int y) {
    if (!FDragging) return;
    const int column = color_picker::CellColumn(x, FCellWidth, FColumns);
    const int row = color_picker::CellRow(y, FCellHeight, FRows);
    PlaceHighlight(column, row);
    // The mark is drawn before the owner recolours. The messages may hold a later pick, which
    // then stays: this older one must not arrive after it.
    static uint32_t picks = 0;
    // If this is pick 5 and a move handled inside ProcessMessages becomes pick 6, the counter
    // reads 6 on return and pick 5 ends without calling the owner.
    const uint32_t pick = ++picks;
    Application->ProcessMessages();
    if (pick != picks) return;
    const uint8_t color = color_picker::CellColor(column, row, FColumns);
    // The slot is read after the messages ran, since they may have changed the selected layer. It
    // is checked before it is used as an index.
    const int slot = TexLayerList->ItemIndex();
    if (slot < 0 || slot >= color_picker::kLayerCount) return;
    // Stored as well as reported, so the highlight returns to this cell when the layer is chosen
    // again.
    FColors[slot] = color;
    FCallback.OnColorPicked(slot, color);
}

void TColorPicker::ImageMouseUp(TObject* sender, TMouseButton, TShiftState shift, int x, int y) {
    // The release point is picked as well, and this must happen while the drag is still on;
    // clearing the flag first would drop it.
    ImageMouseMove(sender, shift, x, y);
    FDragging = false;
}
