// Test fixture for the editor's object model: the resource manager of ResManTest with
// the user override folder registered, rule tables written into it as 2DA text, and
// GFF blueprint files built there on the project's own GFF writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/resgff.h"
#include "support/resmanfixture.h"

namespace krtest {

// "2DA V2.0" text: the column names, then one line per row, labelled by its number.
// Cells holding blanks are quoted; an empty cell is written "****".
std::string TwoDaText(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows);

// A GFF file being built field by field in its top-level struct.
class BlueprintBuilder {
public:
    explicit BlueprintBuilder(const char* fileType);
    BlueprintBuilder& String(const char* label, const char* text);
    BlueprintBuilder& ResRef(const char* label, const char* text);
    BlueprintBuilder& Byte(const char* label, uint8_t value);
    BlueprintBuilder& Dword(const char* label, uint32_t value);
    BlueprintBuilder& LocString(const char* label, const CExoLocString& value);
    CResGFF& Gff() { return gff_; }
    CResStruct& Top() { return top_; }
    // Writes "ALIAS:name" with the resource type's extension.
    bool Write(const char* aliasName, uint16_t resourceType);

private:
    CResGFF gff_;
    CResStruct top_;
};

class ObjectModelTest : public ResManTest {
protected:
    void SetUp() override;

    // Writes user/override/<name>.2da and rescans the folder; replaces an earlier table.
    void WriteTable(const std::string& name, const std::string& text);
    void RemoveTable(const std::string& name);
    // Writes user/override/<name> with the type's extension from the builder and rescans.
    void WriteBlueprint(BlueprintBuilder& builder, const std::string& name, uint16_t resourceType);
    // Writes raw bytes as user/override/<file> (with extension) and rescans.
    void WriteOverrideFile(const std::string& file, const std::string& bytes);
    void Rescan();
};

}  // namespace krtest
