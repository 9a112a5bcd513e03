// The item editor's Properties page: the available and assigned trees, the property labels,
// adding, editing and removing, the statistics description, the spell description and the
// count checks made at OK.
#include <algorithm>
#include <memory>
#include <string>

#include "exobase/c2da.h"
#include "item/dlgitemedit.h"
#include "item/dlgpropedit.h"
#include "item/itemtexts.h"
#include "objects/itemproperties.h"
#include "plat/ui/dialogs.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kCaption = 63838;
constexpr uint32_t kTooManyStoredText = 67096;
constexpr uint32_t kTooManyText = 67098;
constexpr uint32_t kMinPropsText = 67105;
constexpr uint32_t kCastSpellsText = 67111;
constexpr uint32_t kSingleText = 67118;
// Node state indices of the available tree.
constexpr int kStateWithSubtypes = 0;
// The node of a property without a subtype table carries its own choice, so it can be added
// directly; a node with kStateWithSubtypes carries none and serves as the parent of its subtypes.
constexpr int kStateSingle = 1;
constexpr int kStateSubtype = 2;
// Help contexts of the two trees without a selection.
constexpr int kMasterHelp = 7364;
constexpr int kAssignedHelp = 7365;

// Property types whose change can give the item an effect model.
constexpr uint16_t kPreviewTypes[] = {7, 9, 16, 17, 18, 19, 36, 48, 57, 59, 67, 83};

// Gives null both for an empty name and for a table that does not load, so that callers have one
// pointer to test.
std::unique_ptr<C2DA> OpenTable(const CExoString& name) {
    auto table = std::make_unique<C2DA>(CResRef(name));
    if (name.IsEmpty() || !table->Load()) return nullptr;
    return table;
}

// The talk-table text of the "Name" StrRef of the cost value's row; false when absent.
bool CostValueText(const KRItemPropertyDef& property, CExoString& text) {
    // Cleared first because the callers reuse one text variable for several parts; a lookup that
    // fails must not leave the previous part in it.
    text = CExoString();
    if (property.CostTable == 0) return false;
    // The lookup takes two steps. CostTable is a row of IPRP_COSTTABLE, whose Name cell holds the
    // name of the real cost table, and CostValue is a row of that one. With CostTable 2 and
    // CostValue 5, row 2 of the index names the table and row 5 of that table gives the StrRef.
    const std::unique_ptr<C2DA> index = OpenTable(CExoString("IPRP_COSTTABLE"));
    CExoString tableName;
    if (!index || !index->GetString(property.CostTable, CExoString("Name"), tableName)) return false;
    const std::unique_ptr<C2DA> table = OpenTable(tableName);
    int32_t strRef = 0;
    if (!table || !table->GetInteger(property.CostValue, CExoString("Name"), strRef)) return false;
    FetchEditorText(static_cast<uint32_t>(strRef), text);
    return true;
}

// Text() is tested for null on both sides, since building a std::string from a null pointer is
// undefined.
CExoString Joined(const CExoString& a, const char* separator, const CExoString& b) {
    return CExoString((std::string(a.Text() ? a.Text() : "") + separator + (b.Text() ? b.Text() : "")).c_str());
}

// Meant for nodes of the assigned tree, whose Data is a KRItemPropertyDef. Nodes of the available
// tree hold an ItemPropertyChoice, and the static_cast would not notice the difference.
KRItemPropertyDef* RecordOf(TTreeNode* node) { return node ? static_cast<KRItemPropertyDef*>(node->Data()) : nullptr; }

}  // namespace

bool TdlgItemEdit::RefreshesPreview(uint16_t type) {
    return std::find(std::begin(kPreviewTypes), std::end(kPreviewTypes), type) != std::end(kPreviewTypes);
}

// Reading the flag also clears it, so one property change is answered by one preview.
bool TdlgItemEdit::TakePreviewRequest() {
    const bool requested = FPreviewRequested;
    FPreviewRequested = false;
    return requested;
}

