#pragma once
// GFF resources: a tree of structs whose fields are typed values, structs and lists of structs.
// One object reads a file in place (a view of the resource's bytes) and also builds and writes one.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "exobase/gffwords_internal.h"
#include "exobase/res.h"

namespace gff {
struct FieldLookup;
class LabelCache;
class ListLayout;
}

// A struct handle: the struct's index in the struct section; the top-level struct is 0.
struct CResStruct {
  uint32_t m_nStructIndex = 0xFFFFFFFF;
};

// A list handle: the owning struct and the list field's label (NUL-padded, not terminated at 16).
// The list is looked up again by its label at every use, so the handle survives reallocation.
struct CResList {
  uint32_t m_nStructIndex = 0xFFFFFFFF;
  char m_szLabel[16] = {};
};

class CResGFF : public CRes {
 public:
  // GFF field type ids.
  enum FieldType : uint32_t {
    FIELD_BYTE = 0,
    FIELD_WORD = 2,
    FIELD_SHORT = 3,
    FIELD_DWORD = 4,
    FIELD_INT = 5,
    FIELD_FLOAT = 8,
    FIELD_CEXOSTRING = 10,
    FIELD_RESREF = 11,
    FIELD_CEXOLOCSTRING = 12,
    FIELD_BINARY = 13,
    FIELD_STRUCT = 14,
    FIELD_LIST = 15,
  };

  // An empty GFF to be built with CreateFile.
  CResGFF();
  // Reads the resource (resRef, type) as a copy of its own, also while another object holds it,
  // and keeps it demanded; test IsLoaded before reading.
  // The file type is recorded only; the file's own type is not compared with it.
  CResGFF(uint16_t type, const char* fileType, const CResRef& resRef);
  ~CResGFF() override;

  CResGFF(const CResGFF&) = delete;
  CResGFF& operator=(const CResGFF&) = delete;

  bool IsLoaded() const { return m_bLoaded; }

  // Reading. A null handle or label gives the result for a missing field. The inline ones read the
  // plain struct used last (see below) directly and hand every other case to the checked path.
  bool GetTopLevelStruct(CResStruct* pStruct);
  uint32_t GetStructID(const CResStruct* pStruct);
  uint32_t GetFieldCount(const CResStruct* pStruct);
  // By label when one is given, else by field index within the struct; 0xFFFFFFFF when absent.
  uint32_t GetFieldType(const CResStruct* pStruct, const char* label, uint32_t fieldIndex = 0);
  // A terminated copy of the label, valid until the next call; null when absent.
  const char* GetFieldLabel(const CResStruct* pStruct, uint32_t fieldIndex);

  uint8_t GetByte(const CResStruct* pStruct, const char* label, bool& found, uint8_t defaultValue = 0);
  uint16_t GetWord(const CResStruct* pStruct, const char* label, bool& found, uint16_t defaultValue = 0);
  int16_t GetShort(const CResStruct* pStruct, const char* label, bool& found, int16_t defaultValue = 0);
  uint32_t GetDword(const CResStruct* pStruct, const char* label, bool& found, uint32_t defaultValue = 0);
  int32_t GetInt(const CResStruct* pStruct, const char* label, bool& found, int32_t defaultValue = 0);
  float GetFloat(const CResStruct* pStruct, const char* label, bool& found, float defaultValue = 0.0f);
  CResRef GetResRef(const CResStruct* pStruct, const char* label, bool& found,
                    const CResRef& defaultValue = CResRef());
  CExoString GetString(const CResStruct* pStruct, const char* label, bool& found,
                       const CExoString& defaultValue = CExoString());
  // Without a default, a missing or broken field gives an empty string with no StrRef.
  CExoLocString GetLocString(const CResStruct* pStruct, const char* label, bool& found);
  CExoLocString GetLocString(const CResStruct* pStruct, const char* label, bool& found,
                             const CExoLocString& defaultValue);
  // Copies min(bufferSize, stored length) bytes and returns the buffer; else returns defaultValue.
  void* GetData(const CResStruct* pStruct, void* buffer, uint32_t bufferSize, const char* label, bool& found,
                void* defaultValue = nullptr);

  // The stored length of a binary field, for callers that size their buffer first.
  uint32_t GetDataLength(const CResStruct* pStruct, const char* label, bool& found);

  bool GetStruct(CResStruct* pChild, const CResStruct* pStruct, const char* label);
  bool GetList(CResList* pList, const CResStruct* pStruct, const char* label);
  uint32_t GetListCount(const CResList* pList);
  bool GetListElement(CResStruct* pElement, const CResList* pList, uint32_t index);

  // Writing. Every adding operation first turns a view into owned copies.
  bool CreateFile(CResStruct* pTopLevel, const char* fileType, const char* version);
  bool AddStruct(CResStruct* pChild, const CResStruct* pParent, const char* label, uint32_t structId);
  bool AddList(CResList* pList, const CResStruct* pStruct, const char* label);
  bool AddListElement(CResStruct* pElement, const CResList* pList, uint32_t structId);
  bool SetByte(const CResStruct* pStruct, uint8_t value, const char* label);
  bool SetWord(const CResStruct* pStruct, uint16_t value, const char* label);
  bool SetShort(const CResStruct* pStruct, int16_t value, const char* label);
  bool SetDword(const CResStruct* pStruct, uint32_t value, const char* label);
  bool SetInt(const CResStruct* pStruct, int32_t value, const char* label);
  bool SetFloat(const CResStruct* pStruct, float value, const char* label);
  bool SetResRef(const CResStruct* pStruct, const CResRef& value, const char* label);
  bool SetString(const CResStruct* pStruct, const CExoString& value, const char* label);
  bool SetLocString(const CResStruct* pStruct, const CExoLocString& value, const char* label);
  bool SetData(const CResStruct* pStruct, const void* data, uint32_t length, const char* label);

