#pragma once
// C2DA: a rule table bound to a table name, parsed into cells answered by row index and by column
// index or name, as text, integer or float.
#include <cstdint>

#include "exobase/exostring.h"
#include "exobase/res2da.h"
#include "exobase/reshelper.h"

class C2DA : public CResHelper<CRes2DA, 2017> {
 public:
  explicit C2DA(const CResRef& tableName);
  ~C2DA() override;

  C2DA(const C2DA&) = delete;
  C2DA& operator=(const C2DA&) = delete;

  // Demands and parses the table; true when it is usable. A loaded table holds one demand.
  bool Load();
  void Unload();

  // Index of the first column named `name` (compared lower-cased); -1 when none.
  int GetColumnIndex(const CExoString& name) const;

  // Out of range (or unknown column): the default and false; an empty cell: "" (0, 0.0) and false.
  bool GetString(int row, int column, CExoString& value) const;
  bool GetString(int row, const CExoString& column, CExoString& value) const;
  // Cells longer than two characters beginning "0x" or "0X" are hexadecimal.
  bool GetInteger(int row, int column, int32_t& value) const;
  bool GetInteger(int row, const CExoString& column, int32_t& value) const;
  bool GetFloat(int row, int column, float& value) const;
  bool GetFloat(int row, const CExoString& column, float& value) const;

  CExoString m_sDefaultValue;              // "" unless the file gives one
  CExoString* m_pRowLabels = nullptr;      // m_nNumRows labels, lower-cased; owned
  CExoString* m_pColumnNames = nullptr;    // m_nNumColumns names, lower-cased; owned
  CExoString** m_pCells = nullptr;         // m_nNumRows rows of m_nNumColumns cells; "" is empty; owned
  int32_t m_nNumRows = 0;
  int32_t m_nNumColumns = 0;
  int32_t m_bLoaded = 0;

 private:
  // The cell, or null when the row or column is out of range.
  const CExoString* Cell(int row, int column) const;
  void FreeCells();
};
