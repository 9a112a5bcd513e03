/*
 * Converts between rows of the portraits table and portrait resource names through the BaseResRef
 * column. Both directions use the caller's table or a temporary one that lives until the call
 * returns, so a caller with many lookups saves repeated loading by passing its own.
 */
#include "objects/portraits.h"

#include <cstring>
#include <memory>

#include "exobase/c2da.h"
#include "objects/ruletables.h"

namespace {

constexpr int kMaxResRefLength = 16;

// The given table, or the "portraits" table loaded into `owned`; null when that fails.
C2DA* PortraitsTable(C2DA* given, std::unique_ptr<C2DA>& owned) {
    // A given table is returned even if it is not loaded; the row count is then 0 and cell reads
    // fail.
    if (given) return given;
    owned = std::make_unique<C2DA>(CResRef("portraits"));
    return owned->Load() ? owned.get() : nullptr;
}

}  // namespace

int GetPortraitIndex(const CExoString& name, C2DA* portraits) {
    std::unique_ptr<C2DA> owned;
    C2DA* table = PortraitsTable(portraits, owned);
    if (!table) return 0;
    const CExoString wanted = name.LowerCase();
    const CExoString column("BaseResRef");
    // Looked up once here rather than again for every row.
    const int columnIndex = table->m_bLoaded ? table->GetColumnIndex(column) : -1;
    for (int row = 0, rows = TableRowCount(table); row < rows; ++row) {
        CExoString cell;
        if (!ReadTableString(table, row, columnIndex, cell)) continue;
        if ((CExoString("po_") + cell).LowerCase() == wanted) return row;
    }
    return 0;
}

int GetPortraitIndex(const char* name, C2DA* portraits) { return GetPortraitIndex(CExoString(name ? name : ""), portraits); }

int GetPortraitIndexFromResRef(const CResRef& resRef, C2DA* portraits) {
    const char* text = resRef.Text();
    // The length is bounded because a name filling all 16 characters need not be followed by a
    // terminator.
    return GetPortraitIndex(CExoString(text, static_cast<int>(strnlen(text, kMaxResRefLength))), portraits);
}

CExoString GetPortraitResRef(uint16_t row, char sizeLetter, C2DA* portraits) {
    std::unique_ptr<C2DA> owned;
    C2DA* table = PortraitsTable(portraits, owned);
    if (!table) return CExoString();
    CExoString cell;
    if (!ReadTableString(table, row, CExoString("BaseResRef"), cell)) return CExoString();
    CExoString result = CExoString("po_") + cell;
    // strchr also finds the terminating zero of its string, hence the separate test for '\0'.
    if (std::strchr("hlmst", sizeLetter) && sizeLetter != '\0') result = result + CExoString(&sizeLetter, 1);
    // The cut comes last, so a 13-character BaseResRef already fills the name with "po_" and loses
    // the size letter.
    return result.LowerCase().Left(kMaxResRefLength);
}
