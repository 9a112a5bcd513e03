/*
 * Parses the text of a rule table into heap arrays of strings, then answers typed lookups from
 * them. Load demands the resource, moves a TextCursor over the optional default line, the column
 * line and the rows, and keeps the demand until Unload gives it back. Lookups by column name first
 * pass through GetColumnIndex, and all typed lookups end in Cell, whose null result selects the
 * table's default value. m_bLoaded tells Unload whether there are arrays and a demand to give up.
 */
#include "exobase/c2da.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "plat/sys/sysinfo.h"

namespace {

constexpr size_t kMaxTokenLength = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A cursor over the table text. The text ends at its length or at its first NUL byte, whichever
// comes first, so no read goes past either.
class TextCursor {
 public:
  TextCursor(const char* text, uint32_t length) : m_pos(text), m_end(text) {
    // The search is bounded by length, so text without a NUL is not overrun. Null text makes both
    // pointers null, and the cursor is at its end from the start.
    const void* nul = text ? std::memchr(text, '\0', length) : nullptr;
    m_end = text ? (nul ? static_cast<const char*>(nul) : text + length) : text;
  }

  bool AtEnd() const { return m_pos >= m_end; }
  bool AtLineEnd() const { return AtEnd() || IsLineEnd(*m_pos); }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(*m_pos)) ++m_pos;
  }
  void SkipLineEndsAndBlanks() {
    while (!AtEnd() && (IsBlank(*m_pos) || IsLineEnd(*m_pos))) ++m_pos;
  }
  void SkipToLineEnd() {
    while (!AtEnd() && !IsLineEnd(*m_pos)) ++m_pos;
  }

  // The next token of the current line; false at the line's end. A token beginning with a double
  // quote runs to the next double quote (or the end of the text); any other runs to a blank or line
  // end. At most the first 255 characters are kept.
  bool ReadToken(CExoString& token) {
    SkipBlanks();
    if (AtLineEnd()) return false;
    const char* start;
    const char* stop;
    if (*m_pos == '"') {
      start = m_pos + 1;
      const void* quote = std::memchr(start, '"', static_cast<size_t>(m_end - start));
      // Without a closing quote the token takes the rest of the text, line ends included.
      stop = quote ? static_cast<const char*>(quote) : m_end;
      m_pos = quote ? stop + 1 : m_end;
    } else {
      start = m_pos;
      while (!AtEnd() && !IsBlank(*m_pos) && !IsLineEnd(*m_pos)) ++m_pos;
      stop = m_pos;
    }
    size_t length = static_cast<size_t>(stop - start);
    // Only the kept part is cut. The cursor has already passed the whole token, so the dropped
    // characters do not turn up as the next one.
    if (length > kMaxTokenLength) length = kMaxTokenLength;
    // A quoted empty token "" gives an empty string and still returns true, which keeps it
    // distinct from a missing token.
    token = length ? CExoString(start, static_cast<int>(length)) : CExoString();
    return true;
  }

  // Lines holding anything but blanks, from here to the end.
  uint64_t CountRemainingLines() const {
    // Counting works on a copy, so the caller's position stays where it was.
    TextCursor probe = *this;
    uint64_t lines = 0;
    for (;;) {
      probe.SkipLineEndsAndBlanks();
      if (probe.AtEnd()) return lines;
      ++lines;
      probe.SkipToLineEnd();
    }
  }

 private:
  const char* m_pos;
  const char* m_end;
};

}  // namespace

C2DA::C2DA(const CResRef& tableName) : CResHelper<CRes2DA, 2017>(tableName) {}

C2DA::~C2DA() { Unload(); }

void C2DA::FreeCells() {
  if (m_pCells) {
    // Relies on m_nNumRows being the number of rows really allocated, which Load keeps true while
    // it fills the table.
    for (int32_t row = 0; row < m_nNumRows; ++row) delete[] m_pCells[row];
    delete[] m_pCells;
  }
  delete[] m_pRowLabels;
  delete[] m_pColumnNames;
  m_pCells = nullptr;
  m_pRowLabels = nullptr;
  m_pColumnNames = nullptr;
  m_nNumRows = 0;
  m_nNumColumns = 0;
  m_sDefaultValue = CExoString();
}