  // Writes to the file of an alias name ("WORKTEMP:door01") and resource type, or to a full path.
  // The bytes go to a temporary file beside the target, which replaces the target only when every
  // section was written whole; on failure the target is left as it was.
  bool WriteFile(const CExoString& aliasName, uint16_t resourceType);
  bool WriteFile(const char* path);

  // Sets up the view over the resource's bytes ("BIC " files are validated in full first).
  bool AfterRead() override;
  // Drops the view before the data is freed.
  bool BeforeFree() override;

 private:
  struct FieldRef {
    uint32_t index;
    uint32_t type;
    uint32_t data;
  };

  // Reader helpers; all bounds are checked against the current sections.
  uint32_t HeaderValue(uint32_t offset) const;
  void SetHeaderValue(uint32_t offset, uint32_t value);
  bool StructRecord(uint32_t structIndex, uint32_t& id, uint32_t& data, uint32_t& fieldCount) const;
  bool FieldIndexOf(uint32_t structIndex, uint32_t n, uint32_t& fieldIndex) const;
  bool FieldRecord(uint32_t fieldIndex, FieldRef& field) const;
  bool FindField(const CResStruct* pStruct, const char* label, FieldRef& field) const;
  bool FindPackedField(uint32_t structIndex, uint64_t wantedLow, uint64_t wantedHigh, FieldRef& field) const;
  // While viewing: records which structs around this one are plain (see gfffieldlookup_internal.h).
  void CheckStructs(uint32_t structIndex) const;
  // While viewing: true when the struct is plain, with it held in m_plainStruct.
  bool UsePlainStruct(uint32_t structIndex) const;
  bool LoadPlainStruct(uint32_t structIndex) const;
  bool MatchHintedField(uint32_t structIndex, uint64_t wantedLow, uint64_t wantedHigh, FieldRef& field) const;
  uint32_t PlainFieldIndex(uint32_t position) const;
  bool FindPackedList(uint32_t structIndex, uint64_t wantedLow, uint64_t wantedHigh, FieldRef& field,
                      uint32_t& count) const;
  // GetList with the label as two words, its 16 bytes as they are or packed: the hinted field when
  // TakeHintedPacked took it as a list (the words are then its label in the stored form), else the
  // list found once they are cut.
  bool GetRawList(CResList* pList, uint32_t structIndex, uint64_t rawLow, uint64_t rawHigh, bool hinted);
  // GetRawList when not hinted.
  bool GetCutList(CResList* pList, uint32_t structIndex, uint64_t rawLow, uint64_t rawHigh);
  // The count of a list field found by label (false when its count lies outside the list
  // indices); remembered while viewing.
  bool CountList(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, const FieldRef& field,
                 uint32_t& count) const;
  // While viewing: remembers the list whose field holds `listData`, found by this key, as the
  // recent list; false when its count lies outside the list indices.
  bool RememberList(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t listData) const;
  void ForgetLists();
  bool FindFieldOfType(const CResStruct* pStruct, const char* label, uint32_t type, FieldRef& field) const;
  bool FindFieldOfTypeChecked(const CResStruct* pStruct, const char* label, uint32_t type, FieldRef& field) const;
  // FindFieldOfTypeChecked with the label in its stored form.
  bool FindPackedFieldOfType(uint32_t structIndex, uint64_t wantedLow, uint64_t wantedHigh, uint32_t type,
                             FieldRef& field) const;
  // FindFieldOfTypeChecked with the label's 16 bytes read as two words, not yet cut at the first NUL.
  bool FindRawFieldOfType(uint32_t structIndex, uint64_t rawLow, uint64_t rawHigh, uint32_t type,
                          FieldRef& field) const;
  template <class T>
  T GetWordValue(const CResStruct* pStruct, const char* label, uint32_t type, bool& found, T defaultValue) const;
  // While viewing: whether the struct is the plain struct held.
  bool HoldsPlainStruct(const CResStruct* pStruct) const;
  // HoldsPlainStruct, else holds the struct when it was checked plain before.
  bool HoldPlainOrChecked(const CResStruct* pStruct) const;
  bool HoldCheckedStruct(uint32_t structIndex) const;
  void HoldPlainStruct(uint32_t structIndex, const uint8_t* record) const;
  const char* PlainFieldLabel(uint32_t position);
  // The field whose label was copied last, when its stored label and type are the ones wanted.
  bool TakeHintedPacked(const CResStruct* pStruct, uint64_t wantedLow, uint64_t wantedHigh, uint32_t type,
                        FieldRef& field) const;
  // The checked calls a walk may reach take the struct's index, not its handle: the caller's
  // handle then needs no address and stays in a register.
  uint32_t GetFieldCountChecked(uint32_t structIndex);
  uint32_t GetFieldTypeChecked(uint32_t structIndex, const char* label, uint32_t fieldIndex);
  const char* GetFieldLabelChecked(uint32_t structIndex, uint32_t fieldIndex);
  bool FieldDataRoom(uint32_t offset, const uint8_t*& value, uint64_t& room) const;
  bool SizedValue(uint32_t offset, const uint8_t*& bytes, uint32_t& length) const;
  // The value at `data` in the field data of a field found by label, with the getter's results.
  // Only the field's data word goes to the call, so the caller needs no other word of the field.
  CResRef ResRefValue(uint32_t data, bool& found, const CResRef& defaultValue) const;
  CExoString StringValue(uint32_t data, bool& found, const CExoString& defaultValue) const;
  // Reads the field into `result`, which may hold part of it when the field is broken.
  bool ReadLocString(uint32_t data, CExoLocString& result) const;
  void* DataValue(uint32_t data, void* buffer, uint32_t bufferSize, bool& found, void* defaultValue) const;
  bool FindList(const CResList* pList, FieldRef& field, uint32_t& count) const;
  bool FindWholeList(const CResList* pList, FieldRef& field, uint32_t& count) const;
  uint32_t GetListCountChecked(const CResList* pList);
  bool GetListElementChecked(CResStruct* pElement, const CResList* pList, uint32_t index);
  // A word of the list indices; the caller has checked that offset + 4 lies inside them.
  uint32_t ListWord(uint64_t offset) const;
  bool CheckBounds(const uint8_t* data, uint32_t size) const;
  bool ValidateBic(const uint8_t* data, uint32_t size);
  void SetUpView(uint8_t* data);
  void DropView();
  void FreeOwned();

