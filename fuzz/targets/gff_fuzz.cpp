// GFF files: the header checks (with the full "BIC " validation), every typed getter on every
// field, a walk over every struct and list reachable from the top, and an edit and a write of
// what was read.
#include <cstdint>
#include <set>
#include <vector>

#include "exobase/resgff.h"
#include "fuzzsupport.h"

namespace {

// Bounds the distinct struct indices read for one input. Repeats are popped without counting
// toward it.
constexpr uint32_t kMaxStructsWalked = 20000;

// Child structs and list elements are appended to pending instead of being read by recursion, so
// deep nesting costs heap, not call stack. The caller drops repeats.
void ReadEveryField(CResGFF& gff, const CResStruct& parent, std::vector<CResStruct>& pending) {
  const uint32_t count = gff.GetFieldCount(&parent);
  // This value marks failure. Taken as a count, it would let the loop run up to its 4096 cap.
  if (count == 0xFFFFFFFF) return;
  for (uint32_t n = 0; n < count && n < 4096; ++n) {
    const char* text = gff.GetFieldLabel(&parent, n);
    if (text == nullptr) continue;
    // Room for a 16-character GFF label and a terminator. The copy always takes 17 bytes, whatever
    // the label's length.
    char label[17];
    for (int i = 0; i < 17; ++i) label[i] = text[i];
    bool found = false;
    gff.GetFieldType(&parent, label);
    gff.GetFieldType(&parent, nullptr, n);
    // Every getter runs whatever the field's type, so the mismatched-type paths are exercised too.
    gff.GetByte(&parent, label, found);
    gff.GetWord(&parent, label, found);
    gff.GetShort(&parent, label, found);
    gff.GetDword(&parent, label, found);
    gff.GetInt(&parent, label, found);
    gff.GetFloat(&parent, label, found);
    gff.GetResRef(&parent, label, found);
    gff.GetString(&parent, label, found);
    const CExoLocString text2 = gff.GetLocString(&parent, label, found);
    for (int32_t i = 0; i < text2.GetStringCount(); ++i) {
      int32_t language = 0;
      uint8_t gender = 0;
      CExoString value;
      text2.GetStringByIndex(i, language, value, gender);
    }
    const uint32_t length = gff.GetDataLength(&parent, label, found);
    uint8_t buffer[64];
    gff.GetData(&parent, buffer, sizeof buffer, label, found);
    // Only data that overflows the small buffer is read again: a length of 100 gets a 100-byte
    // vector, 64 or less gets none. The 1 MiB limit keeps a claimed length from forcing a huge
    // allocation.
    if (found && length > sizeof buffer && length < (1u << 20)) {
      std::vector<uint8_t> whole(length);
      gff.GetData(&parent, whole.data(), length, label, found);
    }
    CResStruct child;
    if (gff.GetStruct(&child, &parent, label)) pending.push_back(child);
    CResList list;
    if (gff.GetList(&list, &parent, label)) {
      const uint32_t elements = gff.GetListCount(&list);
      for (uint32_t i = 0; i < elements && i < 65536; ++i) {
        CResStruct element;
        if (gff.GetListElement(&element, &list, i)) pending.push_back(element);
      }
      // One past the last index, to exercise the out-of-range path.
      gff.GetListElement(&child, &list, elements);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  CResGFF gff;
  if (krfuzz::LoadBytes(gff, data, size)) {
    CResStruct top;
    if (gff.GetTopLevelStruct(&top)) {
      std::vector<CResStruct> pending{top};
      std::set<uint32_t> walked;
      while (!pending.empty() && walked.size() < kMaxStructsWalked) {
        const CResStruct next = pending.back();
        pending.pop_back();
        // A struct index seen before is skipped, so structs that refer back to each other cannot
        // loop forever.
        if (!walked.insert(next.m_nStructIndex).second) continue;
        gff.GetStructID(&next);
        ReadEveryField(gff, next, pending);
      }
      // Editing what was read turns the view into owned copies; writing lays it out again.
      if (gff.SetInt(&top, 7, "FuzzAdded")) {
        gff.WriteFile(krfuzz::ScratchFolder::Get().PathOf("written.gff").c_str());
      }
    }
  }
  krfuzz::ReleaseBytes(gff);
  return 0;
}
