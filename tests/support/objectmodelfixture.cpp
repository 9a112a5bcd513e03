/*
 * Prepares rule tables and GFF blueprints as files in the override folder, which SetUp registers
 * with the resource manager. After that, each helper that adds or removes a file ends in Rescan,
 * so the manager's view of the folder is refreshed before the test goes on. A BlueprintBuilder
 * gathers fields in one top-level struct, and its setters return the builder so that calls can be
 * chained up to the final Write.
 */
#include "support/objectmodelfixture.h"

#include <cstdio>
#include <filesystem>

namespace krtest {

std::string TwoDaText(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    // Row 0 holding an empty cell, "a b" and "7" comes out as: 0 **** "a b" 7. Blanks separate the
    // cells, so an empty one left out would shift the rest of its row to the left.
    auto cell = [](const std::string& text) {
        if (text.empty()) return std::string("****");
        if (text.find(' ') != std::string::npos) return "\"" + text + "\"";
        return text;
    };
    std::string out = "2DA V2.0\n\n";
    // Column names skip the cell rules and go out as given, so they must be non-empty and hold no
    // blanks.
    for (const std::string& column : columns) out += " " + column;
    out += "\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        out += std::to_string(r);
        for (const std::string& text : rows[r]) out += " " + cell(text);
        out += "\n";
    }
    return out;
}

BlueprintBuilder::BlueprintBuilder(const char* fileType) { gff_.CreateFile(&top_, fileType, "V3.2"); }

BlueprintBuilder& BlueprintBuilder::String(const char* label, const char* text) {
    gff_.SetString(&top_, CExoString(text), label);
    return *this;
}

BlueprintBuilder& BlueprintBuilder::ResRef(const char* label, const char* text) {
    gff_.SetResRef(&top_, CResRef(text), label);
    return *this;
}

BlueprintBuilder& BlueprintBuilder::Byte(const char* label, uint8_t value) {
    gff_.SetByte(&top_, value, label);
    return *this;
}

BlueprintBuilder& BlueprintBuilder::Dword(const char* label, uint32_t value) {
    gff_.SetDword(&top_, value, label);
    return *this;
}

BlueprintBuilder& BlueprintBuilder::LocString(const char* label, const CExoLocString& value) {
    gff_.SetLocString(&top_, value, label);
    return *this;
}

bool BlueprintBuilder::Write(const char* aliasName, uint16_t resourceType) {
    return gff_.WriteFile(CExoString(aliasName), resourceType);
}

void ObjectModelTest::SetUp() {
    ResManTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the failure has to be
    // checked here before resman is used.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("OVERRIDE:")));
}

void ObjectModelTest::Rescan() { ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("OVERRIDE:"))); }

void ObjectModelTest::WriteTable(const std::string& name, const std::string& text) {
    // A table read before may still be held by the resource manager: drop it first.
    if (temp.Exists("user/override/" + name + ".2da")) RemoveTable(name);
    temp.WriteFile("user/override/" + name + ".2da", text);
    Rescan();
}

void ObjectModelTest::RemoveTable(const std::string& name) {
    // Removing a file that does not exist is no error here; the folder is then simply scanned
    // again.
    std::filesystem::remove(temp.HostPathOf("user/override/" + name + ".2da"));
    Rescan();
}

void ObjectModelTest::WriteBlueprint(BlueprintBuilder& builder, const std::string& name, uint16_t resourceType) {
    ASSERT_TRUE(builder.Write(("OVERRIDE:" + name).c_str(), resourceType));
    Rescan();
}

void ObjectModelTest::WriteOverrideFile(const std::string& file, const std::string& bytes) {
    temp.WriteFile("user/override/" + file, bytes);
    Rescan();
}

}  // namespace krtest
