#pragma once
// Builds DLG conversation files for tests through the project's GFF writer: entries, replies and
// their child references as laid out in the file, including references the reader must drop
// (indices out of range, missing fields) and files without some of the lists.
#include <cstdint>
#include <string>
#include <vector>

namespace krtest {

// One child reference (or starting reference) as stored.
struct DlgReference {
  uint32_t index = 0;
  bool isLink = false;       // the "IsChild" byte
  bool hasIndex = true;
  bool hasIsChild = true;
  std::string active;
  std::string linkComment;   // written when the reference is a link
};

struct DlgLine {
  std::string text;            // language 0
  uint32_t strRef = 0xFFFFFFFF;
  std::string speaker;         // entries only
  std::string script;
  std::string sound;
  std::string comment;
  std::string quest;
  uint32_t questEntry = 0;     // written when quest is not empty
  uint32_t delay = 0xFFFFFFFF;
  uint32_t animation = 0;
  uint8_t animLoop = 1;
  std::vector<DlgReference> children;  // in file order, top child first
};

struct DlgLayout {
  std::string fileType = "DLG ";
  uint32_t delayEntry = 0;
  uint32_t delayReply = 0;
  std::string endConversation;
  std::string endConverAbort;
  uint8_t preventZoomIn = 0;
  std::vector<DlgLine> entries;
  std::vector<DlgLine> replies;
  std::vector<DlgReference> starting;
  bool writeEntryList = true;
  bool writeReplyList = true;
  bool writeStartingList = true;
};

// A reference helper: a child that hangs here, or a link.
DlgReference Child(uint32_t index, const std::string& active = "");
DlgReference Link(uint32_t index, const std::string& linkComment = "", const std::string& active = "");

// Writes the layout to the file at a full path (Windows form).
bool WriteDlgFixture(const DlgLayout& layout, const std::string& path);

// A chain of `nodes` lines alternating entry, reply, entry, ... each the only child of the one
// before; the first entry is the only starting entry.
DlgLayout ChainLayout(uint32_t nodes);

// A layout of about `nodes` lines: a tree of a fixed fan-out with a link beside every few lines.
DlgLayout BushLayout(uint32_t nodes);

}  // namespace krtest