  // Writer helpers.
  bool MakeOwnedCopies();  // inline: true at once when the copies exist
  bool CopyViewIntoOwned();
  void ReleaseBinding();
  bool ReserveRecords(uint8_t*& section, uint32_t& capacity, uint32_t& growth, uint32_t count,
                      uint32_t recordSize);
  bool ReserveBlock(uint8_t*& section, uint32_t& capacity, uint32_t& growth, uint32_t used,
                    uint32_t blockStart, uint32_t oldSize, uint32_t newSize, uint32_t& newStart);
  void PlaceBlock(uint8_t* section, uint32_t sizeHeaderOffset, uint32_t* leftBehind, uint32_t blockStart,
                  uint32_t oldSize, uint32_t newSize, uint32_t newStart);
  bool ReserveListRoom(uint32_t used, uint32_t blockStart, uint32_t oldSize, uint32_t newSize,
                       uint32_t& newStart);
  bool FlattenLists();
  bool FindBuiltList(const CResList* pList, FieldRef& field, uint32_t& count, int64_t& layoutList);
  // AddListElement's common case, inline; false with nothing changed when it does not apply.
  bool AddListElementFast(const CResList* pList, uint32_t structId, uint32_t& element);
  bool AddListElementChecked(CResStruct* pElement, const CResList* pList, uint32_t structId);
  bool SearchBuiltList(const CResList* pList, uint64_t low, uint64_t high, FieldRef& field, uint32_t& count,
                       int64_t& layoutList);
  bool AddStructRecord(uint32_t structId, uint32_t& structIndex);
  bool AddField(const CResStruct* pStruct, const char* label, uint32_t type, uint32_t data);
  bool AddFieldChecked(const CResStruct* pStruct, const char* label, uint32_t type, uint32_t data);
  // The simple setters' field: with a literal label, AddPackedFieldFast inline and every other case
  // (with nothing changed) left to the checked call; any other label is packed by the call.
  template <uint32_t kType>
  bool AddValue(const CResStruct* pStruct, const char* label, uint32_t data);
  bool AddLabeledValue(const CResStruct* pStruct, const char* label, uint32_t type, uint32_t data);
  bool AddPackedValueChecked(const CResStruct* pStruct, uint64_t labelLow, uint64_t labelHigh, uint32_t type,
                             uint32_t data);
  // AddStruct after the label, which is packed as for the setters; the fast path gives the new
  // struct's index, else kNone.
  bool AddLabeledStruct(CResStruct* pChild, const CResStruct* pParent, const char* label, uint32_t structId);
  uint32_t AddPackedStructFast(uint32_t parentIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t labelSlot,
                               uint32_t structId);
  bool AddPackedStructChecked(CResStruct* pChild, const CResStruct* pParent, uint64_t labelLow, uint64_t labelHigh,
                              uint32_t structId);
  // AddList after the label, which is packed as for AddStruct.
  bool AddLabeledList(CResList* pList, const CResStruct* pStruct, const char* label);
  bool AddPackedList(CResList* pList, uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t labelSlot);
  bool LookUpLabel(uint64_t labelLow, uint64_t labelHigh, uint32_t labelCount, uint32_t& labelIndex);
  // AddField with the label in its stored form; also gives the field's label index.
  bool AddPackedField(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t type, uint32_t data,
                      uint32_t& fieldIndex, uint32_t& labelIndex);
  // AddPackedField out of line, for callers whose fast path should keep its registers.
  bool AddPackedFieldChecked(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t type,
                             uint32_t data, uint32_t& fieldIndex, uint32_t& labelIndex);
  bool AddPackedFieldFast(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t type, uint32_t data,
                          uint32_t& fieldIndex, uint32_t& labelIndex, bool mayMove = true);
  bool AddPackedFieldFast(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t labelSlot,
                          uint32_t type, uint32_t data, uint32_t& fieldIndex, uint32_t& labelIndex, bool mayMove);
  // A new field whose value is a block of `length` bytes at the end of the field data, for the
  // caller to fill; null when nothing was added.
  uint8_t* AddFieldWithRoomFast(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t labelSlot,
                                uint32_t type, uint32_t length);
  template <class Fill>
  bool AddFilledFieldFast(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t labelSlot,
                          uint32_t type, uint32_t length, uint32_t room, Fill fill);
  uint8_t* AddFieldWithRoomChecked(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t type,
                                   uint32_t length);
  // The byte setters after the label, which is packed as for AddValue: inline for a literal, else
  // by the Labeled call. The Packed ones take the fast path and leave any other case to the Checked
  // ones.
  bool SetPackedResRef(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t labelSlot,
                       const CResRef& value);
  bool SetLabeledResRef(const CResStruct* pStruct, const CResRef& value, const char* label);
  bool SetResRefChecked(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, const CResRef& value);
  bool SetPackedString(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t labelSlot,
                       const CExoString& value);
  bool SetLabeledString(const CResStruct* pStruct, const CExoString& value, const char* label);
  bool SetStringChecked(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, const CExoString& value);
  bool SetPackedLocString(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t labelSlot,
                          const CExoLocString& value);
  bool SetLabeledLocString(const CResStruct* pStruct, const CExoLocString& value, const char* label);
  bool SetLocStringChecked(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, const CExoLocString& value);
  bool SetPackedData(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, uint32_t labelSlot,
                     const void* data, uint32_t length);
  bool SetLabeledData(const CResStruct* pStruct, const void* data, uint32_t length, const char* label);
  bool SetDataChecked(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, const void* data,
                      uint32_t length);
  void Compact();
  bool WriteToPath(const CExoString& path);

