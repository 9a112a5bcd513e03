/*
 * Copies conversation lines and counts their words. Clone makes an empty node of its own kind and
 * fills it through Assign, which copies the payload's contents and not its pointer, so the two
 * nodes do not share a payload. Word counts run over the editing language's own text in place when
 * there is one, and otherwise over a copy of the fallback text.
 */
#include "conversation/dialogue.h"

#include "services/tlkstrings.h"

void TDialogue::Assign(const TDialogue& other) {
  if (&other == this) return;
  Text = other.Text;
  Active = other.Active;
  Script = other.Script;
  Sound = other.Sound;
  Delay = other.Delay;
  Animation = other.Animation;
  AnimLoop = other.AnimLoop;
  Comment = other.Comment;
  Speaker = other.Speaker;
  Quest = other.Quest;
  QuestEntry = other.QuestEntry;
}

SyncStruct::SyncStruct() : Dialogue(std::make_unique<TDialogue>()) {}

SyncStruct::SyncStruct(std::unique_ptr<TDialogue> dialogue, int32_t parent, int32_t order, bool isReply)
    : Dialogue(dialogue ? std::move(dialogue) : std::make_unique<TDialogue>()),
      Order(order),
      Parent(parent),
      IsReply(isReply) {}

SyncStruct::~SyncStruct() = default;

// Writes `Parent` and `Order` directly, so the receiver must not be in a list yet: its child index
// would not follow. The receiver's owner and index there stay as they are.
void SyncStruct::Assign(const SyncStruct& other) {
  if (&other == this) return;
  Dialogue->Assign(*other.Dialogue);
  Order = other.Order;
  Parent = other.Parent;
  IsReply = other.IsReply;
}

std::unique_ptr<SyncStruct> SyncStruct::Clone() const {
  auto copy = std::make_unique<SyncStruct>();
  copy->Assign(*this);
  return copy;
}

void LinkSyncStruct::Assign(const SyncStruct& other) {
  SyncStruct::Assign(other);
  // A source that is no link has no target to give, so the present one stays.
  if (const LinkSyncStruct* link = other.AsLink()) Target = link->Target;
}

std::unique_ptr<SyncStruct> LinkSyncStruct::Clone() const {
  auto copy = std::make_unique<LinkSyncStruct>();
  copy->Assign(*this);
  return copy;
}

std::unique_ptr<SyncStruct> TTreeLink::Clone() const {
  auto copy = std::make_unique<TTreeLink>();
  copy->Assign(*this);
  // Assign does not cover these two fields. Both copies then point at the same tree node.
  copy->LinkNode = LinkNode;
  copy->WordCount = WordCount;
  return copy;
}

int32_t CountTextWords(const CExoString& text) {
  int32_t words = 0;
  bool inWord = false;
  const char* const begin = text.Text();
  const char* const end = begin + text.GetLength();
  for (const char* at = begin; at != end; ++at) {
    const bool separator = *at == ' ' || *at == '\n';
    // A word counts at its first character, so repeated blanks add nothing: "go  on" gives 2.
    if (!separator && !inWord) ++words;
    inWord = !separator;
  }
  return words;
}

// The result points into `text`, so it must not outlive that entry.
const CExoString* OwnText(const CExoLocString& text, int32_t language) {
  // The id of the language's gender 0 entry, the first one GetText looks for.
  const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(language) * 2u);
  for (int32_t i = 0; i < text.GetStringCount(); ++i) {
    int32_t at;
    const CExoString* own = text.StringAt(i, at);
    if (at == id) return own;
  }
  return nullptr;
}

CExoString GetDialogueText(const TDialogue* dialogue) {
  CExoString text;
  if (dialogue) dialogue->Text.GetText(EditingLanguage, text, 0, true);
  return text;
}

int32_t CountDialogueWords(const TDialogue* dialogue) {
  if (!dialogue) return 0;
  if (const CExoString* own = OwnText(dialogue->Text, EditingLanguage)) return CountTextWords(*own);
  return CountTextWords(GetDialogueText(dialogue));
}
