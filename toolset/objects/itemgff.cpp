// The item fields of a GFF struct: blueprint files, placed items and items inside
// inventories all carry this block.
#include <cstring>

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/baseitems.h"
#include "objects/item.h"

namespace {

constexpr uint8_t kDefaultCharges = 50;
constexpr uint16_t kDefaultStackSize = 1;
// A stored "Plot" of this value reads as 0.
constexpr uint8_t kOldPlotMark = 205;
// Property records of this kind always use this cost table.
constexpr uint16_t kFixedCostTableProperty = 48;
constexpr uint8_t kFixedCostTable = 24;

// The position is the index into Colors, and TKRItemInstance::BuildModel picks colours by the same
// index, so the order has to match there too.
constexpr const char* kColorLabels[TKRItem::kColorCount] = {"Leather1Color", "Leather2Color", "Cloth1Color",
                                                            "Cloth2Color",   "Metal1Color",   "Metal2Color"};
constexpr const char* kModelPartLabels[3] = {"ModelPart1", "ModelPart2", "ModelPart3"};

}  // namespace

// Steps depend on each other: BaseItem decides the model type, the type decides the size of the
// part table, and only then can the part bytes be stored. Old parts and colours are dropped first
// so that none survive from an earlier read.
void TKRItem::ReadGFF(CResGFF& gff, const CResStruct& structure) {
    Parts.reset();
    Colors.reset();
    bool found = false;
    const CResStruct* s = &structure;
    BaseItem = gff.GetInt(s, "BaseItem", found, 0);
    TemplateResRef = gff.GetResRef(s, "TemplateResRef", found);
    LocName = gff.GetLocString(s, "LocalizedName", found);
    DescIdentified = gff.GetLocString(s, "DescIdentified", found);
    Description = gff.GetLocString(s, "Description", found);
    Tag = gff.GetString(s, "Tag", found);
    Charges = gff.GetByte(s, "Charges", found, kDefaultCharges);
    // Stored unsigned but held signed: 0xFFFFFFFF reads as -1, and WriteGFF casts it back to the
    // same bits. AddCost works the same way.
    Cost = static_cast<int32_t>(gff.GetDword(s, "Cost", found, 0));
    AddCost = static_cast<int32_t>(gff.GetDword(s, "AddCost", found, 0));
    Stolen = gff.GetByte(s, "Stolen", found, 0);
    StackSize = gff.GetWord(s, "StackSize", found, kDefaultStackSize);
    Plot = gff.GetByte(s, "Plot", found, 0);
    if (Plot == kOldPlotMark) Plot = 0;
    Identified = gff.GetByte(s, "Identified", found, 0);
    Cursed = gff.GetByte(s, "Cursed", found, 0);

    // Just makes sure that an inventory list exists; its entries are not read here. Placed items
    // load theirs in LoadGIT.
    if (!Items) Items = std::make_unique<InventoryEntryList>();
    // Done before the list is looked up, so a struct without "PropertiesList" leaves the item with
    // no properties.
    ClearProperties();
    CResList list;
    if (gff.GetList(&list, s, "PropertiesList")) {
        const uint32_t count = gff.GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (!gff.GetListElement(&element, &list, i)) continue;
            KRItemPropertyDef property;
            property.PropertyName = gff.GetWord(&element, "PropertyName", found, 0);
            property.Subtype = gff.GetWord(&element, "Subtype", found, 0xFFFF);
            property.CostTable = gff.GetByte(&element, "CostTable", found, 0);
            property.CostValue = gff.GetWord(&element, "CostValue", found, 0);
            property.Param1 = gff.GetByte(&element, "Param1", found, 255);
            property.Param1Value = gff.GetByte(&element, "Param1Value", found, 0);
            // A record without this field gets 100, the one value that CalculateCost accepts for
            // pricing.
            property.ChanceAppear = gff.GetByte(&element, "ChanceAppear", found, 100);
            // Has to follow the reads above, since it overrides whatever cost table the file gave.
            if (property.PropertyName == kFixedCostTableProperty) property.CostTable = kFixedCostTable;
            // Going through AppendProperty rebuilds both counters from the zeros set by
            // ClearProperties.
            AppendProperty(property);
        }
    }

    // The model type follows the base item row. Without one the type is kept and the part
    // bytes are read into a fresh table of that type's size.
    if (const CKRBaseItem* row = g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(BaseItem) : nullptr) {
        // Row types above 2 all become armour: a 5 is stored as 3. SetModelType also supplies the
        // zeroed part table that the reads below fill.
        SetModelType(row->ModelType <= 2 ? row->ModelType : 3);
    } else {
        int partCount = 0, colorCount = 0;
        if (GetItemModelDataSizes(ModelType, partCount, colorCount)) PartCount = partCount;
        if (PartCount > 0) Parts = std::make_unique<uint8_t[]>(static_cast<size_t>(PartCount));
    }

    // Missing fields read as 0. The bound matters because an item without a base row can have a
    // table of another size than its type suggests.
    auto readPart = [&](int i, const char* label) {
        const uint8_t value = gff.GetByte(s, label, found, 0);
        if (Parts && i < PartCount) Parts[i] = value;
    };
    // Called for types 1 and 3 alone; the others keep the null set at the top, so HasColors is
    // false after reading them.
    auto readColors = [&] {
        Colors = std::make_unique<uint8_t[]>(kColorCount);
        for (int i = 0; i < kColorCount; ++i) Colors[i] = gff.GetByte(s, kColorLabels[i], found, 0);
    };
    switch (ModelType) {
    case 2:
        for (int i = 0; i < 3; ++i) readPart(i, kModelPartLabels[i]);
        break;
    case 3:
        if (Parts) std::memset(Parts.get(), 0, static_cast<size_t>(PartCount));
        for (int i = 0; i < kArmorParts; ++i) readPart(i, ArmorPartLabel(i));
        readColors();
        break;
    case 0:
        readPart(0, kModelPartLabels[0]);
        break;
    case 1:
        readPart(0, kModelPartLabels[0]);
        readColors();
        break;
    default:
        break;
    }
    VarTable->ReadGFF(&gff, s);
}