  uint32_t m_nStructGrowth = 110;
  uint32_t m_nFieldGrowth = 646;
  uint32_t m_nLabelGrowth = 98;
  uint32_t m_nFieldDataGrowth = 1836;
  uint32_t m_nFieldIndicesGrowth = 4052;
  uint32_t m_nListIndicesGrowth = 4052;

  uint8_t* m_pHeader = nullptr;  // into the resource's data when viewing, else owned
  uint8_t* m_pStructs = nullptr;
  uint32_t m_nStructCapacity = 0;
  uint8_t* m_pFields = nullptr;
  uint32_t m_nFieldCapacity = 0;
  uint8_t* m_pLabels = nullptr;
  uint32_t m_nLabelCapacity = 0;
  uint8_t* m_pFieldData = nullptr;
  uint32_t m_nFieldDataCapacity = 0;
  uint8_t* m_pFieldIndices = nullptr;
  uint32_t m_nFieldIndicesCapacity = 0;
  uint32_t m_nFieldIndicesLeftBehind = 0;
  uint8_t* m_pListIndices = nullptr;  // while building: the plain bytes in front of the layout's blocks
  uint32_t m_nListIndicesCapacity = 0;  // while building: the capacity the growth rules would give
  std::unique_ptr<gff::ListLayout> m_pListLayout;  // while building only
  std::unique_ptr<gff::LabelCache> m_pLabelCache;  // while building only
  uint32_t m_nListIndicesLeftBehind = 0;
  // The fields that the sections held when they became owned (a file as read), and after them, in
  // field order, the list fields added since, each with the layout's list it was made with (which
  // a compaction may have dropped since): compaction finds every list field from these.
  struct BuiltListField {
    uint32_t field;
    uint32_t list;
  };
  uint32_t m_nCopiedFields = 0;
  std::vector<BuiltListField> m_builtListFields;
  // The bytes of field indices the sections held when they became owned, until a compaction
  // gives every struct its own block: before that, structs may share blocks.
  uint32_t m_nCopiedFieldIndices = 0;

  // The lists found last, while viewing.
  struct ListMemo {
    uint64_t structIndex = ~0ull;  // none: no struct index compares equal
    uint64_t labelLow = 0;
    uint64_t labelHigh = 0;
    const uint8_t* elements = nullptr;  // its element words in the list indices
    uint32_t wholeCount = 0;  // its count when its elements lie inside the list indices, else 0
    uint32_t structCount = 0;  // the file's struct count, which its elements must stay below
  };
  mutable ListMemo m_listMemo[2];
  // The one found or remembered last, and the other.
  mutable ListMemo* m_pRecentList = &m_listMemo[0];
  mutable ListMemo* m_pOtherList = &m_listMemo[1];
  // The remembered list with this key, which becomes the recent one; null when none.
  const ListMemo* RecalledList(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh) const;
  // The remembered list of a handle made by GetList, whose label bytes are in the stored form.
  const ListMemo* RecalledHandle(const CResList* pList) const;
  // The plain struct used last, while viewing: its references were checked once, so reading its
  // fields needs no further bounds checks.
  struct PlainStruct {
    uint64_t index = ~0ull;  // none: no struct index compares equal
    uint32_t count = 0;
    uint32_t next = 0;  // where a search by label starts: after the field it found last
    // Its field indices; for a struct of one field, its record's data word, which is that index.
    const uint8_t* slots = nullptr;
    // What `hinted` becomes when a label is copied: its index, or none when some label of the
    // file is not NUL-padded (so a hinted label is NUL-padded, and equal raw words match it).
    uint64_t hintable = ~0ull;
    // The field of this struct whose label m_labelCopy holds, with its position, type and data: a
    // lookup by label tries it first. Only words are stored per field: a stored byte or pointer
    // could be the caller's, so the compiler would read every member again after it.
    uint64_t hinted = ~0ull;  // `hintable` once a label was copied
    uint32_t position = 0;
    uint32_t type = 0;
    uint32_t data = 0;
  };
  mutable PlainStruct m_plainStruct;
  mutable std::unique_ptr<gff::FieldLookup> m_pFieldLookup;  // while viewing, made at the first lookup
  mutable const uint8_t* m_pStructStates = nullptr;  // its struct states (gff::StructState), else null
  mutable uint32_t m_nStructStates = 0;
  // While viewing, once a struct was checked: 0 when every label of the file is NUL after its
  // first NUL, else all ones (ORed into a held struct's index, it makes the struct unhintable).
  mutable uint64_t m_nUnhintable = ~0ull;

  // GetFieldLabel's copy, written as two words: the 16 stored bytes and the terminating NUL.
  struct LabelCopy {
    uint64_t low = 0;
    uint64_t high = 0;
    char end = 0;
  };
  mutable LabelCopy m_labelCopy;
  const char* CopyLabel(const uint8_t* stored) const;
  char m_szFileType[4] = {};
  bool m_bViewing = false;
  bool m_bLoaded = false;
  bool m_bDemanded = false;
};

// ---- reading: the inline paths ----

inline bool CResGFF::HoldsPlainStruct(const CResStruct* pStruct) const {
  // Only a view holds a plain struct: dropping the view resets it.
  return pStruct && m_plainStruct.index == pStruct->m_nStructIndex;
}

