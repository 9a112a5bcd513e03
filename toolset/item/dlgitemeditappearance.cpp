// The item editor's Appearance page: the part lists of the four model types, the part
// changes, the preview model assembled from the dialog's own parts and colours, the inventory
// icon composed from the same, and the colour picker.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "item/colorpicker.h"
#include "item/dlgitemedit.h"
#include "item/itemappearance.h"
#include "item/itemtexts.h"
#include "objects/baseitems.h"
#include "objects/itemtemplate.h"
#include "objects/iteminstance.h"
#include "panels/veyrapanel.h"
#include "plat/rtl/streams.h"
#include "plat/ui/imglist.h"
#include "plat/ui/listview.h"
#include "services/krtoptions.h"
#include "services/layeredimages.h"
#include "services/pictures.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

using namespace plat::ui;
using plat::rtl::TObject;
using plat::rtl::TStrings;
using namespace item_appearance;

namespace {

// Resource types given to Exists with a name: plain icons are looked up as TGA, layered icons as
// PLT and models as MDL. The same name can exist as one type and not as another, so the type must
// match what is loaded next.
constexpr uint16_t kTgaType = 3;
constexpr uint16_t kPltType = 6;
constexpr uint16_t kMdlType = 2002;
// Side of one inventory cell in pixels. An item two cells wide and three high gets a 64 by 96
// icon.
constexpr int kCellPixels = 32;
// Index of the robe in FParts, FPartTable and FRobeHidden. It is handled apart from the other
// armour parts because a robe can hide them.
constexpr int kRobePart = 18;
// For this base item the selectable part numbers are found by looking for models instead of icons.
constexpr int32_t kModelTestingBaseItem = 17;
// Lies outside the digits 0 to 9, so it can mark that no part number was found.
constexpr uint16_t kNoDigit = 9999;
constexpr const char* kEnvironmentMap = "Chrome1";
constexpr float kPi = 3.14159265358979f;

// The armour icon layers, drawn in this order.
struct IconPart {
    // The same index serves FParts, FPartTable and FRobeHidden, so BuildIcon can test and look up
    // a layer with this one number.
    int part;
    const char* word;
};
constexpr IconPart kIconParts[] = {{6, "PELVIS"}, {7, "CHEST"}, {8, "BELT"}, {14, "SHOR"}, {15, "SHOL"}, {18, "ROBE"}};

// Also answers false for an empty name or when there is no resource manager, so callers need no
// checks of their own before asking.
bool Exists(const CExoString& name, uint16_t type) {
    return g_pExoResMan != nullptr && !name.IsEmpty() && g_pExoResMan->Exists(CResRef(name), type);
}
bool Exists(const CResRef& name, uint16_t type) { return g_pExoResMan != nullptr && g_pExoResMan->Exists(name, type); }

CExoString ResName(const CResRef& name) { return name.CopyToString(); }
// Turns a null text into an empty one for the C-style calls and for "%s". With a temporary string
// the pointer must be used within the same full expression, because the temporary is destroyed at
// its end.
const char* C(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// List entries carry a small number in their object pointer. It is never an address here and must
// not be dereferenced or freed.
void* AsObject(intptr_t value) { return reinterpret_cast<void*>(value); }
intptr_t ObjectOf(TComboBox* combo) {
    const int index = combo->ItemIndex();
    // No selection gives -1, which is distinct from 0, a valid part number. Callers range-check
    // the result before they narrow it to a byte.
    if (index < 0 || index >= combo->Items().Count()) return -1;
    return reinterpret_cast<intptr_t>(combo->Items().Objects(index));
}
// Selects by the number an entry carries, not by its position, since the lists leave out numbers
// that have no resource.
void SelectObject(TComboBox* combo, intptr_t object) { combo->SetItemIndex(combo->Items().IndexOfObject(AsObject(object))); }

Quaternion Rotation(const Vector& axis, float degrees) {
    const Vector unit = axis.Normalized();
    // A quaternion holds half the angle, hence 360 and not 180 in the conversion. For 90 degrees
    // about (0, 0, 1) half is pi/4, giving w = 0.7071 and z = 0.7071 with x and y at 0.
    const float half = degrees * kPi / 360.0f;
    const float s = std::sin(half);
    return {std::cos(half), s * unit.x, s * unit.y, s * unit.z};
}

void SetEnvironment(Gob* gob) {
    // Missing options count as mapping switched off. The texture is then set to an empty name
    // instead of being left as it was.
    const bool on = KRTOptions != nullptr && KRTOptions->UseEnvironmentMapping;
    gob->SetEnvironmentTexture(on ? kEnvironmentMap : "");
}

// The screen cursor is the hourglass while it lives.
class HourGlass {
public:
    // The previous cursor is remembered, not assumed to be the default, so nested instances work:
    // the inner one restores the hourglass and the outer one the original cursor.
    HourGlass() : saved_(Screen ? Screen->Cursor() : crDefault) {
        if (Screen) Screen->SetCursor(crHourGlass);
    }
    ~HourGlass() {
        if (Screen) Screen->SetCursor(saved_);
    }
    // A copy would restore the cursor a second time, at the end of its own life.
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;

private:
    TCursor saved_;
};

// The record of an icon list item: the part number it shows.
struct IconRecord {
    // One record is allocated per list item and hangs on the item's data pointer; ClearIconList
    // frees them. The byte matches the entries of FParts, which is why FillIconList stops at 0xFF.
    uint8_t number;
};

}  // namespace

// --- the rules apart from the form ----------------------------------------------------------

namespace item_appearance {

void ColorBlock(const uint8_t (&colors)[kItemColors], uint16_t (&block)[kColorEntries]) {
    // colors: Leather1, Leather2, Cloth1, Cloth2, Metal1, Metal2.
    block[0] = 0;
    // Each colour is added to the start of a 256-wide range, so a byte cannot spill into the next
    // one: 512 + 255 is 767. The order of the pairs is reversed against the input: metal comes
    // first and leather last. Colours {1, 2, 3, 4, 5, 6} give 517, 518 for metal, 1027, 1028 for
    // cloth and 1281, 1282 for leather.
    block[1] = 256;
    block[2] = static_cast<uint16_t>(512 + colors[4]);
    block[3] = static_cast<uint16_t>(512 + colors[5]);
    block[4] = static_cast<uint16_t>(1024 + colors[2]);
    block[5] = static_cast<uint16_t>(1024 + colors[3]);
    block[6] = static_cast<uint16_t>(1280 + colors[0]);
    block[7] = static_cast<uint16_t>(1280 + colors[1]);
    block[8] = 0;
    block[9] = 0;
}

CExoString ArmorPartModel(char gender, const CExoString& partName, int row) {
    char name[64];
    // Gender 'm', part name "chest" and row 5 give "pmh0_chest005". The row is the table row from
    // ArmorRow, not the position kept in FParts.
    std::snprintf(name, sizeof name, "%s%c%s%s%03d", "p", gender, "h0_", C(partName), row);
    return CExoString(name);
}

CExoString MannequinModel(char gender) {
    char name[16];
    // Gender 'f' gives "pfh0", the bare body to which CreateModel attaches the parts.
    std::snprintf(name, sizeof name, "p%ch0", gender);
    return CExoString(name);
}

CExoString MannequinHead(char gender) {
    char name[32];
    // The head is always number 1 of the gender, for example "PmH0_HEAD001". It is not among the
    // editable parts, so CreateModel adds it separately.
    std::snprintf(name, sizeof name, "P%cH0%s%03d", gender, "_HEAD", 1);
    return CExoString(name);
}

CExoString ArmorIconName(char gender, const char* word, int row) {
    char name[32];
    // Gender 'f', word "CHEST" and row 5 are tried as "IPf_CHEST005". If that PLT does not exist
    // the name falls back to "IPM_CHEST005", whose existence is not checked here; BuildIcon checks
    // the returned name before drawing it.
    std::snprintf(name, sizeof name, "%s%c_%s%03d", "IP", gender, word, row);
    if (Exists(CExoString(name), kPltType)) return CExoString(name);
    std::snprintf(name, sizeof name, "%s_%s%03d", "IPM", word, row);
    return CExoString(name);
}

Gob* EngineObject(const char* modelName, const char* objectName) { return VeyObjectCreate(modelName, objectName, nullptr); }
// CreateModel makes every preview object through this pointer, so object creation can be replaced
// without touching the assembly code. Callers must be ready for a null result.
ObjectMaker MakeObject = &EngineObject;

bool ComposePictureLayer(plat::rtl::TMemoryStream* stream, int width, int height, const CExoString& name,
                         bool layered, const uint8_t* colors) {
    // An unlayered picture is a TGA and has no use for the colours. Only the PLT path reads them.
    if (!layered) return ComposeBMPFromTGA(stream, width, height, name);
    // The colours are copied into a local array, so a null pointer simply means six zeros. A
    // pointer that is given must address at least kItemColourCount bytes.
    uint8_t six[kItemColourCount] = {};
    if (colors) std::memcpy(six, colors, sizeof six);
    return ComposeBMPFromPLT(stream, six, width, height, name);
}
// BuildIcon draws each layer through this pointer, which lets the composing step be replaced in
// the same way as MakeObject.
LayerComposer ComposeLayer = &ComposePictureLayer;

}  // namespace item_appearance

// --- controls -------------------------------------------------------------------------------

void TdlgItemEdit::MakeAppearanceControls() {
    // Builds the controls of all four model types at once. Their panels share the same corner of
    // the page and start hidden; ShowAppearanceControls later reveals those of the item's type.
    TWinControl* page = tsAppearance;
    auto panel = [&](TWinControl* parent, const char* name, int x, int y, int w, int h) {
        TPanel* p = New<TPanel>(this, parent, name);
        p->SetTag(1);
        p->SetBevelOuter(bvNone);
        p->SetCaption(u"");
        p->SetBounds(x, y, w, h);
        return p;
    };
    auto label = [&](TWinControl* parent, const char* name, const char16_t* text, int x, int y, int w = 90) {
        TLabel* l = New<TLabel>(this, parent, name);
        l->SetTag(1);
        l->SetCaption(text);
        // Three pixels lower than asked, so that the text lines up with a combo box placed at the
        // same y.
        l->SetBounds(x, y + 3, w, 16);
        return l;
    };
    auto combo = [&](TWinControl* parent, const char* name, int x, int y, int w = 70) {
        TComboBox* c = New<TComboBox>(this, parent, name);
        c->SetTag(1);
        // The user can only pick an existing entry, so the handlers read the index and never have
        // to parse typed text.
        c->SetStyle(csDropDownList);
        c->SetDropDownCount(16);
        c->SetBounds(x, y, w, 21);
        return c;
    };

    icItem = New<TImage>(this, page, "icItem");
    icItem->SetTag(1);
    // Room for two by four cells, 64 by 128 pixels; smaller icons are centred in it.
    icItem->SetBounds(396, 40, 2 * kCellPixels, 4 * kCellPixels);
    icItem->SetCenter(true);

    // Simple items shown by their icon.
    pSimpleIcon = panel(page, "pSimpleIcon", 8, 40, 380, 390);
    ilSimple = new TImageList(this);
    lvSimple = New<TListView>(this, pSimpleIcon, "lvSimple");
    lvSimple->SetTag(1);
    lvSimple->SetBounds(0, 0, 380, 390);
    lvSimple->SetViewStyle(vsIcon);
    lvSimple->SetReadOnly(true);
    lvSimple->SetLargeImages(ilSimple);
    // Change and click end in the same handler, so clicking the item that is already selected
    // refreshes the preview too.
    lvSimple->OnChange = [this](TObject* s, TListItem*, TItemChange) { lvSimpleChange(s); };
    lvSimple->OnClick = [this](TObject* s) { lvSimpleClick(s); };

    // Simple models with a layered texture.
    pSimple = panel(page, "pSimple", 8, 40, 380, 60);
    label(pSimple, "lSimple", u"Model", 0, 0);
    cbSimple = combo(pSimple, "cbSimple", 96, 0, 200);
    cbSimple->OnChange = [this](TObject* s) { cbSimpleChange(s); };

    // Three-part weapons: a model and a colour per part.
    pWeapon = panel(page, "pWeapon", 8, 40, 380, 120);
    label(pWeapon, "lWeaponModel", u"Model", 96, 0);
    label(pWeapon, "lWeaponColor", u"Color", 190, 0);
    const char16_t* partCaptions[3] = {u"Bottom", u"Middle", u"Top"};
    // Addresses of the member pointers, so that the loop below can fill the six members as it
    // creates the boxes.
    TComboBox** models[3] = {&cbWeaponBottom, &cbWeaponMiddle, &cbWeaponTop};
    TComboBox** colours[3] = {&cbWeaponBottomColor, &cbWeaponMiddleColor, &cbWeaponTopColor};
    const char* modelNames[3] = {"cbWeaponBottom", "cbWeaponMiddle", "cbWeaponTop"};
    const char* colourNames[3] = {"cbWeaponBottomColor", "cbWeaponMiddleColor", "cbWeaponTopColor"};
    const char* labelNames[3] = {"lWeaponBottom", "lWeaponMiddle", "lWeaponTop"};
    // Runs downwards so that the top part stands in the first row: part 2 gets y 24, part 1 gets
    // 52 and part 0 gets 80. The number captured by the handlers is the index into FParts.
    for (int part = 2; part >= 0; --part) {
        const int y = 24 + (2 - part) * 28;
        label(pWeapon, labelNames[part], partCaptions[part], 0, y);
        *models[part] = combo(pWeapon, modelNames[part], 96, y, 80);
        *colours[part] = combo(pWeapon, colourNames[part], 190, y, 80);
        (*models[part])->OnChange = [this, part](TObject*) { cbWeaponChange(part); };
        (*colours[part])->OnChange = [this, part](TObject*) { cbWeaponColorChange(part); };
    }

    // Armour: sixteen part combos, those on the icon in an inner panel.
    pArmorControls = panel(page, "pArmorControls", 8, 40, 380, 300);
    pArmorIconControls = panel(pArmorControls, "pArmorIconControls", 0, 0, 380, 84);
    struct Row {
        TComboBox** combo;
        const char* name;
        const char16_t* caption;
        bool onIcon;
    };
    // The order of this table is the order on the page, left to right and then down. It has no
    // bearing on part indices; ArmorCombo holds that mapping.
    const Row rows[] = {
        {&cbTorso, "cbTorso", u"Torso", true},          {&cbPelvis, "cbPelvis", u"Pelvis", true},
        {&cbBelt, "cbBelt", u"Belt", true},             {&cbShoulderLeft, "cbShoulderLeft", u"Left Shoulder", true},
        {&cbShoulderRight, "cbShoulderRight", u"Right Shoulder", true},
        {&cbNeck, "cbNeck", u"Neck", false},            {&cbRobe, "cbRobe", u"Robe", false},
        {&cbBicepLeft, "cbBicepLeft", u"Left Bicep", false}, {&cbBicepRight, "cbBicepRight", u"Right Bicep", false},
        {&cbForearmLeft, "cbForearmLeft", u"Left Forearm", false},
        {&cbForearmRight, "cbForearmRight", u"Right Forearm", false},
        {&cbHandLeft, "cbHandLeft", u"Left Hand", false}, {&cbHandRight, "cbHandRight", u"Right Hand", false},
        {&cbThighs, "cbThighs", u"Thighs", false},      {&cbShins, "cbShins", u"Shins", false},
        {&cbFeet, "cbFeet", u"Feet", false}};
    int onIcon = 0, other = 0;
    for (const Row& row : rows) {
        // The two groups are counted separately because each has its own grid of two columns. The
        // belt is third on the icon panel, so index 2 puts it at x 0, y 28. The five icon combos
        // take three rows of 28, which is the 84 the second group starts below.
        const int index = row.onIcon ? onIcon++ : other++;
        TWinControl* parent = row.onIcon ? static_cast<TWinControl*>(pArmorIconControls) : pArmorControls;
        const int x = (index % 2) * 190;
        const int y = (index / 2) * 28 + (row.onIcon ? 0 : 84);
        // Drops the leading "cb" and puts "l" in front: "cbTorso" gets the label "lTorso".
        label(parent, (std::string("l") + (row.name + 2)).c_str(), row.caption, x, y);
        *row.combo = combo(parent, row.name, x + 96, y);
        // The handler captures this pointer by value. The table and its rows are locals and no
        // longer exist when the event fires.
        TComboBox* made = *row.combo;
        made->OnChange = [this, made](TObject*) { cbArmorChange(made); };
    }
    pAppearance = panel(page, "pAppearance", 8, 346, 380, 52);
    rbMale = New<TRadioButton>(this, pAppearance, "rbMale");
    rbMale->SetTag(1);
    rbMale->SetCaption(u"Male");
    rbMale->SetBounds(0, 0, 90, 17);
    rbMale->OnClick = [this](TObject* s) { rbGenderClick(s); };
    rbFemale = New<TRadioButton>(this, pAppearance, "rbFemale");
    rbFemale->SetTag(1);
    rbFemale->SetCaption(u"Female");
    rbFemale->SetBounds(96, 0, 90, 17);
    rbFemale->OnClick = [this](TObject* s) { rbGenderClick(s); };
    // Never shown.
    rbModel = New<TRadioButton>(this, pAppearance, "rbModel");
    rbModel->SetTag(1);
    rbModel->SetCaption(u"Model");
    rbModel->SetBounds(0, 24, 90, 17);
    rbModel->SetVisible(false);
    rbColor = New<TRadioButton>(this, pAppearance, "rbColor");
    rbColor->SetTag(1);
    rbColor->SetCaption(u"Color");
    rbColor->SetBounds(96, 24, 90, 17);
    rbColor->SetVisible(false);
    pView = panel(page, "pView", 396, 180, 90, 52);
    pView->SetVisible(false);
    rb2D = New<TRadioButton>(this, pView, "rb2D");
    rb2D->SetTag(1);
    rb2D->SetCaption(u"2D Icon");
    rb2D->SetBounds(0, 0, 90, 17);
    rb3D = New<TRadioButton>(this, pView, "rb3D");
    rb3D->SetTag(1);
    rb3D->SetCaption(u"3D Model");
    rb3D->SetBounds(0, 24, 90, 17);

    bColorChooser = New<TButton>(this, page, "bColorChooser");
    bColorChooser->SetTag(1);
    bColorChooser->SetCaption(u"Colors...");
    bColorChooser->SetBounds(8, 404, 100, 25);
    bColorChooser->OnClick = [this](TObject* s) { bColorChooserClick(s); };

    // Nothing is shown until the model type of the item is known.
    for (TControl* c : std::initializer_list<TControl*>{pSimpleIcon, pSimple, pWeapon, pArmorControls, pAppearance,
                                                         bColorChooser})
        c->SetVisible(false);
    // BuildIcon uses the stream without a null check, so this method has to run before any icon is
    // built.
    FIconStream = std::make_unique<plat::rtl::TMemoryStream>();
}

void TdlgItemEdit::ShowAppearanceControls() {
    // FModelType must be set before this call. 0 is chosen from icons, 1 is a single model with a
    // layered texture, 2 is a weapon of three parts and 3 is armour.
    pSimpleIcon->SetVisible(FModelType == 0);
    pSimple->SetVisible(FModelType == 1);
    pWeapon->SetVisible(FModelType == 2);
    pArmorControls->SetVisible(FModelType == 3);
    pAppearance->SetVisible(FModelType == 3);
    rbMale->SetVisible(FModelType == 3);
    rbFemale->SetVisible(FModelType == 3);
    // Only these two types are drawn from layered pictures that take the item's colours.
    bColorChooser->SetVisible(FModelType == 1 || FModelType == 3);
    // The rest prepares the mannequin. It ends in rbGenderClick, which builds the model and the
    // icon, so the part data should be loaded by then; with an empty FParts both builders return
    // at once.
    if (FModelType != 3) return;
    LoadPartNames();
    for (int i = 0; i < pArmorControls->ControlCount(); ++i)
        if (TControl* c = pArmorControls->Controls(i); c != pArmorIconControls) c->SetEnabled(true);
    // Checking the male mannequin builds it.
    rbMale->SetChecked(true);
}

// --- the armour tables ----------------------------------------------------------------------

void TdlgItemEdit::LoadPartNames() {
    // Loaded once and then kept. A failed load resets the pointer, so the next call tries again
    // and users of FPartNames must cope with null.
    if (FPartNames) return;
    FPartNames = std::make_unique<C2DA>(CResRef("CAPART"));
    if (!FPartNames->Load()) FPartNames.reset();
}

CExoString TdlgItemEdit::PartNameCell(int part, int column) const {
    // Stays empty when the table is not loaded. Column 1 is used as the part's name within a model
    // name, column 2 as the node the part is attached to.
    CExoString cell;
    if (FPartNames) FPartNames->GetString(part, column, cell);
    return cell;
}

uint8_t TdlgItemEdit::ArmorRow(int part, int position) const {
    // For armour FParts holds positions in a sorted list, while resource names need table rows.
    // With the rows {0, 1, 5} in the list, position 2 gives row 5. Callers also take the 0
    // returned for bad input as "no part here".
    if (part < 0 || part >= TKRItem::kArmorParts || FPartTable[part] >= FArmorPartLists.size()) return 0;
    const auto& list = FArmorPartLists[FPartTable[part]];
    if (position < 0 || static_cast<size_t>(position) >= list.size()) return 0;
    return list[static_cast<size_t>(position)].Row;
}

void TdlgItemEdit::ComputeRobeHidden() {
    // Cleared first, so that taking off the robe shows every part again. Position 0 means no robe,
    // and an unavailable part table also leaves all parts visible.
    std::memset(FRobeHidden, 0, sizeof FRobeHidden);
    if (FParts.size() <= static_cast<size_t>(kRobePart) || FParts[kRobePart] == 0) return;
    LoadPartNames();
    if (!FPartNames) return;
    // Takes the robe's row, not its position. The flags stay valid until the robe changes, and
    // SetArmorPart relies on those of the last call.
    GetRobeHiddenParts(ArmorRow(kRobePart, FParts[kRobePart]), FRobeHidden, FPartNames.get(), nullptr);
}

TComboBox* TdlgItemEdit::ArmorCombo(int part) const {
    // Indexed by part. Feet, shins and thighs appear twice because one combo serves both sides;
    // cbArmorChange has to write both parts for them.
    TComboBox* const combos[TKRItem::kArmorParts] = {
        cbFeet,         cbFeet,        cbShins,      cbShins,        cbThighs,        cbThighs,     cbPelvis,
        cbTorso,        cbBelt,        cbNeck,       cbForearmRight, cbForearmLeft,   cbBicepRight, cbBicepLeft,
        cbShoulderRight, cbShoulderLeft, cbHandRight, cbHandLeft,    cbRobe};
    return part >= 0 && part < TKRItem::kArmorParts ? combos[part] : nullptr;
}

void TdlgItemEdit::MakeColorBlock(uint16_t (&block)[10]) const {
    uint8_t colours[kItemColors] = {};
    // Slots missing from a short FColors stay 0, so ColorBlock always gets a full set.
    for (int i = 0; i < kItemColors && i < static_cast<int>(FColors.size()); ++i) colours[i] = FColors[static_cast<size_t>(i)];
    ColorBlock(colours, block);
}

// --- lists ------------------------------------------------------------------------------------

void TdlgItemEdit::ClearIconList() {
    for (int i = 0; i < lvSimple->Items().Count(); ++i) {
        // The list items do not own their records, so these must be deleted before the items go.
        // Resetting the pointer means that a change event during the clearing finds null, which
        // lvSimpleChange tests for, and not a freed record.
        delete static_cast<IconRecord*>(lvSimple->Items()[i]->Data());
        lvSimple->Items()[i]->SetData(nullptr);
    }
    lvSimple->Items().Clear();
    ilSimple->Clear();
}

void TdlgItemEdit::FillIconList() {
    const CKRBaseItem* base = BaseItemRow();
    // Emptied before the base item is checked, so that an unknown base item shows no icons left
    // from an earlier one.
    ClearIconList();
    if (!base) return;
    const int width = base->InvSlotWidth * kCellPixels;
    const int height = base->InvSlotHeight * kCellPixels;
    if (width <= 0 || height <= 0) return;
    // The cell size comes from the item's inventory footprint and has to be set before the images
    // are added.
    ilSimple->SetWidth(width);
    ilSimple->SetHeight(height);
    lvSimple->SetLargeImages(ilSimple);
    lvSimple->Items().BeginUpdate();
    // Numbers above 0xFF are left out because a part choice is one byte.
    for (int n = base->MinRange; n <= base->MaxRange && n <= 0xFF; ++n) {
        const CExoString name = ResName(base->GetIconResRef(0, static_cast<uint16_t>(n), 'm'));
        if (!Exists(name, kTgaType)) continue;
        // The icon at its own size: a smaller or larger one is not listed.
        std::unique_ptr<TBitmap> bitmap = LoadTGAToBitmap(0, 0, name);
        if (!bitmap || bitmap->Width() != width || bitmap->Height() != height) continue;
        // Skipped numbers make the image index run behind n. The part number therefore travels in
        // the record, and the index serves only the picture.
        const int image = ilSimple->Add(*bitmap);
        TListItem* item = lvSimple->Items().Add();
        item->SetCaption(ItemWide(name));
        item->SetImageIndex(image);
        item->SetData(new IconRecord{static_cast<uint8_t>(n)});
    }
    lvSimple->Items().EndUpdate();
}

void TdlgItemEdit::FillSimpleList(TStrings* list) {
    const CKRBaseItem* base = BaseItemRow();
    if (!base || !list) return;
    // Appends without clearing; ShowAppearanceLists empties the box first. Each entry carries its
    // part number, as gaps make positions useless for that.
    for (int n = base->MinRange; n <= base->MaxRange && n <= 0xFF; ++n) {
        const bool models = FBaseItem == kModelTestingBaseItem;
        const CResRef name = models ? base->GetModelResRef(0, static_cast<uint16_t>(n), 'm')
                                    : base->GetIconResRef(0, static_cast<uint16_t>(n), 'm');
        if (Exists(name, models ? kMdlType : kTgaType)) list->AddObject(ItemWide(ResName(name)), AsObject(n));
    }
}

void TdlgItemEdit::FillWeaponPartLists(uint8_t part, TStrings* models, TStrings* colours) {
    const CKRBaseItem* base = BaseItemRow();
    if (!base || !models || !colours) return;
    // Whether a number can be chosen depends on its icon, or on its model for the model testing
    // item. The range check comes before the cast, which would otherwise wrap to another number.
    auto exists = [&](int n) {
        if (n < 0 || n > 0xFFFF) return false;
        if (FBaseItem == kModelTestingBaseItem)
            return Exists(base->GetModelResRef(part, static_cast<uint16_t>(n), 'm'), kMdlType);
        return Exists(base->GetIconResRef(part, static_cast<uint16_t>(n), 'm'), kTgaType);
    };
    int first = kNoDigit;
    int firstNumber = -1;
    // A weapon part number combines a model in the tens and a colour in the last digit: 23 is
    // model 2 in colour 3. The first number that exists decides the first colour and also which
    // digit the models are probed with.
    for (int n = base->MinRange; n <= base->MaxRange; ++n)
        if (exists(n)) {
            first = ColorDigit(n);
            firstNumber = n;
            break;
        }
    int last = -1;
    if (firstNumber >= 0)
        for (int n = firstNumber + 1; n <= base->MaxRange; ++n) {
            if (!exists(n)) continue;
            if (ColorDigit(n) == first) break;
            last = ColorDigit(n);
        }
    // No other digit was found, so the part has a single colour.
    if (last < 0) last = first;
    if (first != kNoDigit)
        for (int o = base->MinRange; o <= base->MaxRange; o += 10) {
            const int n = o + first;
            if (exists(n)) models->AddObject(ItemWide(std::to_string(ModelTens(n) / 10)), AsObject(ModelTens(n)));
        }
    for (int d = first; d <= last; ++d) colours->AddObject(ItemWide(std::to_string(d)), AsObject(d));
}

void TdlgItemEdit::FillArmorPartCombos() {
    // Feet, shins and thighs are filled from the left part and set both sides.
    const int fillParts[] = {1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    for (int part : fillParts) {
        TComboBox* combo = ArmorCombo(part);
        combo->Items().Clear();
        if (FPartTable[part] < FArmorPartLists.size()) {
            const auto& list = FArmorPartLists[FPartTable[part]];
            // No entry is skipped, so the index in the combo equals the position kept in FParts.
            // Leaving one out would shift every later choice. The limit is the size of the byte
            // that stores the position.
            for (size_t p = 0; p < list.size() && p <= 0xFF; ++p) {
                char text[8];
                std::snprintf(text, sizeof text, "%03d", static_cast<int>(p));
                combo->Items().AddObject(ItemWide(std::string(text)), AsObject(list[p].Row));
            }
        }
        // Selected by position, unlike the other model types, which select by the number an entry
        // carries.
        combo->SetItemIndex(static_cast<size_t>(part) < FParts.size() ? FParts[static_cast<size_t>(part)] : -1);
    }
}

void TdlgItemEdit::ShowAppearanceLists() {
    // Fills the lists and selects the current choices, so the appearance data must be loaded
    // first; without it there is nothing to select.
    if (FParts.empty()) return;
    switch (FModelType) {
    case 3:
        FillArmorPartCombos();
        break;
    case 2: {
        TComboBox* models[3] = {cbWeaponBottom, cbWeaponMiddle, cbWeaponTop};
        TComboBox* colours[3] = {cbWeaponBottomColor, cbWeaponMiddleColor, cbWeaponTopColor};
        for (int part = 0; part < 3 && part < static_cast<int>(FParts.size()); ++part) {
            models[part]->Items().Clear();
            colours[part]->Items().Clear();
            FillWeaponPartLists(static_cast<uint8_t>(part), &models[part]->Items(), &colours[part]->Items());
            // The stored number is split over the two boxes: 23 selects the entry carrying 20 and
            // the colour 3.
            SelectObject(models[part], ModelTens(FParts[static_cast<size_t>(part)]));
            SelectObject(colours[part], ColorDigit(FParts[static_cast<size_t>(part)]));
        }
        // CreateModel does not place the camera for weapons, so it is done here. The raised
        // position of the preview survives later rebuilds because CreateModel carries the position
        // over.
        if (vpItem && vpItem->GetCamera()) vpItem->GetCamera()->SetPosition(0.0f, 2.5f, 1.0f);
        if (FPreview) FPreview->SetPosition(Vector(0.0f, 0.0f, 0.5f));
        break;
    }
    case 1:
        cbSimple->Items().Clear();
        // A cloak's part number is a row of the "CloakModel" table, not a number in an icon name.
        // The entry carries the row, so rows without a label can be left out without disturbing
        // the choice.
        if (FBaseItem == kCloakBaseItem) {
            C2DA table(CResRef("CloakModel"));
            if (table.Load())
                for (int row = 0; row < table.m_nNumRows; ++row) {
                    CExoString label;
                    if (table.GetString(row, CExoString("LABEL"), label))
                        cbSimple->Items().AddObject(ItemWide(label), AsObject(row));
                }
        } else {
            FillSimpleList(&cbSimple->Items());
        }
        SelectObject(cbSimple, FParts[0]);
        break;
    default:
        FillIconList();
        for (int i = 0; i < lvSimple->Items().Count(); ++i) {
            TListItem* item = lvSimple->Items()[i];
            // Compares the recorded part number, since the position in the list says nothing about
            // it. If the current icon is not listed, nothing is selected.
            if (const auto* record = static_cast<IconRecord*>(item->Data()); record && record->number == FParts[0]) {
                item->SetSelected(true);
                break;
            }
        }
        break;
    }
}

// --- part changes -----------------------------------------------------------------------------

void TdlgItemEdit::SetSimplePart(uint8_t n) {
    // Changes the data only; the handlers call RefreshAppearance afterwards.
    if (!FParts.empty()) FParts[0] = n;
}

void TdlgItemEdit::SetWeaponPartModel(int part, uint8_t tens) {
    if (part < 0 || static_cast<size_t>(part) >= FParts.size()) return;
    // Keeps the colour digit and replaces the tens: 23 with tens 40 becomes 43. The cap matters at
    // the top of the range, where 250 + 7 would wrap to 1 in a byte and is held at 255.
    FParts[static_cast<size_t>(part)] =
        static_cast<uint8_t>(std::min(255, tens + ColorDigit(FParts[static_cast<size_t>(part)])));
}

void TdlgItemEdit::SetWeaponPartColor(int part, uint8_t digit) {
    if (part < 0 || static_cast<size_t>(part) >= FParts.size()) return;
    // The counterpart for colours: 43 with digit 1 becomes 41, the same model in another colour.
    FParts[static_cast<size_t>(part)] =
        static_cast<uint8_t>(std::min(255, digit + ModelTens(FParts[static_cast<size_t>(part)])));
}

void TdlgItemEdit::SetArmorPart(int part, int position) {
    if (part < 0 || part >= TKRItem::kArmorParts || static_cast<size_t>(part) >= FParts.size()) return;
    // Rejects the -1 of a combo without a selection before it can be narrowed to 255.
    if (position < 0 || position > 0xFF) return;
    if (position == FParts[static_cast<size_t>(part)]) return;
    // A robe decides which other parts are visible, so replacing a single model is not enough and
    // the whole mannequin is rebuilt. CreateModel keeps an existing armour preview, so the old one
    // must be deleted first. Its pose is saved and put back, so the view does not jump.
    if (part == kRobePart) {
        FParts[kRobePart] = static_cast<uint8_t>(position);
        Quaternion orientation;
        Vector position3;
        if (FPreview) {
            orientation = FPreview->GetOrientation();
            position3 = FPreview->GetPosition();
            DeletePreview();
        }
        CreateModel();
        if (FPreview) {
            FPreview->SetOrientation(orientation);
            FPreview->SetPosition(position3);
        }
        return;
    }
    // Read before FParts is overwritten, because the old model can only be detached by its old
    // name.
    const uint8_t previous = ArmorRow(part, FParts[static_cast<size_t>(part)]);
    FParts[static_cast<size_t>(part)] = static_cast<uint8_t>(position);
    // A part hidden by the robe only has its choice stored. It turns up when a change of robe
    // rebuilds the mannequin.
    if (FRobeHidden[part] == 0 && FPreview) {
        LoadPartNames();
        const CExoString partName = PartNameCell(part, 1);
        const CExoString node = PartNameCell(part, 2);
        FPreview->DetachModel(C(ArmorPartModel(FGender, partName, previous)));
        const CExoString name = ArmorPartModel(FGender, partName, ArmorRow(part, position));
        // A choice without a model leaves the node bare, as the old model is already detached.
        if (Exists(name, kMdlType)) {
            uint16_t block[10];
            MakeColorBlock(block);
            FPreview->AttachModel(C(name), C(node));
            // The attached part is addressed by its model name, so this has to follow AttachModel.
            // A newly attached model does not yet have the item's colours.
            FPreview->ReplacePartTexture(C(name), C(name), 10, block);
        }
    }
    // The armour statistics are shown again after each change of a part other than the robe.
    ShowArmorStatistics();
}

// --- handlers ---------------------------------------------------------------------------------

void TdlgItemEdit::cbSimpleChange(TObject*) {
    const intptr_t object = ObjectOf(cbSimple);
    // The range check keeps the -1 of an empty selection out of the data; the refresh runs either
    // way.
    if (object >= 0 && object <= 0xFF) SetSimplePart(static_cast<uint8_t>(object));
    RefreshAppearance();
}

void TdlgItemEdit::lvSimpleChange(TObject*) {
    if (TListItem* item = lvSimple->Selected())
        if (const auto* record = static_cast<IconRecord*>(item->Data())) SetSimplePart(record->number);
    RefreshAppearance();
}

void TdlgItemEdit::lvSimpleClick(TObject* sender) { lvSimpleChange(sender); }

void TdlgItemEdit::cbWeaponChange(int part) {
    TComboBox* models[3] = {cbWeaponBottom, cbWeaponMiddle, cbWeaponTop};
    const intptr_t object = ObjectOf(models[part]);
    // The entry carries the tens of the part number, not the model number the user sees.
    if (object >= 0 && object <= 0xFF) SetWeaponPartModel(part, static_cast<uint8_t>(object));
    RefreshAppearance();
}

void TdlgItemEdit::cbWeaponColorChange(int part) {
    TComboBox* colours[3] = {cbWeaponBottomColor, cbWeaponMiddleColor, cbWeaponTopColor};
    const intptr_t object = ObjectOf(colours[part]);
    // Only a single digit may be added to the tens; anything larger would change the model as
    // well.
    if (object >= 0 && object <= 9) SetWeaponPartColor(part, static_cast<uint8_t>(object));
    RefreshAppearance();
}

void TdlgItemEdit::cbArmorChange(TComboBox* combo) {
    const int index = combo->ItemIndex();
    // One combo sets two parts here. Each SetArmorPart swaps its own model, so the preview is up
    // to date after both calls.
    if (combo == cbFeet) {
        SetArmorPart(1, index);
        SetArmorPart(0, index);
    } else if (combo == cbShins) {
        SetArmorPart(3, index);
        SetArmorPart(2, index);
    } else if (combo == cbThighs) {
        SetArmorPart(4, index);
        SetArmorPart(5, index);
    } else {
        // The remaining combos belong to one part each, found by searching ArmorCombo in reverse.
        for (int part = 0; part < TKRItem::kArmorParts; ++part)
            if (ArmorCombo(part) == combo) SetArmorPart(part, index);
    }
    RefreshAppearance();
}

void TdlgItemEdit::rbGenderClick(TObject*) {
    FGender = rbFemale->Checked() ? 'f' : 'm';
    // Every armour model name contains the gender, so nothing of the old mannequin can be reused.
    // Without the deletion CreateModel would keep it and only repaint. The new one starts in the
    // default pose.
    DeletePreview();
    CreateModel();
    BuildIcon();
}

void TdlgItemEdit::RefreshAppearance() {
    // SetArmorPart has already changed the armour preview in place, so a repaint is enough. The
    // other types only stored a number and need a new model.
    if (FModelType != 3) CreateModel();
    else FormPaint(this);
    BuildIcon();
}

// --- the preview model ------------------------------------------------------------------------

void TdlgItemEdit::DeletePreview() {
    // Both pointers are cleared, because the robe is destroyed through its parent and FRobePreview
    // would otherwise dangle. Calling this without a preview is harmless.
    delete FPreview;  // the robe goes with it
    FPreview = nullptr;
    FRobePreview = nullptr;
}

void TdlgItemEdit::CreateModel() {
    HourGlass hourGlass;
    const CKRBaseItem* base = BaseItemRow();
    // Without a base item or part data the existing preview is left alone.
    if (!base || FParts.empty()) return;
    Scene* scene = vpItem ? vpItem->GetScene() : nullptr;
    Camera* camera = vpItem ? vpItem->GetCamera() : nullptr;
    Quaternion orientation(1.0f, 0.0f, 0.0f, 0.0f);
    Vector position(0.0f, 0.0f, 0.0f);
    // Takes over the pose of the old preview and deletes it, so that a rebuild keeps the angle the
    // user turned the item to. Without an old preview the values set before the call remain.
    auto takePose = [&] {
        if (!FPreview) return;
        orientation = FPreview->GetOrientation();
        position = FPreview->GetPosition();
        DeletePreview();
    };

    if (FModelType == 2) {
        const CExoString main = ResName(base->GetModelResRef(0, FParts[0], 'm'));
        takePose();
        // The first part is the body the others are attached to, so without its model there is no
        // weapon to assemble and the base item's default model is shown.
        const bool mainExists = Exists(main, kMdlType);
        if (mainExists) {
            FPreview = MakeObject(C(main), nullptr);
            if (FPreview) {
                for (int part = 1; part < 3 && part < static_cast<int>(FParts.size()); ++part)
                    FPreview->AttachModel(C(ResName(base->GetModelResRef(part, FParts[static_cast<size_t>(part)], 'm'))),
                                          C(main));
                if (base->WeaponType != 0 && base->RangedWeapon == 0 && base->PropColumn != 13 &&
                    base->PropColumn != 14) {
                    // The effect is worked out from a temporary item with the properties now in
                    // the assigned list, so the preview follows changes that are not yet saved.
                    TKRItem assigned;
                    assigned.BaseItem = FBaseItem;
                    assigned.Properties = AssignedProperties();
                    const CExoString effect = GetItemVisualEffectModel(assigned);
                    if (Exists(effect, kMdlType)) {
                        // For these three base items the effect hangs on a node named "fx_node";
                        // for the others it hangs on the node named after the main model.
                        const bool fxNode = FBaseItem == 4 || FBaseItem == 35 || FBaseItem == 47;
                        FPreview->AttachModel(C(effect), fxNode ? "fx_node" : C(main));
                    }
                }
            }
        } else {
            FPreview = MakeObject(C(ResName(base->DefaultModel)), nullptr);
        }
        if (mainExists && FPreview) {
            // This runs after takePose and replaces the saved orientation, so weapons with either
            // rotation value return to their lying pose at each rebuild. Other weapons, and the
            // default model, keep the angle they had.
            if (base->RotateOnGround == 1)
                orientation = Quaternion::Multiply(
                    Rotation(Vector(0, 0, 1), 90.0f),
                    Quaternion::Multiply(Rotation(Vector(1, 0, 0), 90.0f), FPreview->GetOrientation()));
            else if (base->RotateOnGround == 2)
                orientation = Rotation(Vector(0, 1, 0), 180.0f);
        }
        if (FPreview) {
            FPreview->SetOrientation(orientation);
            FPreview->SetPosition(position);
            SetEnvironment(FPreview);
            FPreview->AddToScene(scene);
        }
    } else if (FModelType == 3) {
        // The parts of an existing mannequin are changed in place by SetArmorPart. Whoever needs a
        // new one must call DeletePreview first.
        if (FPreview) {
            FormPaint(this);
            return;
        }
        uint16_t block[10];
        MakeColorBlock(block);
        LoadPartNames();
        FPreview = MakeObject(C(MannequinModel(FGender)), nullptr);
        // Must precede the loop, which skips the parts marked as hidden.
        ComputeRobeHidden();
        Gob* robe = nullptr;
        if (FPreview) {
            for (int part = 0; part < TKRItem::kArmorParts && part < static_cast<int>(FParts.size()); ++part) {
                if (FRobeHidden[part] == 1) continue;
                const uint8_t row = ArmorRow(part, FParts[static_cast<size_t>(part)]);
                // Row 0 means that nothing is worn at this place.
                if (row == 0) continue;
                const CExoString name = ArmorPartModel(FGender, PartNameCell(part, 1), row);
                const CExoString node = PartNameCell(part, 2);
                if (!Exists(name, kMdlType)) continue;
                if (part == kRobePart) {
                    // The robe is an object of its own and not an attached model, so it needs its
                    // own environment map, colours and animation. This is why FRobePreview is kept
                    // beside FPreview.
                    Gob* made = MakeObject(C(name), "");
                    if (!made) continue;
                    if (!made->AttachTo(FPreview, C(node), 0)) {
                        // A robe that hangs on nothing would never be freed.
                        delete made;
                        continue;
                    }
                    // Ties the robe's life to the mannequin, so DeletePreview only has to delete
                    // FPreview.
                    made->DieWithoutParent();
                    robe = made;
                    SetEnvironment(robe);
                    robe->ReplacePartTexture(C(name), C(name), 10, block);
                } else {
                    FPreview->AttachModel(C(name), C(node));
                    FPreview->ReplacePartTexture(C(name), C(name), 10, block);
                }
            }
            const CExoString head = MannequinHead(FGender);
            // The head comes from no part list, but it gets the same colour block as the rest.
            FPreview->AttachModel(C(head), "head_g");
            FPreview->ReplacePartTexture(C(head), C(head), 10, block);
            SetEnvironment(FPreview);
            FPreview->AddToScene(scene);
            // Body and robe start the same animation and are advanced by the same time, which
            // keeps the cloth in step with the figure.
            FPreview->PlayAnimation("pause1", 1.0f, 0, 0.0f);
            FPreview->Update(1.0f);
            if (robe) {
                robe->PlayAnimation("pause1", 1.0f, 0, 0.0f);
                robe->Update(1.0f);
            }
        }
        // Null when no robe is worn or its model could not be made.
        FRobePreview = robe;
    } else if (FModelType == 0) {
        CExoString name = ResName(base->GetModelResRef(0, FParts[0], 'm'));
        // The default model gets no ground rotation; the two rotations apply only to the item's
        // own model.
        if (!Exists(name, kMdlType)) {
            name = ResName(base->DefaultModel);
        } else if (base->RotateOnGround == 1) {
            orientation = Quaternion::Multiply(Rotation(Vector(0, 0, 1), -90.0f), Rotation(Vector(1, 0, 0), 90.0f));
        } else if (base->RotateOnGround == 2) {
            orientation = Quaternion::Multiply(Rotation(Vector(1, 0, 0), -90.0f), Rotation(Vector(0, 0, 1), -90.0f));
        }
        // Comes after the rotation was chosen, so the rotation counts only for the first build.
        // Later the pose of the previous preview replaces it.
        takePose();
        FPreview = MakeObject(C(name), nullptr);
        if (FPreview) {
            FPreview->SetOrientation(orientation);
            FPreview->SetPosition(position);
            if (base->Part1EnvMap != 0) SetEnvironment(FPreview);
            FPreview->AddToScene(scene);
            if (camera) camera->SetPosition(0.0f, 1.5f, 0.0f);
        }
    } else {
        uint16_t block[10];
        MakeColorBlock(block);
        CExoString name, texture;
        char text[64];
        const bool cloak = FBaseItem == kCloakBaseItem;
        if (cloak) {
            C2DA table(CResRef("CloakModel"));
            int32_t model = 0, textureNumber = 0;
            // The chosen row names a model and a texture separately, so several cloaks can share a
            // shape. With item class "cloak", MODEL 3 and TEXTURE 7 the names are "pmh0_cloak_003"
            // and "cloak_007".
            if (table.Load() && table.GetInteger(FParts[0], CExoString("MODEL"), model)) {
                table.GetInteger(FParts[0], CExoString("TEXTURE"), textureNumber);
                std::snprintf(text, sizeof text, "pmh0_%s_%03d", C(base->ItemClass), static_cast<int>(model));
                name = CExoString(text);
                std::snprintf(text, sizeof text, "%s_%03d", C(base->ItemClass), static_cast<int>(textureNumber));
                texture = CExoString(text);
            } else {
                // Without a usable table row the first cloak model and texture are shown.
                std::snprintf(text, sizeof text, "pmh0_%s_001", C(base->ItemClass));
                name = CExoString(text);
                std::snprintf(text, sizeof text, "%s_001", C(base->ItemClass));
                texture = CExoString(text);
            }
        } else {
            name = ResName(base->GetModelResRef(0, FParts[0], 'm'));
            // Here the texture number is the part number itself: class "helm" with part 12 gives
            // "helm_012".
            std::snprintf(text, sizeof text, "%s_%03d", C(base->ItemClass), static_cast<int>(FParts[0]));
            texture = CExoString(text);
        }
        // The name itself is replaced, because ReplacePartTexture below must address the model
        // that is really loaded.
        if (!Exists(name, kMdlType)) name = ResName(base->DefaultModel);
        takePose();
        FPreview = MakeObject(C(name), nullptr);
        if (FPreview) {
            FPreview->SetOrientation(orientation);
            FPreview->SetPosition(position);
            FPreview->ReplacePartTexture(C(name), C(texture), 10, block);
            if (base->Part1EnvMap != 0) SetEnvironment(FPreview);
            FPreview->AddToScene(scene);
            if (camera) {
                if (cloak) camera->SetPosition(0.0f, 2.5f, 1.0f);
                else camera->SetPosition(0.0f, 1.0f, 0.0f);
            }
        }
    }
    // Every type that was rebuilt ends here, so callers need not repaint after CreateModel.
    FormPaint(this);
}

// --- the icon ---------------------------------------------------------------------------------

void TdlgItemEdit::BuildIcon() {
    // The layers of one icon accumulate in this stream, so it must be empty before the first is
    // drawn.
    FIconStream->Clear();
    const CKRBaseItem* base = BaseItemRow();
    if (!base || FParts.empty()) return;
    const int width = base->InvSlotWidth * kCellPixels;
    const int height = base->InvSlotHeight * kCellPixels;
    if (width <= 0 || height <= 0) return;
    uint8_t colours[kItemColors] = {};
    for (int i = 0; i < kItemColors && i < static_cast<int>(FColors.size()); ++i) colours[i] = FColors[static_cast<size_t>(i)];
    auto draw = [&](const CExoString& name, bool layered) {
        ComposeLayer(FIconStream.get(), width, height, name, layered, colours);
    };
    switch (FModelType) {
    case 2:
        // Drawn from bottom to top. Weapon icons are plain TGA pictures; their colour is part of
        // the number and not taken from FColors.
        for (int part = 0; part < 3 && part < static_cast<int>(FParts.size()); ++part)
            draw(ResName(base->GetIconResRef(part, FParts[static_cast<size_t>(part)], 'm')), false);
        break;
    case 3:
        // Worked out again here, so the icon does not depend on the model having been built before
        // it.
        ComputeRobeHidden();
        for (const IconPart& layer : kIconParts) {
            if (FRobeHidden[layer.part] == 1 || static_cast<size_t>(layer.part) >= FParts.size()) continue;
            const uint8_t row = ArmorRow(layer.part, FParts[static_cast<size_t>(layer.part)]);
            if (row == 0) continue;
            const CExoString icon = ArmorIconName(FGender, layer.word, row);
            if (Exists(icon, kPltType)) draw(icon, true);
        }
        break;
    case 0: {
        CExoString icon = ResName(base->GetIconResRef(0, FParts[0], 'm'));
        // These two take their icon from the spell they cast. The property's subtype is the row in
        // "IPRP_SPELLS"; an empty cell or a missing table leaves the base item's icon.
        if (FBaseItem == kSpellBookBaseItem || FBaseItem == kScrollBaseItem) {
            for (const KRItemPropertyDef& property : AssignedProperties()) {
                if (property.PropertyName != kCastSpellProperty) continue;
                C2DA table(CResRef("IPRP_SPELLS"));
                CExoString cell;
                if (table.Load() && table.GetString(property.Subtype, CExoString("ICON"), cell) && !cell.IsEmpty())
                    icon = cell;
                // Only the first cast spell property counts, even if it supplied no icon.
                break;
            }
        }
        draw(icon, false);
        break;
    }
    default: {
        if (FBaseItem == kCloakBaseItem) {
            int32_t number = 1;
            C2DA table(CResRef("CloakModel"));
            // Set back to 1 on failure, so that the result does not depend on what the failed call
            // left in the variable.
            if (!table.Load() || !table.GetInteger(FParts[0], CExoString("ICON"), number)) number = 1;
            // Clamped before the cast, which would otherwise wrap: 70000 becomes 65535 and not
            // 4464.
            draw(ResName(base->GetIconResRef(0, static_cast<uint16_t>(std::clamp<int32_t>(number, 0, 0xFFFF)), 'm')),
                 true);
        } else {
            draw(ResName(base->GetIconResRef(0, FParts[0], 'm')), true);
        }
        break;
    }
    }
    TBitmap& picture = icItem->Picture().Bitmap();
    // If no layer was drawn the picture is reduced to nothing, so that the icon of the previous
    // choice does not stay on the page.
    if (FIconStream->Size() > 0) {
        LoadBitmapFromStream(FIconStream.get(), &picture);
    } else {
        picture.SetSize(0, 0);
    }
    // The bitmap was changed directly, so the picture has to be told.
    icItem->Picture().Changed();
}

// --- colours ----------------------------------------------------------------------------------

void TdlgItemEdit::ApplyColorsToPreview() {
    uint16_t block[10];
    MakeColorBlock(block);
    // The robe is an object of its own and must be recoloured separately, or it would keep the old
    // colours.
    if (FPreview) FPreview->ReplaceTexture("", "", 10, block);
    if (FRobePreview) FRobePreview->ReplaceTexture("", "", 10, block);
}

void TdlgItemEdit::bColorChooserClick(TObject*) {
    // The picker reports each pick through OnColorPicked while it is open, so FColors, the preview
    // and the icon change at once. This copy is what cancelling returns to.
    const std::vector<uint8_t> kept = FColors;
    uint8_t colours[kItemColors] = {};
    for (int i = 0; i < kItemColors && i < static_cast<int>(FColors.size()); ++i) colours[i] = FColors[static_cast<size_t>(i)];
    auto* picker = new TColorPicker(this, TColorPicker::kItemOwner, *this);
    // The placed item is passed only when one is being edited in object mode; otherwise it is
    // null.
    picker->SetTarget(FBlueprint, FObjectMode && FItemObject ? static_cast<TKRBase*>(FItemObject) : nullptr, colours);
    if (picker->ShowModal() != mrOk) {
        // After OK there is nothing left to do, as the picks are already applied. Any other result
        // restores the colours and redraws everything that shows them.
        FColors = kept;
        ApplyColorsToPreview();
        BuildIcon();
        FormPaint(this);
    }
    picker->Free();
}

void TdlgItemEdit::OnColorPicked(int slot, uint8_t color) {
    if (slot < 0 || static_cast<size_t>(slot) >= FColors.size()) return;
    // Picking the current colour again would only recompose the same icon and repaint the same
    // view.
    if (FColors[static_cast<size_t>(slot)] == color) return;
    FColors[static_cast<size_t>(slot)] = color;
    ApplyColorsToPreview();
    BuildIcon();
    FormPaint(this);
}
