/*
 * Lays out the dialog in code and edits a private copy of one property record. SetProperty
 * resolves the record's table rows into texts and fills the two trees, storing in each node the
 * table row it stands for. A select button or a double click on a tree writes the selected node's
 * row into FProperty at once, while the chance is written only by bOKClick. FProperty is therefore
 * valid for the caller only after SetProperty and an OK, because Cancel does not undo choices
 * already made.
 */
#include "item/dlgpropedit.h"

#include <memory>

#include "exobase/c2da.h"
#include "item/itemtexts.h"
#include "objects/itemproperties.h"
#include "services/localize.h"
#include "services/numberentry.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Tag 1 the dialog; 2..5 the labels of the four read-only texts, 14..17 the texts; 6, 7 the
// tree labels; 8, 9 the trees; 10 the select buttons; 11 the chance; 12 OK; 13 Cancel.
constexpr LocalizationEntry kPropEditLocalization[] = {
    {-1, -1, -1},     {7865, -1, -1},   {7845, 7846, 7846}, {7847, 7848, 7848}, {7849, 7850, 7850},
    {7851, 7852, 7852}, {7857, -1, -1}, {7858, -1, -1},     {-1, 7859, 7859},   {-1, 7861, 7861},
    {7863, 7864, 7864}, {7855, 7856, 7856}, {5197, 7205, 7206}, {67, 7207, 7208},
    {-1, 7846, 7846},   {-1, 7848, 7848},   {-1, 7850, 7850},   {-1, 7852, 7852}};

// The tag is the control's row in kPropEditLocalization, so a new label needs a tag whose row
// holds its own texts.
TLabel* MakeLabel(TForm* form, const char* name, int tag, const char16_t* text, int x, int y) {
    auto* label = New<TLabel>(form, form, name);
    label->SetTag(tag);
    label->SetCaption(text);
    label->SetBounds(x, y, 160, 16);
    return label;
}

// These boxes only display: their text changes through SetProperty and the two select methods,
// which keeps it in step with the rows stored in FProperty.
TEdit* MakeReadOnlyEdit(TForm* form, const char* name, int tag, int x, int y) {
    auto* edit = New<TEdit>(form, form, name);
    edit->SetTag(tag);
    edit->SetBounds(x, y, 200, 21);
    edit->SetReadOnly(true);
    edit->SetColor(clInactiveBorder);
    edit->SetText(u"");
    return edit;
}

// Callers must test `present` and not the returned number, since 0 is a valid cell value as well
// as the starting value used when nothing is read.
int32_t Present(const C2DA& table, int row, const char* column, bool& present) {
    int32_t value = 0;
    present = table.GetInteger(row, CExoString(column), value);
    return value;
}

}  // namespace