// Writes the labels that ReadGFF reads, with the part and colour fields chosen by ModelType. An
// unknown type writes neither. The inventory is left to the caller, as SaveGIT shows.
void TKRItem::WriteGFF(CResGFF& gff, const CResStruct& structure) const {
    const CResStruct* s = &structure;
    gff.SetResRef(s, TemplateResRef, "TemplateResRef");
    gff.SetInt(s, BaseItem, "BaseItem");
    gff.SetLocString(s, LocName, "LocalizedName");
    gff.SetLocString(s, Description, "Description");
    gff.SetLocString(s, DescIdentified, "DescIdentified");
    gff.SetString(s, Tag, "Tag");
    gff.SetByte(s, Charges, "Charges");
    gff.SetDword(s, static_cast<uint32_t>(Cost), "Cost");
    gff.SetByte(s, Stolen, "Stolen");
    gff.SetWord(s, StackSize, "StackSize");
    gff.SetByte(s, Plot, "Plot");
    gff.SetDword(s, static_cast<uint32_t>(AddCost), "AddCost");
    gff.SetByte(s, Identified, "Identified");
    gff.SetByte(s, Cursed, "Cursed");

    auto writeColors = [&] {
        // An item without a colour block still writes six zeros, so the fields are present for its
        // type.
        for (int i = 0; i < kColorCount; ++i) gff.SetByte(s, Colors ? Colors[i] : 0, kColorLabels[i]);
    };
    switch (ModelType) {
    case 0:
        gff.SetByte(s, Part(0), kModelPartLabels[0]);
        break;
    case 1:
        gff.SetByte(s, Part(0), kModelPartLabels[0]);
        writeColors();
        break;
    case 2:
        for (int i = 0; i < 3; ++i) gff.SetByte(s, Part(i), kModelPartLabels[i]);
        break;
    case 3:
        // Part returns 0 outside the table, so all 19 labels are written even when the table is
        // short or absent.
        for (int i = 0; i < kArmorParts; ++i) gff.SetByte(s, Part(i), ArmorPartLabel(i));
        writeColors();
        break;
    default:
        break;
    }

    CResList list;
    if (gff.AddList(&list, s, "PropertiesList")) {
        for (const KRItemPropertyDef& property : Properties) {
            CResStruct element;
            // An element that cannot be added is skipped and the remaining properties are still
            // written.
            if (!gff.AddListElement(&element, &list, 0)) continue;
            gff.SetWord(&element, property.PropertyName, "PropertyName");
            gff.SetWord(&element, property.Subtype, "Subtype");
            gff.SetByte(&element, property.CostTable, "CostTable");
            gff.SetWord(&element, property.CostValue, "CostValue");
            gff.SetByte(&element, property.Param1, "Param1");
            gff.SetByte(&element, property.Param1Value, "Param1Value");
            gff.SetByte(&element, property.ChanceAppear, "ChanceAppear");
        }
    }
    VarTable->WriteGFF(&gff, s);
}