// Rebuilds the available tree from the property table: a top node for each property that has a
// name, and below it a child for each subtype that passes the filter. The choices hung on the
// nodes are what AddSelectedProperty turns into a property.
void TdlgItemEdit::FillMasterTree() {
    // The old choices are freed before Clear, which drops the pointers to them. GetNext walks
    // through children as well as top nodes, which is needed because the subtype nodes own choices
    // too; deleting the null Data of a parent does nothing.
    for (TTreeNode* n = tvMaster->Items().GetFirstNode(); n; n = n->GetNext())
        delete static_cast<ItemPropertyChoice*>(n->Data());
    tvMaster->Items().BeginUpdate();
    tvMaster->Items().Clear();
    const int rows = FProperties->ItemProps ? FProperties->ItemProps->m_nNumRows : 0;
    // The second bound keeps the row within the 16 bits of a property number, where a larger row
    // would wrap round to another property.
    for (int p = 0; p < rows && p <= 0xFFFF; ++p) {
        const auto property = static_cast<uint16_t>(p);
        CExoString name;
        if (!FProperties->GetPropertyName(property, FPropColumn, name)) continue;
        TTreeNode* node = tvMaster->Items().Add(nullptr, ItemWide(name));
        const auto costTable = static_cast<uint8_t>(FProperties->GetCostTableIndex(property));
        // LoadSubtypeTable leaves its table in FProperties, and the count, the names and the
        // filter below read that shared table. Loading another property's table inside this loop
        // would mix the two.
        if (!FProperties->LoadSubtypeTable(property)) {
            node->SetStateIndex(kStateSingle);
            node->SetData(new ItemPropertyChoice{property, 0, costTable});
            continue;
        }
        node->SetStateIndex(kStateWithSubtypes);
        const C2DA* subtypes = FProperties->SubtypeTable.get();
        // Two properties list just the rows whose column here is non-zero; the others list each
        // row with a name.
        const char* filterColumn = property == kClassProperty        ? "PlayerClass"
                                   : property == kBonusSpellProperty ? "SpellCaster"
                                                                     : nullptr;
        const int count = FProperties->GetSubtypeCount();
        for (int s = 0; s < count && s <= 0xFFFF; ++s) {
            if (filterColumn) {
                int32_t allowed = 0;
                // A missing cell counts as 0, so the row is left out.
                if (!subtypes || !subtypes->GetInteger(s, CExoString(filterColumn), allowed) || allowed == 0) continue;
            }
            CExoString subtypeName;
            if (!FProperties->GetSubtypeName(s, subtypeName)) continue;
            // The numbered property shows the row in front of the name, so row 12 reads "12. " and
            // then its name.
            const CExoString label =
                property == kNumberedProperty
                    ? CExoString((std::to_string(s) + ". " + (subtypeName.Text() ? subtypeName.Text() : "")).c_str())
                    : subtypeName;
            TTreeNode* child = tvMaster->Items().AddChild(node, ItemWide(label));
            child->SetStateIndex(kStateSubtype);
            // The choice keeps the table row, not the position among the children, because skipped
            // rows and the later sort make the two differ.
            child->SetData(new ItemPropertyChoice{property, static_cast<uint16_t>(s), costTable});
        }
    }
    tvMaster->Items().EndUpdate();
    tvMaster->AlphaSort(true);
}

// Builds the line of the assigned tree as "Name : Subtype [cost value] [parameter table: value]".
// A part whose lookup fails is left out with its brackets, but without a property name the whole
// text is empty.
CExoString TdlgItemEdit::PropertyText(const KRItemPropertyDef& property) {
    CExoString text;
    if (!FProperties->GetPropertyName(property.PropertyName, FPropColumn, text)) return CExoString();
    CExoString part;
    if (FProperties->LoadSubtypeTable(property.PropertyName) && FProperties->GetSubtypeName(property.Subtype, part))
        text = Joined(text, " : ", part);
    if (CostValueText(property, part)) text = Joined(text, " [", part) + CExoString("]");
    CExoString value;
    int32_t paramTable = 0;
    CExoString tableName;
    // All three lookups must succeed, since the bracket shows both the table's name and the value.
    if (FProperties->GetParamValueName(property.PropertyName, property.Subtype, property.Param1Value, 1, value) &&
        FProperties->GetParamTableIndex(property.PropertyName, property.Subtype, 1, paramTable) &&
        FProperties->GetParamTableName(paramTable, tableName))
        text = Joined(Joined(text, " [", tableName), ": ", value) + CExoString("]");
    return text;
}

