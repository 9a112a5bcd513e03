/*
 * Keeps tagged values (integer, float or owned string) and a table that owns such values on the
 * heap, and moves the table to and from a GFF list. Type says which union member is live, so the
 * code that changes it first calls FreeString, which decides by the old Type. The table hands out
 * raw pointers but deletes the variables itself in Clear and Remove. ReadGFF replaces the whole
 * content, while WriteGFF only adds a list to the owner's struct.
 */
#include "module/scriptvariables.h"

#include <algorithm>
#include <cstring>

#include "exobase/resgff.h"

namespace {

constexpr const char* kVarTable = "VarTable";

// Copies the bytes because reading a float through an integer pointer would break the C++ aliasing
// rules; 1.0f gives 0x3F800000.
uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

TKRScriptVariable::TKRScriptVariable() { Value.Int = 0; }

// The assignment runs FreeString on this new object. Type still has its default kInteger at that
// point, so no pointer is deleted.
TKRScriptVariable::TKRScriptVariable(const TKRScriptVariable& other) {
    Value.Int = 0;
    *this = other;
}

TKRScriptVariable::TKRScriptVariable(const char* name, int32_t value) : Name(name), Type(kInteger) {
    Value.Int = value;
}

TKRScriptVariable::TKRScriptVariable(const char* name, float value) : Name(name), Type(kFloat) {
    Value.Float = value;
}

TKRScriptVariable::TKRScriptVariable(const char* name, const char* value) : Name(name), Type(kString) {
    // The variable owns this copy and deletes it in FreeString.
    Value.String = new CExoString(value);
}

TKRScriptVariable::~TKRScriptVariable() { FreeString(); }

TKRScriptVariable& TKRScriptVariable::operator=(const TKRScriptVariable& other) {
    if (this == &other) return *this;
    // Must come before Type is overwritten: with the new Type in place, an old string would leak,
    // or an old number would be deleted as a pointer.
    FreeString();
    Name = other.Name;
    Type = other.Type;
    // A string is copied into a new object, so each variable can delete its own. The other types
    // go through Int, whose 32 bits carry a float over unchanged.
    if (Type == kString)
        Value.String = other.Value.String ? new CExoString(*other.Value.String) : nullptr;
    else
        Value.Int = other.Value.Int;
    return *this;
}

// For other types the union holds a number, so deleting it would be undefined. Nulling the pointer
// lets a second call do nothing.
void TKRScriptVariable::FreeString() {
    if (Type == kString) {
        delete Value.String;
        Value.String = nullptr;
    }
}

void TKRScriptVariable::SetName(const char* name) { Name = name; }

void TKRScriptVariable::SetInt(int32_t value) {
    FreeString();
    Type = kInteger;
    Value.Int = value;
}

void TKRScriptVariable::SetFloat(float value) {
    FreeString();
    Type = kFloat;
    Value.Float = value;
}

void TKRScriptVariable::SetString(const char* value) {
    FreeString();
    Type = kString;
    Value.String = new CExoString(value);
}

// For an integer or a float, place needs room for 4 bytes and no particular alignment. For a
// string it must point to a constructed CExoString, because the value is assigned to it; a null
// string arrives as an empty one.
bool TKRScriptVariable::GetValue(int32_t type, void* place) const {
    if (!place || type != Type) return false;
    switch (Type) {
        case kInteger: std::memcpy(place, &Value.Int, 4); return true;
        case kFloat: std::memcpy(place, &Value.Float, 4); return true;
        case kString:
            *static_cast<CExoString*>(place) = Value.String ? *Value.String : CExoString();
            return true;
        default: return false;
    }
}

int32_t GetVariableType(const TKRScriptVariable& variable) { return variable.Type; }

CExoString CopyExoString(const CExoString& source) { return CExoString(source); }

// Comparing float bits makes a NaN equal to an identical NaN, while 0.0 and -0.0 differ. This
// keeps the relation consistent for the matching in TKRScriptVariableTable::Equals. A null string
// equals an empty one.
bool VariablesEqual(const TKRScriptVariable& a, const TKRScriptVariable& b) {
    if (a.Type != b.Type || !(a.Name == b.Name)) return false;
    switch (a.Type) {
        case TKRScriptVariable::kInteger: return a.Value.Int == b.Value.Int;
        case TKRScriptVariable::kFloat: return BitsOf(a.Value.Float) == BitsOf(b.Value.Float);
        case TKRScriptVariable::kString: {
            const CExoString empty;
            return (a.Value.String ? *a.Value.String : empty) == (b.Value.String ? *b.Value.String : empty);
        }
        default: return a.Value.Int == b.Value.Int;
    }
}

TKRScriptVariableTable::~TKRScriptVariableTable() { Clear(); }

// Pointers obtained earlier from GetAt or GetList are invalid afterwards.
void TKRScriptVariableTable::Clear() {
    for (TKRScriptVariable* variable : variables_) delete variable;
    variables_.clear();
}

void TKRScriptVariableTable::Assign(const TKRScriptVariableTable& other) {
    // Without this test, assigning a table to itself would delete the variables before they are
    // copied.
    if (this == &other) return;
    Clear();
    for (const TKRScriptVariable* variable : other.variables_) variables_.push_back(new TKRScriptVariable(*variable));
}

// Searches by address, so an equal copy held elsewhere is neither found nor deleted. Later
// variables move down one index.
bool TKRScriptVariableTable::Remove(TKRScriptVariable* variable) {
    auto found = std::find(variables_.begin(), variables_.end(), variable);
    if (found == variables_.end()) return false;
    variables_.erase(found);
    delete variable;
    return true;
}

// The first match in insertion order wins. An integer and a string may share a name, which is why
// the type is part of the search.
int TKRScriptVariableTable::Find(const char* name, int32_t type) const {
    const CExoString wanted(name);
    for (size_t i = 0; i < variables_.size(); ++i)
        if (variables_[i]->Type == type && variables_[i]->Name == wanted) return static_cast<int>(i);
    return -1;
}

// The table keeps ownership of the variable it returns; an index outside 0 to Count() - 1 gives
// null.
TKRScriptVariable* TKRScriptVariableTable::GetAt(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return variables_[static_cast<size_t>(index)];
}

bool TKRScriptVariableTable::Equals(const TKRScriptVariableTable& other) const {
    if (variables_.size() != other.variables_.size()) return false;
    // Marks the variables of the other table already paired, so duplicates count: {a, a, b} does
    // not equal {a, b, b}, because the second a finds no free partner. Taking the first free match
    // is enough, since equal variables are interchangeable.
    std::vector<bool> matched(other.variables_.size(), false);
    for (const TKRScriptVariable* mine : variables_) {
        bool found = false;
        for (size_t j = 0; j < other.variables_.size(); ++j) {
            if (!matched[j] && VariablesEqual(*mine, *other.variables_[j])) {
                matched[j] = true;
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

void TKRScriptVariableTable::ReadGFF(CResGFF* gff, const CResStruct* owner) {
    // Runs before the checks, so a null gff or an owner without the list leaves an empty table,
    // not the old content.
    Clear();
    CResList list;
    if (!gff || !gff->GetList(&list, owner, kVarTable)) return;
    const uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        // An element that cannot be fetched is skipped and the rest are still read.
        if (!gff->GetListElement(&element, &list, i)) continue;
        bool found = false;
        const CExoString name = gff->GetString(&element, "Name", found);
        const uint32_t type = gff->GetDword(&element, "Type", found);
        switch (type) {
            case TKRScriptVariable::kInteger:
                variables_.push_back(new TKRScriptVariable(name.Text() ? name.Text() : "",
                                                           gff->GetInt(&element, "Value", found)));
                break;
            case TKRScriptVariable::kFloat:
                variables_.push_back(new TKRScriptVariable(name.Text() ? name.Text() : "",
                                                           gff->GetFloat(&element, "Value", found)));
                break;
            case TKRScriptVariable::kString: {
                const CExoString value = gff->GetString(&element, "Value", found);
                variables_.push_back(new TKRScriptVariable(name.Text() ? name.Text() : "",
                                                           value.Text() ? value.Text() : ""));
                break;
            }
            // A variable of an unknown type is dropped, so it will not be written back by
            // WriteGFF.
            default: break;
        }
    }
}

void TKRScriptVariableTable::WriteGFF(CResGFF* gff, const CResStruct* owner) const {
    if (!gff || variables_.empty()) return;
    CResList list;
    if (!gff->AddList(&list, owner, kVarTable)) return;
    for (const TKRScriptVariable* variable : variables_) {
        CResStruct element;
        // Stops at the first failure; elements added before it stay in the list.
        if (!gff->AddListElement(&element, &list, 0)) return;
        gff->SetString(&element, variable->Name, "Name");
        gff->SetDword(&element, static_cast<uint32_t>(variable->Type), "Type");
        switch (variable->Type) {
            case TKRScriptVariable::kInteger: gff->SetInt(&element, variable->Value.Int, "Value"); break;
            case TKRScriptVariable::kFloat: gff->SetFloat(&element, variable->Value.Float, "Value"); break;
            case TKRScriptVariable::kString:
                gff->SetString(&element, variable->Value.String ? *variable->Value.String : CExoString(), "Value");
                break;
            // A variable of another type is written with its name and type but no value, and
            // ReadGFF skips such an element.
            default: break;
        }
    }
}