TdlgPropEdit::TdlgPropEdit(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgPropEdit");
    SetCaption(u"Select Property Parameters");
    SetTag(1);
    SetPosition(poOwnerFormCenter);
    SetBorderStyle(bsDialog);
    SetClientWidth(436);
    SetClientHeight(420);
    lItemProperty = MakeLabel(this, "lItemProperty", 2, u"Item Property", 8, 8);
    eProperty = MakeReadOnlyEdit(this, "eProperty", 14, 8, 26);
    lItemSubProperty = MakeLabel(this, "lItemSubProperty", 3, u"Item Sub-Property", 224, 8);
    eSubProperty = MakeReadOnlyEdit(this, "eSubProperty", 15, 224, 26);
    lItemCostParameter = MakeLabel(this, "lItemCostParameter", 4, u"Item Cost Parameter", 8, 54);
    eCostParam = MakeReadOnlyEdit(this, "eCostParam", 16, 8, 72);
    lPropertyParameter1 = MakeLabel(this, "lPropertyParameter1", 5, u"Parameter 1", 224, 54);
    eParam1 = MakeReadOnlyEdit(this, "eParam1", 17, 224, 72);
    lCostParameterValues = MakeLabel(this, "lCostParameterValues", 6, u"Cost Parameter Values", 8, 102);
    lParameter1Values = MakeLabel(this, "lParameter1Values", 7, u"Parameter 1 Values", 224, 102);
    tvCostParam = New<TTreeView>(this, this, "tvCostParam");
    tvCostParam->SetTag(8);
    tvCostParam->SetBounds(8, 120, 200, 210);
    tvCostParam->SetReadOnly(true);
    tvCostParam->OnDblClick = [this](TObject*) { SelectCostValue(); };
    tvParam1 = New<TTreeView>(this, this, "tvParam1");
    tvParam1->SetTag(9);
    tvParam1->SetBounds(224, 120, 200, 210);
    tvParam1->SetReadOnly(true);
    tvParam1->OnDblClick = [this](TObject*) { SelectParam1Value(); };
    bCostSelect = New<TButton>(this, this, "bCostSelect");
    bCostSelect->SetTag(10);
    bCostSelect->SetCaption(u"Select");
    bCostSelect->SetBounds(8, 336, 75, 25);
    bCostSelect->OnClick = [this](TObject*) { SelectCostValue(); };
    bParam1Select = New<TButton>(this, this, "bParam1Select");
    bParam1Select->SetTag(10);
    bParam1Select->SetCaption(u"Select");
    bParam1Select->SetBounds(224, 336, 75, 25);
    bParam1Select->OnClick = [this](TObject*) { SelectParam1Value(); };
    lChance = MakeLabel(this, "lChance", 11, u"Chance of Appearing (%)", 8, 368);
    eChance = New<TEdit>(this, this, "eChance");
    eChance->SetTag(11);
    eChance->SetBounds(8, 386, 50, 21);
    eChance->SetText(u"0");
    udChance = New<TUpDown>(this, this, "udChance");
    udChance->SetTag(11);
    udChance->SetMin(0);
    udChance->SetMax(100);
    udChance->SetAssociate(eChance);
    udChance->SetPosition(100);
    // Typed text is handled when the focus enters and leaves the box, but bOKClick reads the
    // number from udChance and not from this text.
    eChance->OnEnter = [](TObject* s) { GetMaskEditInteger(s); };
    eChance->OnExit = [](TObject* s) { ClampEditPercent(s); };
    bOK = New<TButton>(this, this, "bOK");
    bOK->SetTag(12);
    bOK->SetCaption(u"OK");
    bOK->SetBounds(268, 386, 75, 25);
    bOK->SetDefault(true);
    bOK->SetModalResult(mrOk);
    // The modal result ends the dialog with OK; this handler adds the last field, the chance, to
    // FProperty for the caller to copy.
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel = New<TButton>(this, this, "bCancel");
    bCancel->SetTag(13);
    bCancel->SetCaption(u"Cancel");
    bCancel->SetBounds(349, 386, 75, 25);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
    // Runs last because it works on the form's controls by tag, so they must all have been created
    // and tagged by now.
    LocalizeControls(this, kPropEditLocalization);
}

