// Full validation of character files ("BIC "): the layout must be contiguous and exact, every
// reference must point inside its section, and every struct and field must have exactly one owner.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exobase/exobase.h"
#include "exobase/exodebug.h"
#include "exobase/gffformat_internal.h"
#include "exobase/resgff.h"

using namespace gff;

namespace {

const char kFaultPrefix[] = "*** FAULT *** ValidateSafePointersInData.  ";

// Writes one line to the log and flushes it; the log drops it while closed.
void LogLine(const char* text) {
  if (!g_pExoBase || !g_pExoBase->Log) return;
  g_pExoBase->Log->WriteToLogFile(CExoString(text));
  g_pExoBase->Log->FlushLogFile();
}

// Formats a fault: the prefix, the text with its values, and a line break.
void Fault(const char* format, ...) {
  // Text longer than 511 characters is cut by vsnprintf, which still terminates it; the line break
  // is added afterwards, so a cut message still ends its line.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string line = std::string(kFaultPrefix) + text + "\n";
  LogLine(line.c_str());
}

// The fault texts use %d, which takes an int from the variable arguments, so the 64-bit values
// have to be narrowed first. Only the low 32 bits survive and they print as signed: 0xFFFFFFFF
// appears in the log as -1.
int AsInt(uint64_t value) { return static_cast<int>(static_cast<uint32_t>(value)); }

}  // namespace

