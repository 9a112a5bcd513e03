// "Select Property Parameters": picks the cost value and the first parameter value of one item
// property. The caller fills it with SetProperty and, after OK, copies FProperty.
#pragma once
#include <cstdint>

#include "objects/objectdata.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

class ItemPropertiesArray;

class TdlgPropEdit : public plat::ui::TForm {
    PLAT_CLASS(TdlgPropEdit, plat::ui::TForm)
public:
    // Base item rows whose cast-spell costs are limited to potion or wand rows.
    static constexpr int32_t kPotionBaseItem = 49;
    static constexpr int32_t kPotionBaseItem2 = 75;
    static constexpr int32_t kWandBaseItem = 46;
    // The largest parameter row the record's 8-bit value can hold; 255 means "no value".
    static constexpr int kLastParamRow = 254;

    explicit TdlgPropEdit(plat::rtl::TComponent* owner);

    // Fills the texts and the two trees for the record; `objectMode` has no effect.
    void SetProperty(ItemPropertiesArray& tables, const KRItemPropertyDef& property, bool objectMode, int32_t column);
    void SelectCostValue();
    void SelectParam1Value();

    void bOKClick(plat::rtl::TObject* sender);

    plat::ui::TLabel *lItemProperty, *lItemSubProperty, *lItemCostParameter, *lPropertyParameter1;
    plat::ui::TEdit *eProperty, *eSubProperty, *eCostParam, *eParam1;
    plat::ui::TLabel *lCostParameterValues, *lParameter1Values;
    plat::ui::TTreeView *tvCostParam, *tvParam1;
    plat::ui::TButton *bCostSelect, *bParam1Select;
    plat::ui::TLabel* lChance;
    plat::ui::TEdit* eChance;
    plat::ui::TUpDown* udChance;
    plat::ui::TButton *bOK, *bCancel;

    KRItemPropertyDef FProperty;
};