void C2DA::Unload() {
  // A failed Load leaves the flag at 0 and has already released its demand, so returning here
  // prevents a second release.
  if (!m_bLoaded) return;
  FreeCells();
  if (m_pRes) m_pRes->Release();
  m_bLoaded = 0;
}

bool C2DA::Load() {
  Unload();
  if (!m_pRes || !m_pRes->Demand()) return false;
  // Every failure below gives the demand back, so a table that did not load holds nothing.
  auto fail = [this]() {
    FreeCells();
    m_pRes->Release();
    return false;
  };

  TextCursor cursor(m_pRes->GetText(), m_pRes->GetTextLength());
  cursor.SkipLineEndsAndBlanks();

  // Optional default line: "DEFAULT: v", "DEFAULT v", "DEFAULT : v" or "DEFAULT :v".
  {
    // Reading ahead on a copy lets an ordinary first line stay unread: the cursor moves only once
    // the line proves to be a default line.
    TextCursor peek = cursor;
    CExoString first;
    if (peek.ReadToken(first)) {
      const CExoString upper = first.UpperCase();
      CExoString value;
      bool isDefaultLine = false;
      if (upper == "DEFAULT:") {
        isDefaultLine = true;
        peek.ReadToken(value);
      } else if (upper == "DEFAULT") {
        isDefaultLine = true;
        CExoString next;
        if (peek.ReadToken(next)) {
          if (next[0] == ':') {
            // "DEFAULT :5" leaves "5" here. "DEFAULT : 5" leaves nothing after the colon, so the
            // value is the following token.
            value = next.SubString(1);
            if (value.IsEmpty()) peek.ReadToken(value);
          } else {
            value = next;
          }
        }
      }
      if (isDefaultLine) {
        // Set before any row is read, because short rows copy it into their missing cells.
        m_sDefaultValue = value;
        peek.SkipToLineEnd();
        cursor = peek;
      }
    }
  }

  cursor.SkipLineEndsAndBlanks();
  uint64_t columnCount = 0;
  {
    TextCursor probe = cursor;
    CExoString token;
    while (probe.ReadToken(token)) ++columnCount;
  }
  // The counts are stored as int32_t, so anything above 2147483647 is refused, as is a table
  // without columns.
  if (columnCount == 0 || columnCount > 0x7FFFFFFF) return fail();

  cursor.SkipLineEndsAndBlanks();
  // Columns first, counted from the same line the names are read from.
  const uint64_t rowCount = [&] {
    TextCursor afterColumns = cursor;
    afterColumns.SkipToLineEnd();
    return afterColumns.CountRemainingLines();
  }();
  if (rowCount > 0x7FFFFFFF) return fail();

  // Refuse a table whose cells could not fit in memory before allocating any of them.
  const uint64_t physicalMemory = plat::sys::PhysicalMemoryBytes();
  // Counts cells, row labels and column names: 10 rows of 4 columns need 40 + 10 + 4 = 54 strings.
  // Both factors fit in 31 bits, so the 64-bit arithmetic cannot overflow.
  const uint64_t cellCount = rowCount * columnCount + rowCount + columnCount;
  // A memory size of zero skips this test. Dividing the memory size instead of multiplying the
  // count avoids an overflow.
  if (physicalMemory && cellCount > physicalMemory / sizeof(CExoString)) return fail();

  m_pColumnNames = new (std::nothrow) CExoString[columnCount];
  if (!m_pColumnNames) return fail();
  m_nNumColumns = static_cast<int32_t>(columnCount);
  for (uint64_t c = 0; c < columnCount; ++c) {
    CExoString token;
    cursor.ReadToken(token);
    m_pColumnNames[c] = token.LowerCase();
  }
  cursor.SkipToLineEnd();
  cursor.SkipLineEndsAndBlanks();

  // A table with columns but no rows still loads. Its m_pCells stays null, and Cell answers null
  // for any index.
  if (rowCount) {
    m_pRowLabels = new (std::nothrow) CExoString[rowCount];
    // The trailing parentheses set all row pointers to null before the rows are allocated.
    m_pCells = new (std::nothrow) CExoString*[rowCount]();
    if (!m_pRowLabels || !m_pCells) return fail();
    for (uint64_t r = 0; r < rowCount; ++r) {
      m_pCells[r] = new (std::nothrow) CExoString[columnCount];
      if (!m_pCells[r]) {
        // Rows 0 to r - 1 exist at this point, so this count makes FreeCells delete exactly those.
        m_nNumRows = static_cast<int32_t>(r);
        return fail();
      }
      m_nNumRows = static_cast<int32_t>(r + 1);
      CExoString label;
      cursor.ReadToken(label);
      m_pRowLabels[r] = label.LowerCase();
      // A missing token takes the default, "****" leaves the cell empty, and other text is stored
      // as it is. With three columns, the line "0 5 ****" gives the label "0" and the cells "5",
      // "" and the default.
      for (uint64_t c = 0; c < columnCount; ++c) {
        CExoString token;
        if (!cursor.ReadToken(token))
          m_pCells[r][c] = m_sDefaultValue;
        else if (token != "****")
          m_pCells[r][c] = token;
      }
      // Tokens beyond the last column are dropped here, so they cannot be taken for the next row's
      // label.
      cursor.SkipToLineEnd();
      cursor.SkipLineEndsAndBlanks();
    }
  }
  m_bLoaded = 1;
  return true;
}