// Works in three stages, each relying on the one before: the header's offsets and sizes, then the
// field references of every struct, then the value of every field. The first fault is logged and
// ends the check with false, so later stages may index and read without repeating earlier bounds
// checks. Keep new checks behind the ones that prove their reads are in range.
bool CResGFF::ValidateBic(const uint8_t* data, uint32_t size) {
  LogLine("*** ValidateGFFResource sent by user.\n");
  if (size < kHeaderSize) {
    Fault("size < 56.");
    return false;
  }
  // Reads header words, so it may only be used after the size check above. Widening to 64 bits
  // here lets the sums below exceed 32 bits without wrapping and then fail the comparison.
  auto header = [&](uint32_t offset) -> uint64_t { return ReadU32LE(data + offset); };
  if (std::memcmp(data + kVersionOffset, "V3.2", 4) != 0) {
    Fault("Gff file version mismatch.");
    return false;
  }
  const uint64_t structOffset = header(kStructOffset), structCount = header(kStructCount);
  const uint64_t fieldOffset = header(kFieldOffset), fieldCount = header(kFieldCount);
  const uint64_t labelOffset = header(kLabelOffset), labelCount = header(kLabelCount);
  const uint64_t dataOffset = header(kFieldDataOffset), dataSize = header(kFieldDataSize);
  const uint64_t fieldIdxOffset = header(kFieldIndicesOffset), fieldIdxSize = header(kFieldIndicesSize);
  const uint64_t listIdxOffset = header(kListIndicesOffset), listIdxSize = header(kListIndicesSize);

  // Fault returns nothing, so the comma expression is what turns each report into a false result
  // in one statement.
  if (structOffset != 56) return Fault("structOffset (%d) != 56. ", AsInt(structOffset)), false;
  // 0x15555555 records of 12 bytes would take 0xFFFFFFFC bytes, so this limit keeps the section's
  // length below 4 GB.
  if (structCount >= 0x15555555) return Fault("Too many structures (%d) in object. ", AsInt(structCount)), false;
  const uint64_t structEnd = 56 + 12 * structCount;
  // Equality rules out gaps and overlaps alike. With 3 structs the fields must start at 56 + 12 *
  // 3 = 92.
  if (fieldOffset != structEnd)
    return Fault("fieldOffset (%d) does not immediately follow structure location (%d). ", AsInt(fieldOffset),
                 AsInt(structEnd)),
           false;
  // As fieldOffset is now known to be the end of the structs, this proves that every struct record
  // lies inside the data. The same pair of checks repeats for each following section.
  if (size < fieldOffset)
    return Fault("fieldOffset (%d) larger than size (%d) (struct count (%d) is too large). ", AsInt(fieldOffset),
                 AsInt(size), AsInt(structCount)),
           false;
  if (fieldCount >= 0x15555555) return Fault("Too many fields (%d) in object. ", AsInt(fieldCount)), false;
  const uint64_t fieldEnd = fieldOffset + 12 * fieldCount;
  if (labelOffset != fieldEnd)
    return Fault("labelOffset (%d) does not immediately follow field location (%d). ", AsInt(labelOffset),
                 AsInt(fieldEnd)),
           false;
  if (size < labelOffset)
    return Fault("labelOffset (%d) larger than size (%d) (field count (%d) is too large). ", AsInt(labelOffset),
                 AsInt(size), AsInt(fieldCount)),
           false;
  // Labels take 16 bytes each, hence a different limit: 0x0FFFFFFF of them would take 0xFFFFFFF0
  // bytes.
  if (labelCount >= 0x0FFFFFFF) return Fault("Too many labels (%d) in object. ", AsInt(labelCount)), false;
  const uint64_t labelEnd = labelOffset + 16 * labelCount;
  if (dataOffset != labelEnd)
    return Fault("dataFieldOffset (%d) does not immediately follow label location (%d). ", AsInt(dataOffset),
                 AsInt(labelEnd)),
           false;
  if (size < dataOffset)
    return Fault("dataFieldOffset (%d) larger than size (%d) (label count (%d) is too large). ", AsInt(dataOffset),
                 AsInt(size), AsInt(labelCount)),
           false;
  // From here on the header gives sizes in bytes, not record counts, so nothing is multiplied and
  // no count limit is needed.
  const uint64_t dataEnd = dataOffset + dataSize;
  if (fieldIdxOffset != dataEnd)
    return Fault("dataLayoutFieldOffset (%d) does not immediately follow data field location (%d). ",
                 AsInt(fieldIdxOffset), AsInt(dataEnd)),
           false;
  if (size < fieldIdxOffset)
    return Fault("dataLayoutFieldOffset (%d) larger than size (%d) (data field size (%d) is too large). ",
                 AsInt(fieldIdxOffset), AsInt(size), AsInt(dataSize)),
           false;
  const uint64_t fieldIdxEnd = fieldIdxOffset + fieldIdxSize;
  if (listIdxOffset != fieldIdxEnd)
    return Fault("dataLayoutListOffset (%d) does not immediately follow data layout field location (%d). ",
                 AsInt(listIdxOffset), AsInt(fieldIdxEnd)),
           false;
  if (size < listIdxOffset)
    return Fault("dataLayoutListOffset (%d) larger than size (%d) (data layout field size (%d) is too large). ",
                 AsInt(listIdxOffset), AsInt(size), AsInt(fieldIdxSize)),
           false;
  const uint64_t expectedSize = listIdxOffset + listIdxSize;
  // The last section has to end exactly at the end of the data, so trailing bytes fail too. For
  // example 3 structs, 5 fields, 2 labels and sections of 20, 12 and 8 bytes give 56 + 36 + 60 +
  // 32 + 20 + 12 + 8 = 224.
  if (expectedSize != size)
    return Fault("Expected size of file (%d) does not match size (%d). ", AsInt(expectedSize), AsInt(size)), false;

  // Runs once the layout is proven but before the references are checked, so a fault found below
  // returns false with this call already made.
  SetUpView(const_cast<uint8_t*>(data));

  // Both counts are bounded by the data's size by now, so a forged count cannot ask for a huge
  // allocation. The marks persist across all records, which is how a second reference is noticed
  // wherever it comes from.
  std::vector<bool> structReferenced(structCount, false);
  std::vector<bool> fieldReferenced(fieldCount, false);
  // The top-level struct counts as taken from the start, so a field or list that names struct 0
  // fails as a duplicate. With one reference at most per struct, a walk down from struct 0 can
  // neither loop nor meet a struct twice.
  if (structCount) structReferenced[0] = true;

  for (uint64_t s = 0; s < structCount; ++s) {
    const uint8_t* record = data + structOffset + 12 * s;
    const uint32_t structData = ReadU32LE(record + 4);
    const uint32_t count = ReadU32LE(record + 8);
    // The data word means nothing without fields; the writer stores kNone there, which would fail
    // the range checks below.
    if (count == 0) continue;
    if (count > 15999) return Fault("structure idx (%d) has too many fields (%d).", AsInt(s), AsInt(count)), false;
    for (uint32_t j = 0; j < count; ++j) {
      uint64_t fieldIndex;
      // The meaning of the data word depends on the count: with one field it is the field's index
      // itself, with more it is a byte offset into the field indices.
      if (count == 1) {
        fieldIndex = structData;
        if (fieldIndex >= fieldCount)
          return Fault("structure idx (%d).  Field location surpasses fieldCount (%d >= %d). ", AsInt(s),
                       AsInt(fieldIndex), AsInt(fieldCount)),
                 false;
      } else {
        // With structData 8 and count 3 the slots are 8, 12 and 16, so the section needs at least
        // 20 bytes. The sum is made in 64 bits, as an offset near 0xFFFFFFFF would otherwise wrap
        // to a small one and pass.
        const uint64_t slot = static_cast<uint64_t>(structData) + 4ull * j;
        if (slot + 4 > fieldIdxSize)
          return Fault("structure idx (%d) accesses data field (%d) that goes past end of dataLayoutField "
                       "(%d + %d > %d).",
                       AsInt(s), AsInt(j), AsInt(slot), 4, AsInt(fieldIdxSize)),
                 false;
        fieldIndex = ReadU32LE(data + fieldIdxOffset + slot);
        if (fieldIndex >= fieldCount)
          return Fault("structure idx (%d) has data field (%d) that points to an invalid field (%d >= %d).",
                       AsInt(s), AsInt(j), AsInt(fieldIndex), AsInt(fieldCount)),
                 false;
      }
      // Catches a repeated index within one struct as well as two structs that share a field or a
      // whole block of indices.
      if (fieldReferenced[fieldIndex])
        return Fault("field id (%d) referenced more than once.", AsInt(fieldIndex)), false;
      fieldReferenced[fieldIndex] = true;
    }
  }

  // Returns false so that a caller can report and leave in one statement.
  auto dataFault = [&](uint64_t f, uint32_t type, uint64_t start, uint64_t needed) {
    Fault("field idx (%d).  For field type (%d), start location %d size %d ends before dataFieldCount: %d.",
          AsInt(f), AsInt(type), AsInt(start), AsInt(needed), AsInt(dataSize));
    return false;
  };
  // Start is relative to the field data section. Both arguments are 64 bits wide, so 0xFFFFFFFC +
  // 8 stays large and fails instead of wrapping to 4.
  auto inData = [&](uint64_t start, uint64_t needed) { return start + needed <= dataSize; };

  for (uint64_t f = 0; f < fieldCount; ++f) {
    const uint8_t* record = data + fieldOffset + 12 * f;
    const uint32_t type = ReadU32LE(record);
    const uint32_t labelIndex = ReadU32LE(record + 4);
    const uint32_t fieldData = ReadU32LE(record + 8);
    if (type > 15) return Fault("field idx (%d).  Invalid field type (%d > %d). ", AsInt(f), AsInt(type), 15), false;
    if (labelIndex >= labelCount)
      return Fault("field idx (%d).  Invalid label reference (%d >= %d). ", AsInt(f), AsInt(labelIndex),
                   AsInt(labelCount)),
             false;
    const uint8_t* fieldBytes = data + dataOffset;
    switch (type) {
      // The data word is a struct index here, and it shares its marks with the list elements
      // below: a struct may hang from one field or one list, not both.
      case kTypeStruct:
        if (fieldData >= structCount)
          return Fault("field idx (%d).  For field type (%d), structure index larger than count (%d >= %d).",
                       AsInt(f), AsInt(type), AsInt(fieldData), AsInt(structCount)),
                 false;
        if (structReferenced[fieldData])
          return Fault("struct (%d) was referenced more than once.", AsInt(fieldData)), false;
        structReferenced[fieldData] = true;
        break;
      case kTypeDword64:
      case kTypeInt64:
      case kTypeDouble:
        if (!inData(fieldData, 8)) return dataFault(f, type, fieldData, 8);
        break;
      case kTypeExoString:
      case kTypeBinary: {
        // The length word must be proven in range before it is read, and only then can the whole
        // value be checked. A string of 5 bytes at offset 10 needs 4 + 5 = 9 bytes, so dataSize
        // must be at least 19.
        if (!inData(fieldData, 4)) return dataFault(f, type, fieldData, 4);
        const uint64_t needed = 4ull + ReadU32LE(fieldBytes + fieldData);
        if (!inData(fieldData, needed)) return dataFault(f, type, fieldData, needed);
        break;
      }
      case kTypeResRef: {
        // The length is a single byte here, so one byte is checked first and the text after it
        // once its length is known.
        if (!inData(fieldData, 1)) return dataFault(f, type, fieldData, 1);
        const uint32_t length = fieldBytes[fieldData];
        if (length > 16)
          return Fault("field idx (%d).  For field type (%d), field is too large: (%d > %d).", AsInt(f), AsInt(type),
                       AsInt(length), 16),
                 false;
        if (!inData(fieldData, 1ull + length)) return dataFault(f, type, fieldData, 1ull + length);
        break;
      }
      case kTypeLocString: {
        if (!inData(fieldData, 4)) return dataFault(f, type, fieldData, 4);
        // The declared size leaves out its own 4 bytes, hence the 4 added in the range check.
        const uint64_t declared = ReadU32LE(fieldBytes + fieldData);
        if (!inData(fieldData, 4 + declared)) return dataFault(f, type, fieldData, 4 + declared);
        if (declared < 4)
          return Fault("field idx (%d).  For field type (%d), not enough data remaining to read string reference.",
                       AsInt(f), AsInt(type)),
                 false;
        if (declared < 8)
          return Fault("field idx (%d).  For field type (%d), not enough data remaining to read string counts.",
                       AsInt(f), AsInt(type)),
                 false;
        // Skips the size word and the string reference. The two checks above guarantee that these
        // 4 bytes belong to the value.
        const uint32_t stringCount = ReadU32LE(fieldBytes + fieldData + 8);
        if (stringCount > 254)
          return Fault("field idx (%d).  Localized String has too many translations (%d).", AsInt(f),
                       AsInt(stringCount)),
                 false;
        uint64_t cursor = static_cast<uint64_t>(fieldData) + 12;
        // Tracks the declared bytes not yet accounted for, while cursor follows the entries. One
        // string of 5 bytes declares 8 + 8 + 5 = 21, so left runs 13, 9, 5, 0 and cursor moves on
        // by 13.
        uint64_t left = declared - 8;
        for (uint32_t n = 0; n < stringCount; ++n) {
          if (left < 4)
            return Fault("field idx (%d).  For field type (%d), not enough data remaining to read string ID.",
                         AsInt(f), AsInt(type)),
                   false;
          left -= 4;
          if (left < 4)
            return Fault("field idx (%d).  For field type (%d), not enough data remaining to read string length.",
                         AsInt(f), AsInt(type)),
                   false;
          left -= 4;
          const uint32_t length = ReadU32LE(fieldBytes + cursor + 4);
          // Must come before the subtraction: left is unsigned and would wrap to a huge value,
          // letting later entries read past the section.
          if (length > left)
            return Fault("field idx (%d).  For field type (%d), not enough data remaining to read string of length "
                         "%d.",
                         AsInt(f), AsInt(type), AsInt(length)),
                   false;
          left -= length;
          cursor += 8ull + length;
        }
        // The entries must use up the declared size exactly, so neither padding nor hidden bytes
        // pass.
        if (left != 0)
          return Fault("field idx (%d).  For field type (%d), we have some string left over after validation.  %d "
                       "bytes remain.",
                       AsInt(f), AsInt(type), AsInt(left)),
                 false;
        break;
      }
      case kTypeList: {
        // The data word is a byte offset into the list indices, where a count is followed by that
        // many struct indices.
        if (fieldData + 4ull > listIdxSize)
          return Fault("field idx (%d).  For field type (%d), start location %d size %d ends before "
                       "dataLayoutListCount: %d.",
                       AsInt(f), AsInt(type), AsInt(fieldData), 4, AsInt(listIdxSize)),
                 false;
        const uint8_t* list = data + listIdxOffset + fieldData;
        const uint32_t count = ReadU32LE(list);
        // The check above keeps this subtraction from wrapping. With listIdxSize 20 and offset 4
        // there is room for (20 - 4 - 4) / 4 = 3 elements. Bounding the count here lets the loop
        // read every element without a range check of its own.
        const uint64_t possible = (listIdxSize - fieldData - 4) / 4;
        if (count > possible)
          return Fault("field idx (%d).  For field type (%d), structure count %d larger than possible number of "
                       "structures %d.",
                       AsInt(f), AsInt(type), AsInt(count), AsInt(possible)),
                 false;
        for (uint32_t i = 0; i < count; ++i) {
          const uint32_t element = ReadU32LE(list + 4 + 4ull * i);
          if (element >= structCount)
            return Fault("field idx (%d).  For field type (%d), structure at index %d (value %d) refers to invalid "
                         "structure (max: %d).",
                         AsInt(f), AsInt(type), AsInt(i), AsInt(element), AsInt(structCount)),
                   false;
          if (structReferenced[element])
            return Fault("struct id (%d) was referenced more than once.", AsInt(element)), false;
          structReferenced[element] = true;
        }
        break;
      }
      // For the remaining types the data word is not followed into any section, so the type and
      // label checks above are all they get.
      default:
        break;
    }
  }
  return true;
}