inline void CResGFF::HoldPlainStruct(uint32_t structIndex, const uint8_t* record) const {
  PlainStruct& plain = m_plainStruct;
  const uint32_t data = gff::ReadU32LE(record + 4);
  const uint32_t count = gff::ReadU32LE(record + 8);
  plain.index = structIndex;
  plain.hintable = structIndex | m_nUnhintable;
  plain.hinted = ~0ull;
  plain.count = count;
  plain.next = 0;
  plain.slots = count > 1 ? m_pFieldIndices + data : record + 4;
}

inline bool CResGFF::HoldCheckedStruct(uint32_t structIndex) const {
  if (structIndex >= m_nStructStates || m_pStructStates[structIndex] != gff::kStructPlain) return false;
  HoldPlainStruct(structIndex, m_pStructs + static_cast<size_t>(structIndex) * gff::kStructRecordSize);
  return true;
}

inline bool CResGFF::HoldPlainOrChecked(const CResStruct* pStruct) const {
  return HoldsPlainStruct(pStruct) || (pStruct && HoldCheckedStruct(pStruct->m_nStructIndex));
}

inline uint32_t CResGFF::PlainFieldIndex(uint32_t position) const {
  return gff::ReadU32LE(m_plainStruct.slots + 4u * static_cast<size_t>(position));
}

inline const char* CResGFF::CopyLabel(const uint8_t* stored) const {
  uint64_t low, high;
  std::memcpy(&low, stored, 8);
  std::memcpy(&high, stored + 8, 8);
  m_labelCopy.low = low;
  m_labelCopy.high = high;
  return reinterpret_cast<const char*>(&m_labelCopy);
}

inline const char* CResGFF::PlainFieldLabel(uint32_t position) {
  PlainStruct& plain = m_plainStruct;
  if (position >= plain.count) return nullptr;
  const uint32_t fieldIndex = PlainFieldIndex(position);
  const uint8_t* record = m_pFields + static_cast<size_t>(fieldIndex) * gff::kFieldRecordSize;
  plain.hinted = plain.hintable;
  plain.position = position;
  plain.type = gff::ReadU32LE(record);
  plain.data = gff::ReadU32LE(record + 8);
  return CopyLabel(m_pLabels + static_cast<size_t>(gff::ReadU32LE(record + 4)) * gff::kLabelSize);
}

// In a plain struct a label matches at most one field, so a match here is the first match; when
// it does not match, the checked path searches.
inline bool CResGFF::TakeHintedPacked(const CResStruct* pStruct, uint64_t wantedLow, uint64_t wantedHigh,
                                      uint32_t type, FieldRef& field) const {
  const PlainStruct& plain = m_plainStruct;
  if (!pStruct || plain.hinted != pStruct->m_nStructIndex || plain.type != type) [[unlikely]]
    return false;
  if (m_labelCopy.low != wantedLow || m_labelCopy.high != wantedHigh) [[unlikely]]
    return false;
  field = {PlainFieldIndex(plain.position), type, plain.data};
  return true;
}

// A label in an array of 16 bytes or more (a walk's copy of GetFieldLabel's result) is read here
// as two words, so its address goes to no call: the compiler then knows that writing it leaves the
// reader's members as they were. A hinted field's stored label is NUL-padded, so equal raw words
// match it.
inline bool CResGFF::FindFieldOfType(const CResStruct* pStruct, const char* label, uint32_t type,
                                     FieldRef& field) const {
  if (!gff::LabelFillsWords(label) || !label) return FindFieldOfTypeChecked(pStruct, label, type, field);
  uint64_t wantedLow, wantedHigh;
  std::memcpy(&wantedLow, label, 8);
  std::memcpy(&wantedHigh, label + 8, 8);
  if (TakeHintedPacked(pStruct, wantedLow, wantedHigh, type, field)) [[likely]]
    return true;
  // Found into a copy: `field` then never has its address taken, and the fields the caller does
  // not read are not stored on the hinted path.
  FieldRef found;
  if (!pStruct || !FindRawFieldOfType(pStruct->m_nStructIndex, wantedLow, wantedHigh, type, found)) return false;
  field = found;
  return true;
}

inline uint32_t CResGFF::GetFieldCount(const CResStruct* pStruct) {
  if (HoldPlainOrChecked(pStruct)) return m_plainStruct.count;
  return pStruct ? GetFieldCountChecked(pStruct->m_nStructIndex) : gff::kNone;
}

// A walk asks for a field's label and then its type: the type is the one the label read.
inline uint32_t CResGFF::GetFieldType(const CResStruct* pStruct, const char* label, uint32_t fieldIndex) {
  const PlainStruct& plain = m_plainStruct;
  // Read ahead of the test, the type goes to the caller's switch in a register.
  const uint32_t type = plain.type;
  if (!label && pStruct && plain.hinted == pStruct->m_nStructIndex && plain.position == fieldIndex) [[likely]]
    return type;
  return pStruct ? GetFieldTypeChecked(pStruct->m_nStructIndex, label, fieldIndex) : gff::kNone;
}

inline const char* CResGFF::GetFieldLabel(const CResStruct* pStruct, uint32_t fieldIndex) {
  // A walk reads the fields of the struct held: that path goes straight through.
  if (__builtin_expect(HoldsPlainStruct(pStruct), 1)) return PlainFieldLabel(fieldIndex);
  if (!pStruct) return nullptr;
  if (HoldCheckedStruct(pStruct->m_nStructIndex)) return PlainFieldLabel(fieldIndex);
  return GetFieldLabelChecked(pStruct->m_nStructIndex, fieldIndex);
}

