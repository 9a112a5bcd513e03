// Local variables of an object (integer, float or string) and their table, stored in
// the owner's GFF struct as the list "VarTable".
#pragma once
#include <cstdint>
#include <vector>

#include "exobase/exostring.h"

class CResGFF;
struct CResStruct;

class TKRScriptVariable {
public:
    enum : int32_t { kInteger = 1, kFloat = 2, kString = 3 };

    TKRScriptVariable();
    TKRScriptVariable(const TKRScriptVariable& other);
    TKRScriptVariable(const char* name, int32_t value);
    TKRScriptVariable(const char* name, float value);
    TKRScriptVariable(const char* name, const char* value);
    ~TKRScriptVariable();
    TKRScriptVariable& operator=(const TKRScriptVariable& other);

    void SetName(const char* name);
    void SetInt(int32_t value);
    void SetFloat(float value);
    void SetString(const char* value);
    // False, output untouched, for a null place or another type. Type 3 expects a CExoString*.
    bool GetValue(int32_t type, void* place) const;

    CExoString Name;  // first member: the variable can stand for its name
    int32_t Type = kInteger;
    union {
        int32_t Int;
        float Float;
        CExoString* String;  // owned; null when none
    } Value;

private:
    void FreeString();
};

int32_t GetVariableType(const TKRScriptVariable& variable);
CExoString CopyExoString(const CExoString& source);
// Same type, names equal byte for byte, and equal values (floats by their bit patterns).
bool VariablesEqual(const TKRScriptVariable& a, const TKRScriptVariable& b);

class TKRScriptVariableTable {
public:
    TKRScriptVariableTable() = default;
    ~TKRScriptVariableTable();
    TKRScriptVariableTable(const TKRScriptVariableTable&) = delete;
    TKRScriptVariableTable& operator=(const TKRScriptVariableTable&) = delete;

    void Clear();
    void Assign(const TKRScriptVariableTable& other);
    // Deletes the variable; false when it is not in the table.
    bool Remove(TKRScriptVariable* variable);
    // Name compared byte for byte, type exact; -1 when none.
    int Find(const char* name, int32_t type) const;
    TKRScriptVariable* GetAt(int index) const;
    // Owned pointers in insertion order; callers may append new variables.
    std::vector<TKRScriptVariable*>& GetList() { return variables_; }
    int Count() const { return static_cast<int>(variables_.size()); }
    // Multiset equality: each variable matches a distinct equal variable of the other table.
    bool Equals(const TKRScriptVariableTable& other) const;

    void ReadGFF(CResGFF* gff, const CResStruct* owner);
    // An empty table adds nothing.
    void WriteGFF(CResGFF* gff, const CResStruct* owner) const;

private:
    std::vector<TKRScriptVariable*> variables_;  // owned
};