// Uses the same lookups as PropertyText but writes running text, "Name: Subtype cost parameter",
// without brackets and without the parameter table's name.
CExoString TdlgItemEdit::PropertyStatisticsText(const KRItemPropertyDef& property) {
    CExoString text;
    if (!FProperties->GetPropertyName(property.PropertyName, FPropColumn, text)) return CExoString();
    CExoString part;
    if (FProperties->LoadSubtypeTable(property.PropertyName) && FProperties->GetSubtypeName(property.Subtype, part))
        text = Joined(text, ": ", part);
    if (CostValueText(property, part)) text = Joined(text, " ", part);
    if (FProperties->GetParamValueName(property.PropertyName, property.Subtype, property.Param1Value, 1, part))
        text = Joined(text, " ", part);
    return text;
}

// Lists the properties with a ChanceAppear of 100, the same ones that DisplayedCost counts.
void TdlgItemEdit::FillStatisticsDescription() {
    meDescStats->Lines().Clear();
    for (const KRItemPropertyDef& property : AssignedProperties())
        if (property.ChanceAppear == 100) meDescStats->Lines().Add(ItemWide(PropertyStatisticsText(property)));
}

// Gives a spell item the description of its spell. It follows the first cast-spell property in
// tree order, and leaves alone a description that has strings of its own and shows text.
void TdlgItemEdit::UpdateSpellDescription() {
    const KRItemPropertyDef* spell = nullptr;
    for (TTreeNode* n = tvAssigned->Items().GetFirstNode(); n && !spell; n = n->getNextSibling())
        if (const KRItemPropertyDef* record = RecordOf(n); record && record->PropertyName == kCastSpellProperty)
            spell = record;
    const CExoLocString& current = FDescIdentifiedEdit->LocString;
    if (!spell) {
        // With no spell left, a description without strings is replaced by a default one, which
        // removes a StrRef set for an earlier spell. One with its own strings stays.
        if (current.GetStringCount() == 0) FDescIdentifiedEdit->SetLocString(CExoLocString());
        return;
    }
    if (current.GetStringCount() > 0 && !meDescIdentified->Text().empty()) return;
    // The subtype is a row of IPRP_SPELLS, whose SPELLINDEX is a row of spells, whose SPELLDESC is
    // the StrRef wanted. If a table or cell is missing on the way, the description stays as it is.
    const std::unique_ptr<C2DA> spells = OpenTable(CExoString("IPRP_SPELLS"));
    int32_t spellIndex = 0;
    if (!spells || !spells->GetInteger(spell->Subtype, CExoString("SPELLINDEX"), spellIndex)) return;
    const std::unique_ptr<C2DA> spellTable = OpenTable(CExoString("spells"));
    int32_t description = 0;
    if (!spellTable || !spellTable->GetInteger(spellIndex, CExoString("SPELLDESC"), description)) return;
    // Just the StrRef is set and no string, so the next call still sees a string count of 0 and
    // may replace the text when the spell changes.
    CExoLocString text;
    text.StrRef = static_cast<uint32_t>(description);
    FDescIdentifiedEdit->SetLocString(text);
}

// Serves both trees and sets the help context from the selection: the tree's own context with
// nothing selected, otherwise the StrRef of the property's description.
void TdlgItemEdit::TreeClick(plat::rtl::TObject* sender) {
    auto* tree = dynamic_cast<TTreeView*>(sender);
    if (!tree) return;
    TTreeNode* node = tree->Selected();
    if (!node) {
        tree->SetHelpContext(tree == tvMaster ? kMasterHelp : kAssignedHelp);
        return;
    }
    // Context 0 remains for a node without a record, such as a property that has subtypes, and for
    // a property whose description is -1.
    int context = 0;
    uint16_t property = 0;
    bool hasRecord = false;
    if (tree == tvMaster) {
        if (const auto* choice = static_cast<const ItemPropertyChoice*>(node->Data())) {
            property = choice->Property;
            hasRecord = true;
        }
    } else if (const KRItemPropertyDef* record = RecordOf(node)) {
        property = record->PropertyName;
        hasRecord = true;
    }
    if (hasRecord) {
        const int32_t description = FProperties->GetDescriptionStrRef(property);
        if (description != -1) context = description;
    }
    tree->SetHelpContext(context);
}