// The value of a field of one of the word-sized types, cut to T (a float keeps its bits).
template <class T>
inline T CResGFF::GetWordValue(const CResStruct* pStruct, const char* label, uint32_t type, bool& found,
                               T defaultValue) const {
  FieldRef field;
  found = FindFieldOfType(pStruct, label, type, field);
  if (!found) return defaultValue;
  if constexpr (std::is_same_v<T, float>) return std::bit_cast<float>(field.data);
  else return static_cast<T>(field.data);
}

inline uint8_t CResGFF::GetByte(const CResStruct* pStruct, const char* label, bool& found, uint8_t defaultValue) {
  return GetWordValue(pStruct, label, FIELD_BYTE, found, defaultValue);
}

inline uint16_t CResGFF::GetWord(const CResStruct* pStruct, const char* label, bool& found, uint16_t defaultValue) {
  return GetWordValue(pStruct, label, FIELD_WORD, found, defaultValue);
}

inline int16_t CResGFF::GetShort(const CResStruct* pStruct, const char* label, bool& found, int16_t defaultValue) {
  return GetWordValue(pStruct, label, FIELD_SHORT, found, defaultValue);
}

inline uint32_t CResGFF::GetDword(const CResStruct* pStruct, const char* label, bool& found, uint32_t defaultValue) {
  return GetWordValue(pStruct, label, FIELD_DWORD, found, defaultValue);
}

inline int32_t CResGFF::GetInt(const CResStruct* pStruct, const char* label, bool& found, int32_t defaultValue) {
  return GetWordValue(pStruct, label, FIELD_INT, found, defaultValue);
}

inline float CResGFF::GetFloat(const CResStruct* pStruct, const char* label, bool& found, float defaultValue) {
  return GetWordValue(pStruct, label, FIELD_FLOAT, found, defaultValue);
}

inline bool CResGFF::GetStruct(CResStruct* pChild, const CResStruct* pStruct, const char* label) {
  FieldRef field;
  if (!pChild || !FindFieldOfType(pStruct, label, FIELD_STRUCT, field)) return false;
  pChild->m_nStructIndex = field.data;
  return true;
}

// The value at `offset` in the field data and the bytes it may use from there.
inline bool CResGFF::FieldDataRoom(uint32_t offset, const uint8_t*& value, uint64_t& room) const {
  const uint32_t size = gff::ReadU32LE(m_pHeader + gff::kFieldDataSize);
  if (!m_pFieldData || offset >= size) return false;
  value = m_pFieldData + offset;
  room = size - offset;
  return true;
}

// The bytes of the value at `offset` that starts with its 32-bit length, when all of them lie in
// the field data.
inline bool CResGFF::SizedValue(uint32_t offset, const uint8_t*& bytes, uint32_t& length) const {
  const uint8_t* value;
  uint64_t room;
  if (!FieldDataRoom(offset, value, room) || room < 4) return false;
  length = gff::ReadU32LE(value);
  if (4ull + length > room) return false;
  bytes = value + 4;
  return true;
}

// The readers of a text, a name and binary data are inline: the value is then built in the caller's
// result, the copy knows the caller's buffer, and a call cost a good part of the reading. A localized
// string is read out of line (resgff.cpp) into the caller's result: inline, its loop kept its
// values on the stack.
inline CExoString CResGFF::StringValue(uint32_t data, bool& found, const CExoString& defaultValue) const {
  found = false;
  const uint8_t* bytes;
  uint32_t length;
  if (!SizedValue(data, bytes, length)) return defaultValue;
  found = true;
  // Bounded copy: the constructor stops early at a NUL, never reads past `length`.
  return CExoString(reinterpret_cast<const char*>(bytes), static_cast<int>(length));
}

inline CResRef CResGFF::ResRefValue(uint32_t data, bool& found, const CResRef& defaultValue) const {
  found = false;
  const uint8_t* value;
  uint64_t room;
  if (!FieldDataRoom(data, value, room)) return defaultValue;
  const uint32_t length = value[0];
  if (length > 16 || 1ull + length > room) return defaultValue;
  found = true;
  // The stored name up to its length or its first NUL, NUL-padded: what the length-taking
  // constructor keeps, without counting it again.
  char name[16];
  if (std::endian::native == std::endian::little && room > 16) {
    // The 16 bytes after the length, ANDed with a run of as many 0xFF bytes as are kept.
    alignas(16) static constexpr uint8_t kKeepBytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The top bit of every byte that is 0, up to the first such byte (the bits above may be wrong).
    auto zeroFlags = [](uint64_t word) { return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull; };
    uint64_t low, high;
    std::memcpy(&low, value + 1, 8);
    std::memcpy(&high, value + 9, 8);
    const uint32_t lowNul = static_cast<uint32_t>(std::countr_zero(zeroFlags(low))) / 8;
    const uint32_t firstNul = lowNul < 8 ? lowNul : 8 + static_cast<uint32_t>(std::countr_zero(zeroFlags(high))) / 8;
    const uint8_t* keep = kKeepBytes + 16 - (firstNul < length ? firstNul : length);
    for (int i = 0; i < 16; ++i) name[i] = static_cast<char>(value[1 + i] & keep[i]);
    return CResRef(name);
  }
  std::memset(name, 0, sizeof name);
  for (uint32_t i = 0; i < length && value[1 + i] != 0; ++i) name[i] = static_cast<char>(value[1 + i]);
  return CResRef(name);
}

inline void* CResGFF::DataValue(uint32_t data, void* buffer, uint32_t bufferSize, bool& found,
                                void* defaultValue) const {
  found = false;
  const uint8_t* bytes;
  uint32_t length;
  if (!SizedValue(data, bytes, length)) return defaultValue;
  const uint32_t copied = length < bufferSize ? length : bufferSize;
  gff::CopyShortBytes(static_cast<uint8_t*>(buffer), bytes, copied);
  found = true;
  return buffer;
}