// Nodes are added to the trees without clearing them first, so it expects a dialog that has not
// been filled before. A table or name that cannot be found leaves its text or tree empty and the
// rest is still filled.
void TdlgPropEdit::SetProperty(ItemPropertiesArray& tables, const KRItemPropertyDef& property, bool, int32_t column) {
    C2DA costTables{CResRef("IPRP_COSTTABLE")};
    costTables.Load();
    // The chance is hidden but still carried: its position is loaded from the record at the end of
    // this method and written back by bOKClick, so the record keeps its value through an OK.
    lChance->SetVisible(false);
    eChance->SetVisible(false);
    udChance->SetVisible(false);
    FProperty = property;
    CExoString text;
    if (tables.GetPropertyName(property.PropertyName, column, text)) eProperty->SetText(ItemWide(text));
    // The subtype table has to be loaded for this property before a subtype name can be asked for;
    // the && keeps that order.
    if (tables.LoadSubtypeTable(property.PropertyName) && tables.GetSubtypeName(property.Subtype, text))
        eSubProperty->SetText(ItemWide(text));

    // Cost table 0 means the property has no cost value, so its text and tree stay empty. Any
    // other number is a row of IPRP_COSTTABLE whose "Name" cell gives the resource name of the
    // table to load: CostTable 3 reads row 3 and opens the table named there.
    if (property.CostTable != 0) {
        CExoString costTableName;
        costTables.GetString(property.CostTable, CExoString("Name"), costTableName);
        C2DA costTable{CResRef(costTableName)};
        if (!costTableName.IsEmpty() && costTable.Load()) {
            bool present = false;
            // CostValue is itself a row of the cost table, and the "Name" cell there is a string
            // reference, not text. The current value is shown even when the filter below keeps its
            // row out of the tree.
            const int32_t current = Present(costTable, property.CostValue, "Name", present);
            if (present) {
                FetchEditorText(static_cast<uint32_t>(current), text);
                eCostParam->SetText(ItemWide(text));
            }
            const bool castSpell = property.PropertyName == ItemPropertiesArray::kCastSpellProperty;
            const bool potion = castSpell && (tables.BaseItem == kPotionBaseItem || tables.BaseItem == kPotionBaseItem2);
            const bool wand = castSpell && tables.BaseItem == kWandBaseItem;
            tvCostParam->Items().BeginUpdate();
            for (int row = 0; row < costTable.m_nNumRows; ++row) {
                // Only cast-spell properties on potion or wand base items are filtered. A row
                // whose PotionCost or WandCost cell is missing or 0 is not offered; for other
                // items each row with a name is listed.
                if (potion || wand) {
                    const int32_t use = Present(costTable, row, potion ? "PotionCost" : "WandCost", present);
                    if (!present || use == 0) continue;
                }
                const int32_t strRef = Present(costTable, row, "Name", present);
                if (!present) continue;
                FetchEditorText(static_cast<uint32_t>(strRef), text);
                // The row is stored in the node because skipped rows make node positions differ
                // from table rows: with rows 0, 1 and 3 listed, the third node has position 2 but
                // must yield 3.
                tvCostParam->Items().Add(nullptr, ItemWide(text))->SetStateIndex(row);
            }
            tvCostParam->Items().EndUpdate();
        }
    }

    if (tables.GetParamValueName(property.PropertyName, property.Subtype, property.Param1Value, 1, text))
        eParam1->SetText(ItemWide(text));
    CExoString paramTableName;
    // The parameter table depends on the subtype as well as on the property, so both are passed.
    // Without such a table the parameter tree stays empty.
    if (tables.GetParamTableResRef(property.PropertyName, property.Subtype, 1, paramTableName)) {
        C2DA values{CResRef(paramTableName)};
        if (values.Load()) {
            tvParam1->Items().BeginUpdate();
            // Rows past 254 cannot be stored in the record's 8-bit value.
            for (int row = 0; row < values.m_nNumRows && row <= kLastParamRow; ++row) {
                bool present = false;
                const int32_t strRef = Present(values, row, "Name", present);
                if (!present) continue;
                FetchEditorText(static_cast<uint32_t>(strRef), text);
                tvParam1->Items().Add(nullptr, ItemWide(text))->SetStateIndex(row);
            }
            tvParam1->Items().EndUpdate();
        }
    }
    udChance->SetPosition(static_cast<int16_t>(property.ChanceAppear));
}

// Without a selected node the record and its text stay as they were. The state index is the cost
// table row set by SetProperty, so it can be stored directly as CostValue.
void TdlgPropEdit::SelectCostValue() {
    TTreeNode* node = tvCostParam->Selected();
    if (!node) return;
    FProperty.CostValue = static_cast<uint16_t>(node->StateIndex());
    eCostParam->SetText(node->Text());
}

// The narrowing to 8 bits loses nothing, since SetProperty lists no row above kLastParamRow.
void TdlgPropEdit::SelectParam1Value() {
    TTreeNode* node = tvParam1->Selected();
    if (!node) return;
    FProperty.Param1Value = static_cast<uint8_t>(node->StateIndex());
    eParam1->SetText(node->Text());
}

// The up-down control is limited to 0 to 100, which fits the record's 8-bit field.
void TdlgPropEdit::bOKClick(TObject*) { FProperty.ChanceAppear = static_cast<uint8_t>(udChance->Position()); }
