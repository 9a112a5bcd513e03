#pragma once
// Dumps the fields of a GFF struct in stored order: label, type and the value as text, so tests
// compare what a writer laid down field by field against a table.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class CResGFF;
struct CResStruct;

namespace krtest {

struct GffDumpField {
  std::string label;
  uint32_t type = 0;
  // Integers in decimal, texts and resrefs as they stand, a localized string as
  // "strref=N" then " id=text" per entry, a struct as "struct id", a list as "list count".
  std::string value;

  bool operator==(const GffDumpField& other) const {
    return label == other.label && type == other.type && value == other.value;
  }
};

std::ostream& operator<<(std::ostream& out, const GffDumpField& field);

std::vector<GffDumpField> DumpGffFields(CResGFF& gff, const CResStruct& structure);
// The elements of the list under `label`; empty when there is none.
std::vector<CResStruct> GffListElements(CResGFF& gff, const CResStruct& structure, const char* label);
// The one field of that label, or a field with an empty label when there is none.
GffDumpField FindGffField(const std::vector<GffDumpField>& fields, const std::string& label);
// The labels in stored order.
std::vector<std::string> GffLabels(const std::vector<GffDumpField>& fields);

}  // namespace krtest