// The assigned tree is flat, so walking the siblings reaches each record. They are freed before
// Clear because the nodes hold the only pointers to them.
void TdlgItemEdit::ClearAssigned() {
    for (TTreeNode* n = tvAssigned->Items().GetFirstNode(); n; n = n->getNextSibling()) delete RecordOf(n);
    tvAssigned->Items().Clear();
}

// The node owns this copy until ClearAssigned or RemoveSelectedProperty frees it. The node is
// added unsorted; callers sort afterwards.
TTreeNode* TdlgItemEdit::AddAssigned(const KRItemPropertyDef& property) {
    auto* record = new KRItemPropertyDef(property);
    TTreeNode* node = tvAssigned->Items().AddObject(nullptr, ItemWide(PropertyText(property)), record);
    return node;
}

// Adds to what the tree already holds and does not clear it first. Sorting waits until all the
// properties are in.
void TdlgItemEdit::FillAssignedFrom(const TKRItem& item) {
    tvAssigned->Items().BeginUpdate();
    for (const KRItemPropertyDef& property : item.Properties) AddAssigned(property);
    tvAssigned->Items().EndUpdate();
    tvAssigned->AlphaSort(false);
}

// Returns copies in tree order, so a caller may keep them while records are edited or freed.
std::vector<KRItemPropertyDef> TdlgItemEdit::AssignedProperties() const {
    std::vector<KRItemPropertyDef> properties;
    for (TTreeNode* n = tvAssigned->Items().GetFirstNode(); n; n = n->getNextSibling())
        if (const KRItemPropertyDef* record = RecordOf(n)) properties.push_back(*record);
    return properties;
}

int TdlgItemEdit::AssignedCount() const {
    int count = 0;
    for (TTreeNode* n = tvAssigned->Items().GetFirstNode(); n; n = n->getNextSibling()) ++count;
    return count;
}

int TdlgItemEdit::AssignedCountOfType(uint16_t type) const {
    int count = 0;
    for (TTreeNode* n = tvAssigned->Items().GetFirstNode(); n; n = n->getNextSibling())
        if (const KRItemPropertyDef* record = RecordOf(n); record && record->PropertyName == type) ++count;
    return count;
}

// The common last step of adding, editing and removing; the tree must already show the change,
// since the cost is computed from it. Editing passes false for spellRule, so an edited spell
// property leaves the description untouched.
void TdlgItemEdit::AfterPropertyChange(uint16_t type, bool spellRule) {
    RefreshCost();
    if (RefreshesPreview(type)) {
        FPreviewRequested = true;
        RefreshAppearance();
    } else if (type == kCastSpellProperty && FModelType == 0 &&
               (FBaseItem == kSpellBookBaseItem || FBaseItem == kScrollBaseItem)) {
        BuildIcon();  // spell items show the spell's icon
    }
    if (spellRule && type == kCastSpellProperty && (FBaseItem == kSpellBookBaseItem || FBaseItem == kScrollBaseItem))
        UpdateSpellDescription();
}

