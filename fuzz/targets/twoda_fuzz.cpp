// Rule tables: the "2DA V2.0" text parsed into cells, then every cell read as text, integer and
// float by index and by column name, and lookups just outside the table.
#include <cstdint>

#include "exobase/c2da.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::Services services;
  const std::string folder = services.AddFolderAlias("OVERRIDE", "user/override");
  krfuzz::ScratchFolder::Get().Write("user/override/fuzz.2da", data, size);
  if (!services.ResMan().AddResourceDirectory(CExoString(folder.c_str()))) return 0;
  C2DA table(CResRef("fuzz"));
  if (table.Load()) {
    for (int row = -1; row <= table.m_nNumRows && row < 4096; ++row) {
      for (int column = -1; column <= table.m_nNumColumns && column < 256; ++column) {
        CExoString text;
        int32_t number = 0;
        float real = 0.0f;
        table.GetString(row, column, text);
        table.GetInteger(row, column, number);
        table.GetFloat(row, column, real);
      }
      for (int column = 0; column < table.m_nNumColumns && column < 8; ++column) {
        const CExoString name = table.m_pColumnNames[column];
        CExoString text;
        int32_t number = 0;
        float real = 0.0f;
        table.GetColumnIndex(name);
        table.GetString(row, name, text);
        table.GetInteger(row, name, number);
        table.GetFloat(row, name, real);
      }
    }
    table.GetColumnIndex(CExoString("Label"));
    table.Unload();
  }
  return 0;
}
