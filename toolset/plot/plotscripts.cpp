/*
 * Turns plot steps and cast members into script source text, and carries custom script parts to
 * and from files in the WORKTEMP folder. The script builders append to texts held in the node's or
 * the member's scratch record and return the name the script is to have; WriteScriptSource is what
 * puts a text on disk. A step's own scripts start from the node's record, while death and open
 * scripts gather in the member's record. The scripts work together through local integers named
 * after the plot's prefix: actions, deaths and openings store the step's ID there, and conditions
 * compare against it.
 */
#include "plot/plotscripts.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "services/reshelperini.h"
#include "compiler/scriptcompiler.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "module/resourcefilename.h"
#include "objects/itemtemplate.h"
#include "plat/sys/file.h"
#include "plot/plotsummary.h"
#include "script/scriptcreator.h"
#include "services/krtoptions.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

namespace {

// WriteCustomScriptStub writes these texts and SkipHint recognises them. Both sides must use the
// same numbers, or the hint would come back as part of the designer's custom text.
constexpr uint32_t kHeaderHintStrRef = 3773;
constexpr uint32_t kBodyHintStrRef = 3774;

// printf-style formatting into a std::string; the texts formatted here are short.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: the first pass only measures, on a copy, because a va_list cannot be read again
// once consumed. The second pass may write size() + 1 characters since the terminator falls on the
// string's own. A format error gives a negative length and so an empty text.
std::string Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

// String-literal contents of a text, as a C string for the formats.
struct Literal {
    // Keeps the escaped text by value, so the pointer from c_str() stays valid as long as the
    // Literal itself lives.
    explicit Literal(const CExoString& text) : value(ScriptStringText(text)) {}
    const char* c_str() const { return value.Text(); }
    CExoString value;
};

// The pointer leads into the plot's own NamePrefix, so it must be used up before that string
// changes.
const char* Prefix(const TPlotSummary* plot) { return plot ? plot->NamePrefix.Text() : ""; }

CExoString NodeTag(const TPlotNode* node) { return node->CastMember ? node->CastMember->GetTag() : CExoString(); }

// Searching backwards from position 0 can only match at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A custom part as the designer wrote it. One whose last line has no line end gets one, so that
// the line after it is not taken into that last line (a comment would swallow it).
void AppendCustomPart(std::string& text, const CExoString& part) {
    // An empty part must add nothing, not even a line end; leaving here also keeps back() from
    // being asked of an empty text.
    if (part.IsEmpty()) return;
    text += part.Text();
    if (text.back() != '\n') text += '\n';
}

// The custom body of a condition as a function of its own, called after the first line.
void AddAdditionalCondition(TScriptCreator& creator, std::string& text, const CExoString& body) {
    // Signature and opening brace go out in one AddLine call, so the indent is raised by hand. The
    // function is declared int and no return is added here: the designer's body has to supply it.
    creator.AddLine(text, "int PWAdditionalCondition()\n{");
    creator.SetIndent(creator.GetIndent() + 1);
    AppendCustomPart(text, body);
    creator.EndBlock(&text);
}

// The scratch of the step, made on first use so that the builders also serve callers that did
// not run the prewrite.
TPlotNodePrewriteData& NodeData(TPlotNode* node) {
    // The builders append to the texts in this record, so building a step again needs a new record
    // first; otherwise the second script would land behind the first.
    if (!node->PrewriteData) node->PrewriteData = std::make_unique<TPlotNodePrewriteData>();
    return *node->PrewriteData;
}

// One creator serves all scripts of the step and its indent carries over from one to the next, so
// a builder has to close each block it opens.
TScriptCreator& NodeCreator(TPlotNode* node) {
    if (!node->ScriptCreator) node->ScriptCreator = std::make_unique<TScriptCreator>();
    return *node->ScriptCreator;
}

// The record hangs on the member, not on the node, which is how steps with the same member meet in
// the same text.
TPlotCastPrewriteData& MemberData(TPlotCastMember* member) {
    if (!member->PrewriteData) member->PrewriteData = std::make_unique<TPlotCastPrewriteData>();
    return *member->PrewriteData;
}

// Without an alias list the folder is empty, which WriteScriptSource takes as a failure.
CExoString WorkFolder() {
    if (!g_pExoBase || !g_pExoBase->Aliases) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

// The text of the talk-table hint, trimmed; empty when the talk table has none.
std::string HintText(uint32_t strRef) { return TrimScriptLine(GetTlkString(strRef).Text()); }

// After a begin marker at `index`: skips the blank line and the hint line the temporary script
// writes there, when both stand as written.
size_t SkipHint(const std::vector<std::string>& lines, size_t index, uint32_t strRef) {
    const std::string hint = HintText(strRef);
    if (hint.empty() || index + 1 >= lines.size()) return index;
    if (!TrimScriptLine(lines[index]).empty() || TrimScriptLine(lines[index + 1]) != hint) return index;
    return index + 2;
}

}  // namespace

// ---- names ----

// Lower-cased: the names become file names, which the resource system finds in lower case.
CResRef CutPlotName(const CExoString& name) { return CResRef(name.Left(CResRef::kMaxLength).LowerCase()); }

CResRef NodeScriptName(const TPlotNode* node, const char* suffix) {
    // The suffix comes last, so cutting takes from it first. BaseName has to leave room for seven
    // characters, as in "_show_y" and "_action", for the step's scripts to keep different names.
    return CutPlotName(node->BaseName + CExoString(suffix));
}

CResRef MemberScriptName(const TPlotCastMember* member, const char* suffix) {
    CExoString name;
    // Prefix "ab", CastID 7 and suffix "onopen" give "abc007onopen". The name depends on the
    // member alone, so every step that adds to the member's script gets the same one.
    name.Format("%sc%03d%s", Prefix(member->Summary), member->CastID, suffix);
    return CutPlotName(name);
}

CResRef MemberConversationName(const TPlotCastMember* member) {
    // The tag is first turned into a form fit for a resource name. It stands after the CastID, so
    // members with equal tags still differ by number, and cutting shortens the tag before the
    // number.
    const CExoString tag = MakeResRefFromName(member->GetTag(), 0, CExoString()).CopyToString();
    CExoString name;
    name.Format("%sc%03d%s", Prefix(member->Summary), member->CastID, tag.Text());
    return CutPlotName(name);
}

CExoString ScriptStringText(const CExoString& text) {
    std::string escaped;
    for (const char c : std::string(text.Text())) {
        // A bare quote would end the string literal in the generated script early, and a bare
        // backslash would start an escape. The three characters a"b become the four a\"b.
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return CExoString(escaped.c_str());
}

// ---- step scripts ----

CResRef BuildShowScript(TPlotNode* node) {
    if (!node) return CResRef();
    TScriptCreator& creator = NodeCreator(node);
    std::string& text = NodeData(node).ShowScript;
    const TPlotNodeConversation& conversation = node->Conversation;
    const char* prefix = Prefix(node->Summary);
    // Only the single form can take action lines into its condition, and those lines call PW
    // functions that need the include.
    if (conversation.ConvIsSingle) creator.AddInclude(&text, kPlotWizardInclude);
    AppendCustomPart(text, conversation.ScriptCHGreet);
    // The custom function goes in before the condition that calls it, since the script language
    // wants a function known before its use.
    if (!conversation.ScriptCondGreet.IsEmpty()) AddAdditionalCondition(creator, text, conversation.ScriptCondGreet);
    creator.BeginConditional(&text);
    // Two kinds of progress are tested. The tagged state is stored by the action lines of each
    // step with that member, even when the step still awaits a kill or an item; the plain state is
    // stored only on completion. With prefix "ab", tag "guard" and ID 20, the first test reads
    // "abstate_guard" and asks for at least 20.
    if (node->PreReq && node->PreReqIsConv) {
        const Literal tag(NodeTag(node->PreReq));
        creator.AddLine(text, Line("int nShow = GetLocalInt(GetPCSpeaker(), \"%sstate_%s\") >= %d;", prefix,
                                   tag.c_str(), node->PreReq->ID));
    } else if (node->PreReq) {
        // The comparison is >= rather than ==, so a player who is already past the required step
        // still passes.
        creator.AddLine(text, Line("int nShow = GetLocalInt(GetPCSpeaker(), \"%sstate\") >= %d;", prefix,
                                   node->PreReq->ID));
    } else {
        // A step without a prerequisite opens the plot: its greeting shows until AppendActionLines
        // sets the "began" mark. The mark sits on the speaking object, not on the player.
        creator.AddLine(text, Line("int nShow = !GetLocalInt(OBJECT_SELF, \"%sbegan\");", prefix));
    }
    if (!conversation.ScriptCondGreet.IsEmpty()) creator.AddLine(text, "nShow = nShow && PWAdditionalCondition();");
    // Here the actions run inside the condition itself, as the line is being chosen. The generated
    // "if (nShow)" keeps a failed test from taking items, paying gold or moving the plot on.
    if (conversation.ConvIsSingle && !node->Unlocker) {
        creator.AddLine(text, "if (nShow)");
        creator.AddLine(text, "{");
        creator.SetIndent(creator.GetIndent() + 1);
        AppendActionLines(node, text);
        if (node->JournalInConversation()) {
            const Literal journal(node->Summary ? node->Summary->JournalTag : CExoString());
            creator.AddLine(text, Line("AddJournalQuestEntry(\"%s\", %d, GetPCSpeaker(), TRUE, FALSE, FALSE);",
                                       journal.c_str(), node->ID));
        }
        creator.SetIndent(creator.GetIndent() - 1);
        creator.AddLine(text, "}");
    }
    creator.AddLine(text, "return nShow;");
    creator.EndBlock(&text);
    return NodeScriptName(node, "_show");
}

CResRef BuildShowYScript(TPlotNode* node) {
    if (!node) return CResRef();
    const bool takesItem = !node->ItemTakeTag.IsEmpty();
    const int32_t gold = node->GoldTake;
    const bool afterEnemy = node->PreReq && node->PreReq->Enemy;
    // With nothing to check there is no script, and the empty name tells the caller so. The test
    // is for exactly 0, so a negative sum passes on and is dealt with in the branches below.
    if (!takesItem && gold == 0 && !afterEnemy) return CResRef();

    TScriptCreator& creator = NodeCreator(node);
    std::string& text = NodeData(node).ShowYScript;
    const TPlotNodeConversation& conversation = node->Conversation;
    AppendCustomPart(text, conversation.ScriptCHAccept);
    if (!conversation.ScriptCondAccept.IsEmpty()) AddAdditionalCondition(creator, text, conversation.ScriptCondAccept);
    creator.BeginConditional(&text);
    const Literal itemTag(node->ItemTakeTag);
    const std::string itemLine =
        Line("int nShow = OBJECT_INVALID != GetItemPossessedBy(GetPCSpeaker(), \"%s\");", itemTag.c_str());
    // The declaration is always written: a step whose gold is below zero takes none (the
    // action takes only a positive sum), so it asks for none either.
    if (takesItem) {
        // An item together with 100 gold gives two lines: the first declares nShow from the item,
        // the second narrows it with the gold test. Only one branch may declare nShow, since the
        // lines after them use it.
        creator.AddLine(text, itemLine);
        if (gold > 0) creator.AddLine(text, Line("nShow = nShow && (GetGold(GetPCSpeaker()) >= %d);", gold));
    } else if (gold > 0) {
        creator.AddLine(text, Line("int nShow = GetGold(GetPCSpeaker()) >= %d;", gold));
    } else if (afterEnemy && gold == 0) {
        // An enemy's step does not store the plain state in its action lines; the death script
        // does. Testing that state therefore keeps the accept line hidden until the enemy of the
        // step before is dead.
        creator.AddLine(text, Line("int nShow = GetLocalInt(GetPCSpeaker(), \"%sstate\") >= %d;",
                                   Prefix(node->Summary), node->PreReq->ID));
    } else {
        creator.AddLine(text, "int nShow = TRUE;");
    }
    if (!conversation.ScriptCondAccept.IsEmpty()) creator.AddLine(text, "nShow = nShow && PWAdditionalCondition();");
    creator.AddLine(text, "return nShow;");
    creator.EndBlock(&text);
    return NodeScriptName(node, "_show_y");
}

CResRef BuildActionScript(TPlotNode* node) {
    if (!node) return CResRef();
    TScriptCreator& creator = NodeCreator(node);
    std::string& text = NodeData(node).ActionScript;
    // Needed in each action script, because AppendActionLines writes at least the PW call that
    // stores the tagged state.
    creator.AddInclude(&text, kPlotWizardInclude);
    AppendCustomPart(text, node->Conversation.ScriptAHAction);
    creator.BeginMain(&text);
    AppendActionLines(node, text);
    creator.EndBlock(&text);
    return NodeScriptName(node, "_action");
}

void AppendActionLines(TPlotNode* node, std::string& text) {
    // Writes bare statements only: the caller must have opened a function and set the indent.
    // BuildActionScript puts them in a main function, BuildShowScript inside its condition.
    if (!node) return;
    TScriptCreator& creator = NodeCreator(node);
    const char* prefix = Prefix(node->Summary);
    // The conditions only test this mark for zero or not, so the ID of an opening step must not be
    // 0, or its greeting would keep showing.
    if (!node->PreReq) creator.AddLine(text, Line("SetLocalInt(OBJECT_SELF, \"%sbegan\", %d);", prefix, node->ID));
    if (!node->ItemTakeTag.IsEmpty()) {
        const Literal tag(node->ItemTakeTag);
        creator.AddLine(text, Line("object oItemToTake = GetItemPossessedBy(GetPCSpeaker(), \"%s\");", tag.c_str()));
        creator.AddLine(text, "DestroyObject(oItemToTake);");
    }
    // A pickable item, or one on a killable member, already lies in the speaker's inventory. It is
    // handed over by tag; creating one from the blueprint would leave a second copy behind. In the
    // other cases the item is created straight on the player.
    const bool handsOver = node->ItemGivePickable || node->Killable;
    if (node->ItemGiveResRef.IsSet() && !handsOver) {
        const Literal resRef(node->ItemGiveResRef.CopyToString());
        creator.AddLine(text, Line("CreateItemOnObject(\"%s\", GetPCSpeaker());", resRef.c_str()));
    } else if (!node->ItemGiveTag.IsEmpty() && handsOver) {
        const Literal tag(node->ItemGiveTag);
        creator.AddLine(text, Line("object oItemToGive = GetItemPossessedBy(OBJECT_SELF, \"%s\");", tag.c_str()));
        creator.AddLine(text, "ActionGiveItem(oItemToGive, GetPCSpeaker());");
    }
    if (node->GoldTake > 0) creator.AddLine(text, Line("TakeGoldFromCreature(%d, GetPCSpeaker());", node->GoldTake));
    if (node->GoldGive > 0) creator.AddLine(text, Line("GiveGoldToCreature(GetPCSpeaker(), %d);", node->GoldGive));
    const Literal tag(NodeTag(node));
    // Stored whatever still has to happen, so that a later step that only needs this conversation
    // (PreReqIsConv) can open at once.
    creator.AddLine(text, Line("PWSetMinLocalIntPartyPCSpeaker(\"%sstate_%s\", %d);", prefix, tag.c_str(), node->ID));
    // Steps that end with an acquired item, a fight or a kill are left out: the acquire line and
    // the cast scripts store the plain state and grant the XP then. Doing it here too would
    // complete the step at the talk and pay twice.
    if (!node->CompletesOnAcquire() && !node->Enemy && !node->Killable) {
        creator.AddLine(text, Line("PWSetMinLocalIntPartyPCSpeaker(\"%sstate\", %d);", prefix, node->ID));
        if (node->XP != 0) creator.AddLine(text, Line("PWGiveExperienceParty(GetPCSpeaker(), %d);", node->XP));
    }
    if (node->Enemy) {
        // A single line has no further talk to wait for, so the speaker turns hostile and attacks
        // at once. In a longer conversation this script only leaves a mark on the speaker.
        if (node->Conversation.ConvIsSingle) {
            creator.AddLine(text, "ChangeToStandardFaction(OBJECT_SELF, STANDARD_FACTION_HOSTILE);");
            creator.AddLine(text, "ActionAttack(GetPCSpeaker());");
        } else {
            creator.AddLine(text, "SetLocalInt(OBJECT_SELF, \"GoHostile\", TRUE);");
        }
    }
    if (!node->Conversation.ScriptActAction.IsEmpty()) {
        // The braces give the custom code a scope of its own, so its variables stay apart from
        // generated ones such as oItemToTake.
        creator.AddLine(text, "{");
        creator.SetIndent(creator.GetIndent() + 1);
        AppendCustomPart(text, node->Conversation.ScriptActAction);
        creator.EndBlock(&text);
    }
}

// ---- cast scripts ----

namespace {

// A member's script is one main function that every step of the member adds to: the first step
// writes the include and the header, a later one takes the closing brace off to write its lines
// before it. Two main functions in one script would not compile.
void OpenMemberMain(TScriptCreator& creator, std::string& text, bool withInclude) {
    // The text must end exactly as EndBlock left it, with nothing after the closing brace. The
    // indent is set to 1 outright because each node brings its own creator, which knows nothing of
    // the block reopened here. The include is not written again, so callers that share a text must
    // agree on withInclude.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "}\n") == 0) {
        text.resize(text.size() - 2);
        creator.SetIndent(1);
        return;
    }
    if (withInclude) creator.AddInclude(&text, kPlotWizardInclude);
    creator.BeginMain(&text);
}

}  // namespace

CResRef BuildDeathScript(TPlotNode* node) {
    // A loot step is completed by its acquire line when the item is picked up, so it adds nothing
    // to the death script.
    if (!node || node->ItemLoot || !node->CastMember) return CResRef();
    TScriptCreator& creator = NodeCreator(node);
    std::string& text = MemberData(node->CastMember).DeathScript;
    const char* prefix = Prefix(node->Summary);
    const Literal journal(node->Summary ? node->Summary->JournalTag : CExoString());
    OpenMemberMain(creator, text, true);
    // No conversation is running at a death, so the player is reached through GetLastKiller()
    // instead of GetPCSpeaker().
    creator.AddLine(text, Line("AddJournalQuestEntry(\"%s\", %d, GetLastKiller(), TRUE);", journal.c_str(), node->ID));
    creator.AddLine(text, Line("PWSetMinLocalIntParty(GetLastKiller(), \"%sstate\", %d);", prefix, node->ID));
    if (node->XP != 0) creator.AddLine(text, Line("PWGiveExperienceParty(GetLastKiller(), %d);", node->XP));
    creator.EndBlock(&text);
    return MemberScriptName(node->CastMember, "ondeath");
}

CResRef BuildOpenScript(TPlotNode* node) {
    if (!node || !node->CastMember) return CResRef();
    TScriptCreator& creator = NodeCreator(node);
    std::string& text = MemberData(node->CastMember).OpenScript;
    const Literal journal(node->Summary ? node->Summary->JournalTag : CExoString());
    OpenMemberMain(creator, text, true);
    // One call carries state, journal and XP together, so an XP of 0 is simply passed on and needs
    // no test as in the death script.
    creator.AddLine(text, Line("PWSetMinLocalIntAndJournalForOpenerParty(\"%sstate\", \"%s\", %d, %d);",
                               Prefix(node->Summary), journal.c_str(), node->ID, node->XP));
    creator.EndBlock(&text);
    return MemberScriptName(node->CastMember, "onopen");
}

CResRef BuildUsedScript(TPlotNode* node) {
    if (!node || !node->Unlocker) return CResRef();
    TScriptCreator& creator = NodeCreator(node);
    // Text and script name belong to the unlocker, the object being used; the tag belongs to the
    // node's cast member, the object to be unlocked.
    std::string& text = MemberData(node->Unlocker).UsedScript;
    const Literal tag(NodeTag(node));
    // No include: the lines below call only functions of the game itself.
    OpenMemberMain(creator, text, false);
    creator.AddLine(text, Line("object oTarget = GetNearestObjectByTag(\"%s\");", tag.c_str()));
    creator.AddLine(text, "SetLocked(oTarget, FALSE);");
    // The script occupies the unlocker's used event, so it has to start the conversation itself.
    // An unlocker with no conversation steps only unlocks.
    if (node->Unlocker->ConvNodeCount > 0) creator.AddLine(text, "ActionStartConversation(GetLastUsedBy());");
    creator.EndBlock(&text);
    return MemberScriptName(node->Unlocker, "onused");
}

void BuildAcquireLine(TPlotNode* node) {
    if (!node || !(node->CompletesOnAcquire() || node->ItemLoot)) return;
    TPlotSummary* plot = node->Summary;
    CExoString itemTag = node->ItemGiveTag;
    // For a loot step the looted item decides, even if the step also gives one. Without a loaded
    // template the tag stays empty.
    if (node->ItemLoot) itemTag = node->ItemLoot->Template ? node->ItemLoot->Template->Tag : CExoString();
    // A step without a journal entry passes an empty journal tag; state and XP go through the same
    // call all the same.
    const Literal journal(plot && node->HasJournalEntry() ? plot->JournalTag : CExoString());
    const Literal item(itemTag);
    std::string& line = NodeData(node).AcquireLine;
    // Assigned, not appended: a step has one such line. Prefix "ab", journal "abj", ID 30, item
    // "gem" and XP 50 give the arguments "abstate", "abj", 30, "gem", 50.
    line = Line("PWSetMinLocalIntAndJournalForItemAcquired(\"%sstate\", \"%s\", %d, \"%s\", %d);", Prefix(plot),
                journal.c_str(), node->ID, item.c_str(), node->XP);
    if (plot) plot->AddAcquireLine(CExoString(line.c_str()));
}

CResRef BuildPlotlessScript(TPlotCastMember* member) {
    if (!member) return CResRef();
    // The script belongs to a member rather than a step, so it uses a creator of its own and no
    // node's indent is touched.
    TScriptCreator creator;
    std::string& text = MemberData(member).PlotlessScript;
    const char* prefix = Prefix(member->Summary);
    creator.BeginConditional(&text);
    // A member with a start step first shows that step's greeting, which asks for "began" to be
    // unset. This greeting asks for the opposite, so the two never show together. It also needs
    // the player's plain state to be 0, and disappears once a step is completed.
    if (member->HasStartNode)
        creator.AddLine(text, Line("return GetLocalInt(OBJECT_SELF, \"%sbegan\") && !GetLocalInt(GetPCSpeaker(), "
                                   "\"%sstate\");",
                                   prefix, prefix));
    else
        creator.AddLine(text, Line("return !GetLocalInt(GetPCSpeaker(), \"%sstate\");", prefix));
    creator.EndBlock(&text);
    return MemberScriptName(member, "plotless");
}

// ---- files ----

bool WriteScriptSource(const CResRef& resRef, const std::string& text) {
    // An empty text counts as a failure, not as an empty file; scripts that no builder filled are
    // thus not written.
    if (resRef.IsEmpty() || text.empty()) return false;
    const CExoString folder = WorkFolder();
    CExoString path;
    const CExoString extension = CExoString(".") + ExoExtensionOfType(kPlotTypeScriptSource);
    if (folder.IsEmpty() || !NewResourceFilePath(folder, resRef.CopyToString(), extension, path)) return false;
    std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(path.Text(), "w");
    if (!file) return false;
    const bool written = file->Write(text.data(), 1, text.size()) == text.size();
    // Close() stands first so that it runs even after a short write. Its result counts too, since
    // buffered data may fail to reach the disk only then.
    return file->Close() == 0 && written;
}

void SetUpPlotCompiler(CScriptCompiler& compiler) {
    compiler.SetIdentifierSpecification(CExoString("krscript"));
    compiler.SetGenerateDebugInfo(KRTOptions && KRTOptions->GenerateDebugInfo ? 1 : 0);
    // Compiled scripts go to the same folder WriteScriptSource puts the sources in.
    compiler.SetOutputAlias(CExoString("WORKTEMP"));
    compiler.SetTalkTable(g_pTlkTable);
}

CResRef WriteCustomScriptStub(const CExoString& header, const CExoString& body, bool conditional) {
    CResRef resRef("pw_temp");
    // A free name keeps several temporary scripts apart; without a resource manager the plain name
    // is used.
    if (g_pExoResMan) g_pExoResMan->MakeUniqueResRef(CResRef("pw_temp"), kPlotTypeScriptSource, resRef);
    std::string text =
        "// This script has been auto-generated by the Plot Wizard.\n"
        "// All user customizations must occur between the lines labelled BEGIN CUSTOM\n"
        "// and END CUSTOM. The Plot Wizard will not remember any other changes.\n"
        "// Note that there are two places in the file where custom scripting can\n"
        "// be added: a custom header and a custom body.\n";
    TScriptCreator creator;
    // ParseCustomScriptParts looks for these markers word for word, so a change here needs the
    // same change there. The blank line and the hint after each begin marker are the pair SkipHint
    // expects.
    creator.AddLine(text, "// BEGIN CUSTOM HEADER");
    creator.AddLine(text, "");
    creator.AddLine(text, GetTlkString(kHeaderHintStrRef).Text());
    AppendCustomPart(text, header);
    creator.AddLine(text, "// END CUSTOM HEADER");
    if (conditional) creator.BeginConditional(&text);
    else creator.BeginMain(&text);
    creator.AddLine(text, "// BEGIN CUSTOM BODY");
    creator.AddLine(text, "");
    creator.AddLine(text, GetTlkString(kBodyHintStrRef).Text());
    // The custom part goes in without the creator's indent, so reading it back yields the
    // designer's own spacing however often it is edited.
    AppendCustomPart(text, body);
    creator.AddLine(text, "// END CUSTOM BODY");
    creator.EndBlock(&text);
    WriteScriptSource(resRef, text);
    // The file was written behind the resource manager's back; the refresh lets it find the script
    // by name.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    return resRef;
}

void ReadCustomScriptParts(const CResRef& resRef, CExoString& header, CExoString& body) {
    CResHelperKSS source;
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // A script that cannot be found leaves header and body as the caller passed them.
    if (!source.GetResource(resRef.CopyToString(), &bytes, &size)) return;
    // The bytes belong to the helper, so they are copied before Release().
    const std::string text(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
    source.Release();
    ParseCustomScriptParts(SplitScriptLines(text), header, body);
}

bool ParseCustomScriptParts(const std::vector<std::string>& lines, CExoString& header, CExoString& body) {
    // One pass forward, the body being sought only after the header. With no header marker the
    // scan reaches the end and both parts come out empty; with no header end marker the rest of
    // the file becomes header. The outputs are overwritten in each case, and the result tells
    // whether both end markers were found.
    std::string headerText;
    std::string bodyText;
    bool headerEnds = false;
    bool bodyEnds = false;
    size_t index = 0;
    while (index < lines.size() && !StartsWith(lines[index], "// BEGIN CUSTOM HEADER")) ++index;
    if (index < lines.size()) {
        index = SkipHint(lines, index + 1, kHeaderHintStrRef);
        for (; index < lines.size(); ++index) {
            // Header markers stand outside any function and are compared as they are; body markers
            // lie inside an indented block and are trimmed first.
            if (StartsWith(lines[index], "// END CUSTOM HEADER")) {
                headerEnds = true;
                ++index;
                break;
            }
            // Each line gets a plain line end back, so text saved with carriage returns comes out
            // without them.
            headerText += lines[index] + "\n";
        }
    }
    while (index < lines.size() && !StartsWith(TrimScriptLine(lines[index]), "// BEGIN CUSTOM BODY")) ++index;
    if (index < lines.size()) {
        index = SkipHint(lines, index + 1, kBodyHintStrRef);
        for (; index < lines.size(); ++index) {
            if (StartsWith(TrimScriptLine(lines[index]), "// END CUSTOM BODY")) {
                bodyEnds = true;
                break;
            }
            bodyText += lines[index] + "\n";
        }
    }
    header = CExoString(headerText.c_str(), static_cast<int>(headerText.size()));
    body = CExoString(bodyText.c_str(), static_cast<int>(bodyText.size()));
    return headerEnds && bodyEnds;
}

// ---- text helpers ----

std::vector<std::string> SplitScriptLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line end still counts, while a line end at the very end adds no
        // empty line: "a\r\n\r\nb\n" gives "a", "" and "b".
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string TrimScriptLine(const std::string& line) {
    // Everything up to the blank is trimmed, tabs and control characters included. The casts to
    // unsigned keep accented letters, which may be negative as char, from being trimmed as well. A
    // line of blanks only ends with first equal to last and gives an empty text.
    size_t first = 0;
    size_t last = line.size();
    while (first < last && static_cast<unsigned char>(line[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(line[last - 1]) <= ' ') --last;
    return line.substr(first, last - first);
}