// Always inlined, as the other getters are without it: out of line, the label's array is not seen.
[[gnu::always_inline]] inline CResRef CResGFF::GetResRef(const CResStruct* pStruct, const char* label, bool& found,
                                                         const CResRef& defaultValue) {
  FieldRef field;
  if (FindFieldOfType(pStruct, label, FIELD_RESREF, field)) return ResRefValue(field.data, found, defaultValue);
  found = false;
  return defaultValue;
}

inline CExoString CResGFF::GetString(const CResStruct* pStruct, const char* label, bool& found,
                                     const CExoString& defaultValue) {
  FieldRef field;
  if (FindFieldOfType(pStruct, label, FIELD_CEXOSTRING, field)) return StringValue(field.data, found, defaultValue);
  found = false;
  return defaultValue;
}

// One named result on every path, so it is built in place of the returned value.
inline CExoLocString CResGFF::GetLocString(const CResStruct* pStruct, const char* label, bool& found) {
  CExoLocString result;
  FieldRef field;
  found = FindFieldOfType(pStruct, label, FIELD_CEXOLOCSTRING, field) && ReadLocString(field.data, result);
  if (!found) result = CExoLocString();
  return result;
}

inline CExoLocString CResGFF::GetLocString(const CResStruct* pStruct, const char* label, bool& found,
                                           const CExoLocString& defaultValue) {
  CExoLocString result;
  FieldRef field;
  found = FindFieldOfType(pStruct, label, FIELD_CEXOLOCSTRING, field) && ReadLocString(field.data, result);
  if (!found) result = defaultValue;
  return result;
}

inline void* CResGFF::GetData(const CResStruct* pStruct, void* buffer, uint32_t bufferSize, const char* label,
                              bool& found, void* defaultValue) {
  FieldRef field;
  if (buffer && FindFieldOfType(pStruct, label, FIELD_BINARY, field))
    return DataValue(field.data, buffer, bufferSize, found, defaultValue);
  found = false;
  return defaultValue;
}

// A view never changes, so a list found lately is found again without a search: walking a list
// asks for it once for its count and once for every element, and a list of lists comes back to
// the outer list after every inner one.
inline const CResGFF::ListMemo* CResGFF::RecalledList(uint32_t structIndex, uint64_t labelLow,
                                                      uint64_t labelHigh) const {
  auto matches = [&](const ListMemo* memo) {
    return memo->structIndex == structIndex && memo->labelLow == labelLow && memo->labelHigh == labelHigh;
  };
  ListMemo* const recent = m_pRecentList;
  if (matches(recent)) return recent;
  ListMemo* const other = m_pOtherList;
  if (!matches(other)) return nullptr;
  m_pRecentList = other;
  m_pOtherList = recent;
  return other;
}

inline const CResGFF::ListMemo* CResGFF::RecalledHandle(const CResList* pList) const {
  uint64_t labelLow, labelHigh;
  std::memcpy(&labelLow, pList->m_szLabel, 8);
  std::memcpy(&labelHigh, pList->m_szLabel + 8, 8);
  return RecalledList(pList->m_nStructIndex, labelLow, labelHigh);
}

inline bool CResGFF::RememberList(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh,
                                  uint32_t listData) const {
  const uint32_t listIndicesSize = gff::ReadU32LE(m_pHeader + gff::kListIndicesSize);
  if (!m_pListIndices || listData + 4ull > listIndicesSize) return false;
  ListMemo* memo = m_pRecentList;
  if (memo->structIndex == structIndex && memo->labelLow == labelLow && memo->labelHigh == labelHigh) return true;
  // The new list takes the place of the one used less recently, which may be this list already:
  // then it is written again as it was.
  memo = m_pOtherList;
  m_pOtherList = m_pRecentList;
  m_pRecentList = memo;
  const uint32_t count = gff::ReadU32LE(m_pListIndices + listData);
  memo->structIndex = structIndex;
  memo->labelLow = labelLow;
  memo->labelHigh = labelHigh;
  memo->elements = m_pListIndices + listData + 4;
  memo->wholeCount = listData + 4ull + 4ull * count <= listIndicesSize ? count : 0;
  memo->structCount = gff::ReadU32LE(m_pHeader + gff::kStructCount);
  return true;
}

inline bool CResGFF::GetList(CResList* pList, const CResStruct* pStruct, const char* label) {
  if (!pList || !pStruct || !label) return false;
  uint64_t wantedLow, wantedHigh;
  FieldRef field;
  if (gff::LabelFillsWords(label)) {
    // As in FindFieldOfType: the hinted label's raw words are its stored form.
    std::memcpy(&wantedLow, label, 8);
    std::memcpy(&wantedHigh, label + 8, 8);
  } else {
    gff::PackLabelWords(label, wantedLow, wantedHigh);
  }
  return GetRawList(pList, pStruct->m_nStructIndex, wantedLow, wantedHigh,
                    TakeHintedPacked(pStruct, wantedLow, wantedHigh, FIELD_LIST, field));
}

// A remembered list is read while viewing, where the list indices are the file's.
inline uint32_t CResGFF::GetListCount(const CResList* pList) {
  if (const ListMemo* memo = pList ? RecalledHandle(pList) : nullptr) return memo->wholeCount;
  return GetListCountChecked(pList);
}

inline bool CResGFF::GetListElement(CResStruct* pElement, const CResList* pList, uint32_t index) {
  if (!pElement) return false;
  const ListMemo* memo = pList ? RecalledHandle(pList) : nullptr;
  if (!memo) return GetListElementChecked(pElement, pList, index);
  if (index >= memo->wholeCount) return false;
  const uint32_t structIndex = gff::ReadU32LE(memo->elements + 4 * static_cast<size_t>(index));
  if (structIndex >= memo->structCount) return false;
  pElement->m_nStructIndex = structIndex;
  return true;
}