int C2DA::GetColumnIndex(const CExoString& name) const {
  const CExoString lower = name.LowerCase();
  for (int32_t c = 0; c < m_nNumColumns; ++c)
    if (m_pColumnNames[c] == lower) return c;
  return -1;
}

const CExoString* C2DA::Cell(int row, int column) const {
  // This also catches the -1 that GetColumnIndex returns for an unknown name, so the overloads
  // taking a name need no check of their own.
  if (!m_pCells || row < 0 || row >= m_nNumRows || column < 0 || column >= m_nNumColumns) return nullptr;
  return &m_pCells[row][column];
}

bool C2DA::GetString(int row, int column, CExoString& value) const {
  const CExoString* cell = Cell(row, column);
  if (!cell) {
    value = m_sDefaultValue;
    return false;
  }
  // An empty cell yields "" and false, without falling back to the default as an out-of-range cell
  // does.
  value = *cell;
  return !cell->IsEmpty();
}

bool C2DA::GetString(int row, const CExoString& column, CExoString& value) const {
  return GetString(row, GetColumnIndex(column), value);
}

bool C2DA::GetInteger(int row, int column, int32_t& value) const {
  const CExoString* cell = Cell(row, column);
  if (!cell) {
    value = m_sDefaultValue.AsInt();
    return false;
  }
  if (cell->IsEmpty()) {
    value = 0;
    return false;
  }
  // "0x1F" gives 31, while a bare "0x" is too short and goes to AsInt. Parsing as unsigned lets
  // "0xFFFFFFFF" through, which becomes -1 in the result.
  if (cell->GetLength() > 2 && (*cell)[0] == '0' && ((*cell)[1] == 'x' || (*cell)[1] == 'X')) {
    unsigned int parsed = 0;
    std::sscanf(cell->Text(), "%x", &parsed);
    value = static_cast<int32_t>(parsed);
  } else {
    value = cell->AsInt();
  }
  // True means the cell holds text, not that the text was a number.
  return true;
}

bool C2DA::GetInteger(int row, const CExoString& column, int32_t& value) const {
  return GetInteger(row, GetColumnIndex(column), value);
}

bool C2DA::GetFloat(int row, int column, float& value) const {
  const CExoString* cell = Cell(row, column);
  if (!cell) {
    value = m_sDefaultValue.AsFloat();
    return false;
  }
  if (cell->IsEmpty()) {
    value = 0.0f;
    return false;
  }
  // There is no hexadecimal branch here, unlike in GetInteger.
  value = cell->AsFloat();
  return true;
}

bool C2DA::GetFloat(int row, const CExoString& column, float& value) const {
  return GetFloat(row, GetColumnIndex(column), value);
}
