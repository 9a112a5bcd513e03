// The item property tables: property names, subtypes offered per base item,
// parameter tables, and what one property costs.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"

class C2DA;
struct KRItemPropertyDef;

// Every lookup treats a table that did not load, a missing row or column and a "****" cell as
// absent; nothing here reports an error. Table names read from cells only ever name resources.
class ItemPropertiesArray {
public:
    // The spell-casting property, whose costs are combined by GetTotalCost.
    static constexpr uint16_t kCastSpellProperty = 15;
    // Base item rows whose spell subtypes come from their own columns.
    static constexpr int32_t kPotionBaseItem = 49;
    static constexpr int32_t kWandBaseItem = 46;
    // The parameter value meaning "no value".
    static constexpr uint8_t kNoParamValue = 255;
    static constexpr uint32_t kNoParamValueText = 1505;

    // Loads "ItemProps", "ItemPropDef" and "IPRP_COSTTABLE" in that order.
    ItemPropertiesArray();
    ~ItemPropertiesArray();
    ItemPropertiesArray(const ItemPropertiesArray&) = delete;
    ItemPropertiesArray& operator=(const ItemPropertiesArray&) = delete;

    // "CostTableResRef" of the property's definition (the table default when absent).
    int32_t GetCostTableIndex(uint16_t property) const;
    // "Name" of that row of "IPRP_COSTTABLE"; "" when absent.
    CExoString GetCostTableName(uint16_t costTable) const;
    int32_t GetSubtypeCount() const;
    int32_t GetDescriptionStrRef(uint16_t property) const;
    // True when the property is available in that column and its definition has a name.
    bool GetPropertyName(uint16_t property, int32_t column, CExoString& name) const;

    // Replaces SubtypeTable by the property's subtype table; false when it names none.
    bool LoadSubtypeTable(uint16_t property);
    // True and the name when the row of SubtypeTable may be used with BaseItem.
    bool GetSubtypeName(int32_t row, CExoString& name) const;
    bool GetSubtypeInteger(int32_t row, int32_t column, int32_t& value) const;

    // The parameter table number of parameter n: the subtype row's "Param<n>ResRef", else the
    // definition's.
    bool GetParamTableIndex(uint16_t property, uint16_t subtype, int n, int32_t& index);
    // "TableResRef" of that parameter table in "IPRP_PARAMTABLE".
    bool GetParamTableResRef(uint16_t property, uint16_t subtype, int n, CExoString& tableName);
    bool GetParamTableName(int32_t paramTable, CExoString& name) const;
    bool GetParamValueName(uint16_t property, uint16_t subtype, uint8_t value, int n, CExoString& name);

    // The cost of one ordinary property: (definition cost, else subtype cost) times the
    // cost-table factor.
    float GetPropertyCost(const KRItemPropertyDef& property);
    // Collects the cost of one spell-casting property: (cost-table value) times subtype cost.
    void AddPropertyCost(const KRItemPropertyDef& property);
    // The most expensive collected cost in full, the second at three quarters and the rest at
    // half, each share rounded up; empties the collected costs.
    int32_t GetTotalCost();

    std::unique_ptr<C2DA> ItemProps;
    std::unique_ptr<C2DA> ItemPropDef;
    std::unique_ptr<C2DA> SubtypeTable;  // none until a property with a subtype table was loaded
    std::unique_ptr<C2DA> CostTableIndex;
    int32_t BaseItem = -1;  // set by the owner (-1: none); read by GetSubtypeName only
    CExoString SubtypeTableName;
    // Costs gathered by AddPropertyCost until GetTotalCost; none while nothing is gathered.
    std::unique_ptr<std::vector<int32_t>> CollectedCosts;
};
