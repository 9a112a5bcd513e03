/*
 * Reads talk-table strings for the item forms and converts text to and from the widget layer's
 * strings.
 */
#include "item/itemtexts.h"

#include "exobase/tlktable.h"
#include "plat/rtl/sysutils.h"
#include "services/tlkstrings.h"

bool FetchEditorText(uint32_t strRef, CExoString& text) {
    // Cleared first, so that each failing return leaves the caller an empty text and not a stale
    // one.
    text = CExoString();
    if (!g_pTlkTable) return false;
    g_pTlkTable->CurrentGender = 0;
    TlkString_st record;
    if (!g_pTlkTable->Fetch(strRef, record)) return false;
    text = record.Text;
    return !text.IsEmpty();
}

plat::rtl::UString ItemWide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
plat::rtl::UString ItemWide(const std::string& text) { return plat::rtl::ToUString(text.c_str()); }
std::string ItemAnsi(const plat::rtl::UString& text) { return plat::rtl::ToAnsi(text); }