// ---- writing: the simple setters and structs ----

#include "exobase/gfffieldwriter_internal.h"

// A literal label folds to two constants here, and its label cache slot to a fixed place; any other
// label is packed by the call. The setters are always inlined, so that the literal reaches
// PackKnownLabel. The common case then costs no call.
template <uint32_t kType>
[[gnu::always_inline]] inline bool CResGFF::AddValue(const CResStruct* pStruct, const char* label, uint32_t data) {
  if (!pStruct || !label) return false;
  uint64_t low, high;
  if (gff::PackKnownLabel(label, low, high)) {
    uint32_t fieldIndex, labelIndex;
    return AddPackedFieldFast(pStruct->m_nStructIndex, low, high, gff::LabelCacheSlot(low, high), kType, data,
                              fieldIndex, labelIndex, false) ||
           AddPackedValueChecked(pStruct, low, high, kType, data);
  }
  return AddLabeledValue(pStruct, label, kType, data);
}

[[gnu::always_inline]] inline bool CResGFF::AddStruct(CResStruct* pChild, const CResStruct* pParent, const char* label,
                                                      uint32_t structId) {
  if (!pChild || !pParent || !label) return false;
  uint64_t low, high;
  if (gff::PackKnownLabel(label, low, high)) {
    const uint32_t index =
        AddPackedStructFast(pParent->m_nStructIndex, low, high, gff::LabelCacheSlot(low, high), structId);
    if (index != gff::kNone) {
      pChild->m_nStructIndex = index;
      return true;
    }
    return AddPackedStructChecked(pChild, pParent, low, high, structId);
  }
  return AddLabeledStruct(pChild, pParent, label, structId);
}

[[gnu::always_inline]] inline bool CResGFF::AddList(CResList* pList, const CResStruct* pStruct, const char* label) {
  if (!pList || !pStruct || !label) return false;
  uint64_t low, high;
  if (gff::PackKnownLabel(label, low, high))
    return AddPackedList(pList, pStruct->m_nStructIndex, low, high, gff::LabelCacheSlot(low, high));
  return AddLabeledList(pList, pStruct, label);
}

// The common case of appending to a list costs no call.
[[gnu::always_inline]] inline bool CResGFF::AddListElement(CResStruct* pElement, const CResList* pList,
                                                           uint32_t structId) {
  if (pElement && pList && AddListElementFast(pList, structId, pElement->m_nStructIndex)) return true;
  return AddListElementChecked(pElement, pList, structId);
}

[[gnu::always_inline]] inline bool CResGFF::SetByte(const CResStruct* pStruct, uint8_t value, const char* label) {
  return AddValue<FIELD_BYTE>(pStruct, label, value);
}

[[gnu::always_inline]] inline bool CResGFF::SetWord(const CResStruct* pStruct, uint16_t value, const char* label) {
  return AddValue<FIELD_WORD>(pStruct, label, value);
}

[[gnu::always_inline]] inline bool CResGFF::SetShort(const CResStruct* pStruct, int16_t value, const char* label) {
  return AddValue<FIELD_SHORT>(pStruct, label, static_cast<uint32_t>(static_cast<int32_t>(value)));
}

[[gnu::always_inline]] inline bool CResGFF::SetDword(const CResStruct* pStruct, uint32_t value, const char* label) {
  return AddValue<FIELD_DWORD>(pStruct, label, value);
}

[[gnu::always_inline]] inline bool CResGFF::SetInt(const CResStruct* pStruct, int32_t value, const char* label) {
  return AddValue<FIELD_INT>(pStruct, label, static_cast<uint32_t>(value));
}

[[gnu::always_inline]] inline bool CResGFF::SetFloat(const CResStruct* pStruct, float value, const char* label) {
  return AddValue<FIELD_FLOAT>(pStruct, label, std::bit_cast<uint32_t>(value));
}

// The byte setters: a literal label folds here as in AddValue; their values are copied out of line.
[[gnu::always_inline]] inline bool CResGFF::SetResRef(const CResStruct* pStruct, const CResRef& value,
                                                      const char* label) {
  uint64_t low, high;
  if (pStruct && label && gff::PackKnownLabel(label, low, high))
    return SetPackedResRef(pStruct->m_nStructIndex, low, high, gff::LabelCacheSlot(low, high), value);
  return SetLabeledResRef(pStruct, value, label);
}

[[gnu::always_inline]] inline bool CResGFF::SetString(const CResStruct* pStruct, const CExoString& value,
                                                      const char* label) {
  uint64_t low, high;
  if (pStruct && label && gff::PackKnownLabel(label, low, high))
    return SetPackedString(pStruct->m_nStructIndex, low, high, gff::LabelCacheSlot(low, high), value);
  return SetLabeledString(pStruct, value, label);
}

[[gnu::always_inline]] inline bool CResGFF::SetLocString(const CResStruct* pStruct, const CExoLocString& value,
                                                         const char* label) {
  uint64_t low, high;
  if (pStruct && label && gff::PackKnownLabel(label, low, high))
    return SetPackedLocString(pStruct->m_nStructIndex, low, high, gff::LabelCacheSlot(low, high), value);
  return SetLabeledLocString(pStruct, value, label);
}

[[gnu::always_inline]] inline bool CResGFF::SetData(const CResStruct* pStruct, const void* data, uint32_t length,
                                                    const char* label) {
  uint64_t low, high;
  if (pStruct && label && gff::PackKnownLabel(label, low, high))
    return SetPackedData(pStruct->m_nStructIndex, low, high, gff::LabelCacheSlot(low, high), data, length);
  return SetLabeledData(pStruct, data, length, label);
}
