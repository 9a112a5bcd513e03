/*
 * Turns the fields of one GFF struct into label, type and text records that can be compared with a
 * table. DumpGffFields goes by index and has ValueOf read each value by label. Nested structs and
 * lists are summed up by id or count and not entered, so a test fetches the elements with
 * GffListElements and dumps those in turn. The lookup helpers work on the finished records and
 * need no document.
 */
#include "support/gffdump.h"

#include <cstdio>

#include "exobase/resgff.h"

namespace krtest {

std::ostream& operator<<(std::ostream& out, const GffDumpField& field) {
  return out << "{" << field.label << " type " << field.type << " = " << field.value << "}";
}

namespace {

std::string ValueOf(CResGFF& gff, const CResStruct& structure, const char* label, uint32_t type) {
  // The getters require this flag, but its result is not used: the labels passed in were just
  // taken from the same struct.
  bool found = false;
  switch (type) {
    case CResGFF::FIELD_BYTE: return std::to_string(gff.GetByte(&structure, label, found));
    case CResGFF::FIELD_WORD: return std::to_string(gff.GetWord(&structure, label, found));
    case CResGFF::FIELD_SHORT: return std::to_string(gff.GetShort(&structure, label, found));
    case CResGFF::FIELD_DWORD: return std::to_string(gff.GetDword(&structure, label, found));
    case CResGFF::FIELD_INT: return std::to_string(gff.GetInt(&structure, label, found));
    case CResGFF::FIELD_FLOAT: {
      char text[32];
      // Six significant digits, so 1.0 reads "1" and 0.5 reads "0.5", while floats that differ
      // further down can give the same text.
      std::snprintf(text, sizeof text, "%g", static_cast<double>(gff.GetFloat(&structure, label, found)));
      return text;
    }
    case CResGFF::FIELD_CEXOSTRING: return gff.GetString(&structure, label, found).Text();
    case CResGFF::FIELD_RESREF: return gff.GetResRef(&structure, label, found).CopyToString().Text();
    case CResGFF::FIELD_CEXOLOCSTRING: {
      const CExoLocString text = gff.GetLocString(&structure, label, found);
      // The signed cast makes an all-ones reference read as strref=-1. Reference 100 with the text
      // "A placed object" under id 0 gives "strref=100 0=A placed object".
      std::string value = "strref=" + std::to_string(static_cast<int64_t>(static_cast<int32_t>(text.StrRef)));
      for (int32_t i = 0; i < text.GetStringCount(); ++i) {
        int32_t id = 0;
        const CExoString* entry = text.StringAt(i, id);
        value += " " + std::to_string(id) + "=" + (entry ? entry->Text() : "");
      }
      return value;
    }
    case CResGFF::FIELD_STRUCT: {
      CResStruct child;
      // A failed lookup shows up as text in the dump, so the comparison with the table fails there
      // and the remaining fields are still listed.
      if (!gff.GetStruct(&child, &structure, label)) return "struct ?";
      return "struct " + std::to_string(gff.GetStructID(&child));
    }
    case CResGFF::FIELD_LIST: {
      CResList list;
      if (!gff.GetList(&list, &structure, label)) return "list ?";
      return "list " + std::to_string(gff.GetListCount(&list));
    }
    default: return "?";
  }
}

}  // namespace

std::vector<GffDumpField> DumpGffFields(CResGFF& gff, const CResStruct& structure) {
  std::vector<GffDumpField> fields;
  const uint32_t count = gff.GetFieldCount(&structure);
  // Taken as no fields at all; without this test the loop would run through about four billion
  // indices.
  if (count == 0xFFFFFFFF) return fields;
  for (uint32_t i = 0; i < count; ++i) {
    const char* text = gff.GetFieldLabel(&structure, i);
    // Fields without a label are left out, so a record's place in the result can be lower than its
    // stored index.
    if (!text) continue;
    GffDumpField field;
    field.label = text;
    field.type = gff.GetFieldType(&structure, nullptr, i);
    field.value = ValueOf(gff, structure, field.label.c_str(), field.type);
    fields.push_back(field);
  }
  return fields;
}

std::vector<CResStruct> GffListElements(CResGFF& gff, const CResStruct& structure, const char* label) {
  std::vector<CResStruct> elements;
  CResList list;
  if (!gff.GetList(&list, &structure, label)) return elements;
  const uint32_t count = gff.GetListCount(&list);
  for (uint32_t i = 0; i < count; ++i) {
    CResStruct element;
    // Elements that cannot be opened are dropped, so the result may be shorter than the list's
    // count.
    if (gff.GetListElement(&element, &list, i)) elements.push_back(element);
  }
  return elements;
}

// The first match wins when a label occurs twice. The result is a copy and outlives the vector.
GffDumpField FindGffField(const std::vector<GffDumpField>& fields, const std::string& label) {
  for (const GffDumpField& field : fields)
    if (field.label == label) return field;
  return {};
}

std::vector<std::string> GffLabels(const std::vector<GffDumpField>& fields) {
  std::vector<std::string> labels;
  for (const GffDumpField& field : fields) labels.push_back(field.label);
  return labels;
}

}  // namespace krtest
