// dlgdump: prints a conversation (DLG) file as an indented tree in display order, top child first,
// and optionally writes it again under another name in the same folder, so that the format can be
// checked by hand. The file's folder stands in for the module work folder.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "plat/sys/paths.h"

namespace {

// Returns 2 so that main can pass it straight on as the exit status. Failures with the folder or
// the files give 1 instead.
int Usage() {
  std::fprintf(stderr, "usage: dlgdump FILE.dlg [--rewrite NAME]\n");
  return 2;
}

// Printable form of stored text: control and non-ASCII bytes as \xNN.
std::string Escaped(const CExoString& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const uint8_t c = text[i];
    // The backslash and the double quote are escaped as well, because the callers put the result
    // between quotes and a literal \x in the text must not look like an escape. A quote comes out
    // as \x22, a line feed as \x0A.
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out;
}

std::string ResRefText(const CResRef& resRef) { return resRef.CopyToString().Text(); }

// The fields of a line that differ from a new line's.
std::string Fields(const TDialogue& line, bool isLink) {
  std::string out;
  // Each field brings its own leading space, so the result can be appended directly to a printed
  // line and is empty when nothing differs.
  auto add = [&out](const std::string& field) { out += " " + field; };
  if (!line.Active.IsEmpty()) add("active=" + ResRefText(line.Active));
  if (!line.Comment.IsEmpty()) add((isLink ? "linkcomment=\"" : "comment=\"") + Escaped(line.Comment) + "\"");
  // A link shows only its condition and its comment; the fields below are printed for real nodes
  // alone.
  if (isLink) return out;
  if (!line.Speaker.IsEmpty()) add("speaker=" + Escaped(line.Speaker));
  if (!line.Script.IsEmpty()) add("script=" + ResRefText(line.Script));
  if (!line.Sound.IsEmpty()) add("sound=" + ResRefText(line.Sound));
  // The default is -1, so a delay of 0 is printed.
  if (line.Delay != -1) add("delay=" + std::to_string(line.Delay));
  if (line.Animation != 0) add("animation=" + std::to_string(line.Animation));
  if (!line.AnimLoop) add("noloop");
  if (!line.Quest.IsEmpty()) add("quest=" + Escaped(line.Quest) + "/" + std::to_string(line.QuestEntry));
  if (line.Text.StrRef != CExoLocString::kNoStrRef) add("strref=" + std::to_string(line.Text.StrRef));
  return out;
}

void Print(const TDataFile& file) {
  std::printf("DelayEntry %u DelayReply %u EndConversation \"%s\" EndConverAbort \"%s\" PreventZoomIn %d\n",
              file.DelayEntry, file.DelayReply, ResRefText(file.EndConversation).c_str(),
              ResRefText(file.EndConverAbort).c_str(), file.PreventZoomIn ? 1 : 0);
  std::printf("%d entries and %d replies with their links, %d words\n", file.Entries.Count(),
              file.Replies.Count(), file.CountWords());
  struct Pending {
    const SyncStruct* node;
    size_t depth;
  };
  // An explicit stack: conversations can be deeper than the call stack.
  std::vector<Pending> stack;
  std::vector<SyncStruct*> children;
  file.GetChildren(nullptr, &children);
  // The stack hands back the last child pushed first: of children {a, b}, b and its whole subtree
  // print before a. The order GetChildren fills in is therefore reversed in the output, here and
  // in the loop below.
  for (const SyncStruct* child : children) stack.push_back({child, 0});
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    const TDialogueList& list = next.node->IsReply ? file.Replies : file.Entries;
    const char kind = next.node->IsReply ? 'R' : 'E';
    const std::string indent(2 * next.depth, ' ');
    // A link is printed as a reference and never descended into, so a conversation that links back
    // to an earlier line still ends.
    if (const LinkSyncStruct* link = next.node->AsLink()) {
      std::printf("%s-> %c%d%s\n", indent.c_str(), kind, link->Target, Fields(*link->Dialogue, true).c_str());
      continue;
    }
    CExoString text;
    next.node->Dialogue->Text.GetString(0, text);
    std::printf("%s%c%d \"%s\"%s\n", indent.c_str(), kind, list.IndexOfNode(next.node), Escaped(text).c_str(),
                Fields(*next.node->Dialogue, false).c_str());
    // The vector is shared by all rounds of the loop, so it is emptied before the next node's
    // children go in.
    children.clear();
    file.GetChildren(next.node, &children);
    for (const SyncStruct* child : children) stack.push_back({child, next.depth + 1});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--rewrite")) return Usage();
  const std::string hostFile = argv[1];
  const size_t slash = hostFile.find_last_of('/');
  // The slash stays in the folder, so /a.dlg gives "/" and not an empty name.
  const std::string hostFolder = slash == std::string::npos ? "." : hostFile.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? hostFile : hostFile.substr(slash + 1);
  // Only the last extension goes: a.b.dlg becomes a.b, and a name without a dot is kept whole.
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  const std::string folder = plat::sys::NormalizePath(plat::sys::FromHost(hostFolder));
  if (folder.empty()) {
    std::fprintf(stderr, "dlgdump: cannot use the folder of %s\n", hostFile.c_str());
    return 1;
  }

  auto base = std::make_unique<CExoBase>(CExoString(folder.c_str()));
  g_pExoBase = base.get();
  auto resMan = std::make_unique<CExoResMan>();
  // The alias has to exist before AddResourceDirectory below refers to WORKTEMP:.
  base->Aliases->AddAlias(CExoString("WORKTEMP"), CExoString(folder.c_str()));
  // From here on failures set the status instead of returning, so every path reaches the teardown
  // at the end.
  int status = 0;
  if (!resMan->AddResourceDirectory(CExoString("WORKTEMP:"))) {
    std::fprintf(stderr, "dlgdump: cannot list the folder of %s\n", hostFile.c_str());
    status = 1;
  }
  // A backup beside the file is mentioned, never read.
  SetConversationQuestionBox([](const char*, const char*, unsigned) {
    std::fprintf(stderr, "dlgdump: a newer backup lies beside the file; the file itself is shown\n");
    return 7;
  });
  TDataFile file;
  // Only kConversationReadFailed stops the run; any other result is still printed.
  if (status == 0 && ReadConversationFile(&file, CExoString(name.c_str()), false) == kConversationReadFailed) {
    std::fprintf(stderr, "dlgdump: cannot read %s as a conversation (names are 1 to 16 letters, digits or _)\n",
                 hostFile.c_str());
    status = 1;
  }
  if (status == 0) Print(file);
  if (status == 0 && argc == 4) {
    if (WriteConversationFile(&file, CExoString(argv[3]))) {
      std::printf("wrote %s.dlg\n", argv[3]);
    } else {
      std::fprintf(stderr, "dlgdump: cannot write %s.dlg\n", argv[3]);
      status = 1;
    }
  }
  SetConversationQuestionBox(nullptr);
  // Torn down in the reverse order of creation: the resource manager goes while the base and its
  // aliases still exist.
  resMan.reset();
  base.reset();
  g_pExoBase = nullptr;
  return status;
}