void TdlgItemEdit::AddSelectedProperty() {
    // This tests the stored count, not the nodes in the tree; the number assigned here is checked
    // at OK by ValidateProperties.
    if (FObjectMode && FObjectPropertyCount > kMaxProperties) {
        ShowMessage(GetTlkString(kTooManyStoredText));
        return;
    }
    TTreeNode* selected = tvMaster->Selected();
    const auto* choice = selected ? static_cast<const ItemPropertyChoice*>(selected->Data()) : nullptr;
    // A property that has subtypes carries no choice, so nothing is added until one of its
    // subtypes is selected.
    if (!choice) return;
    // Must run before AddAssigned, while the tree is still empty. The first property makes the
    // identified box usable and unchecks it; RemoveSelectedProperty reverses this when the last
    // one goes.
    if (tvAssigned->Items().GetFirstNode() == nullptr) {
        cbIdentified->SetChecked(false);
        cbIdentified->SetEnabled(true);
    }
    KRItemPropertyDef property;
    property.PropertyName = choice->Property;
    property.Subtype = choice->Subtype;
    property.CostTable = choice->CostTable;
    int32_t paramTable = 0;
    // 255 stands for no parameter table. An index from 0 to 254 is stored as it is, while a failed
    // lookup, -1 or 300 all become 255.
    property.Param1 = FProperties->GetParamTableIndex(choice->Property, choice->Subtype, 1, paramTable) &&
                              paramTable >= 0 && paramTable < 255
                          ? static_cast<uint8_t>(paramTable)
                          : 255;
    property.CostValue = 0;
    if (FBaseItem == kPotionBaseItem && choice->Property == kCastSpellProperty) {
        property.CostValue = 1;
    } else {
        const auto index = static_cast<uint16_t>(FProperties->GetCostTableIndex(choice->Property));
        // The starting value is the first row that has a Name number: if row 0 has none and row 1
        // does, CostValue is 1. It stays 0 when the table does not open or no row qualifies.
        // Potions that cast a spell take row 1 without this search.
        if (const std::unique_ptr<C2DA> table = OpenTable(FProperties->GetCostTableName(index))) {
            for (int row = 0; row < table->m_nNumRows && row <= 0xFFFF; ++row) {
                int32_t strRef = 0;
                if (table->GetInteger(row, CExoString("Name"), strRef)) {
                    property.CostValue = static_cast<uint16_t>(row);
                    break;
                }
            }
        }
    }
    property.Param1Value = 0;
    property.ChanceAppear = 100;
    AddAssigned(property);
    tvAssigned->AlphaSort(false);
    AfterPropertyChange(property.PropertyName, true);
}

// The dialog works on its own FProperty, and the record is overwritten only after OK, so
// cancelling changes nothing. The record keeps its address, so the node's Data stays valid.
void TdlgItemEdit::EditProperty() {
    TTreeNode* node = tvAssigned->Selected();
    KRItemPropertyDef* record = RecordOf(node);
    if (!record) return;
    auto* dialog = new TdlgPropEdit(this);
    dialog->SetProperty(*FProperties, *record, FObjectMode, FPropColumn);
    if (dialog->ShowModal() == mrOk) {
        *record = dialog->FProperty;
        node->SetText(ItemWide(PropertyText(*record)));
        tvAssigned->AlphaSort(false);
        AfterPropertyChange(record->PropertyName, false);
    }
    dialog->Free();
}

void TdlgItemEdit::RemoveSelectedProperty() {
    if (TTreeNode* node = tvAssigned->Selected()) {
        const KRItemPropertyDef* record = RecordOf(node);
        // The type is read before the record is freed, because AfterPropertyChange needs it once
        // the node has gone.
        const uint16_t type = record ? record->PropertyName : 0;
        delete record;
        // Cleared so that the node does not carry a dangling pointer while it is being deleted.
        node->SetData(nullptr);
        tvAssigned->Items().Delete(node);
        AfterPropertyChange(type, true);
    }
    if (tvAssigned->Items().GetFirstNode() == nullptr) {
        cbIdentified->SetChecked(true);
        cbIdentified->SetEnabled(false);
    }
}

// Runs through all the checks instead of stopping at the first failure, so the user may see
// several messages for one OK. A single failure makes the result false.
bool TdlgItemEdit::ValidateProperties() {
    const int n = AssignedCount();
    const int spells = AssignedCountOfType(kCastSpellProperty);
    const int singles = AssignedCountOfType(kSingleProperty);
    bool valid = true;
    if (n < FMinProps) {
        ShowMessage(FormatTlkString(kMinPropsText, static_cast<int>(FMinProps)));
        valid = false;
    }
    if (n > kMaxProperties) {
        ShowMessage(FormatTlkString(kTooManyText, kMaxProperties));
        valid = false;
    }
    // FMaxProps limits the cast-spell properties here, not the total, which kMaxProperties limits.
    // The two spell limits share one text, so the else keeps it from appearing twice.
    if (spells > FMaxProps) {
        ShowMessage(FormatTlkString(kCastSpellsText, static_cast<int>(FMaxProps)));
        valid = false;
    } else if (spells > kMaxCastSpells) {
        ShowMessage(FormatTlkString(kCastSpellsText, kMaxCastSpells));
        valid = false;
    }
    if (singles >= 2) {
        ShowMessage(FormatTlkString(kSingleText, 1));
        valid = false;
    }
    return valid;
}
