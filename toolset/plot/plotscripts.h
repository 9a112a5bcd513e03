// The KRScript sources the plot generator writes for a plot's steps and cast: greeting, accept
// and action scripts of a step, the cast's plotless-greeting, on-death, on-open and on-used
// scripts, the step's line for the module's item-acquired script, their names, writing them into
// the work folder, and the temporary script through which the node wizard edits a step's custom
// header and body.
#pragma once
#include <string>
#include <vector>

#include "exobase/exostring.h"

class CScriptCompiler;
class TPlotCastMember;
class TPlotNode;

// The include every generated action script starts with.
inline constexpr const char* kPlotWizardInclude = "kr_i0_plotwizard";
// The end scripts of a conversation whose speaker turns hostile.
inline constexpr const char* kPlotConversationEndScript = "kr_g0_plotcnvend";

// Every generated name is its first 16 characters.
CResRef CutPlotName(const CExoString& name);
// The step's script: its BaseName and the suffix ("_show", "_show_y", "_action").
CResRef NodeScriptName(const TPlotNode* node, const char* suffix);
// The member's script: "<prefix>c<CastID as %03d><suffix>" ("plotless", "ondeath", ...).
CResRef MemberScriptName(const TPlotCastMember* member, const char* suffix);
// The member's conversation: "<prefix>c<CastID as %03d>" and the tag's resource-name form (tags
// are free text: only its letters, digits and underscores are kept).
CResRef MemberConversationName(const TPlotCastMember* member);
// The text as the contents of a KRScript string literal: '"' and '\' get a backslash.
CExoString ScriptStringText(const CExoString& text);

// The step's scripts, appended to its prewrite texts through its script creator; each returns
// the script's name, empty when the step has no such script.
CResRef BuildShowScript(TPlotNode* node);
CResRef BuildShowYScript(TPlotNode* node);
CResRef BuildActionScript(TPlotNode* node);
// The step's item, gold, plot-state, experience and hostility lines at the creator's level.
void AppendActionLines(TPlotNode* node, std::string& text);
// Appended to the member's (the unlocker's for on-used) prewrite text; the name, or empty.
CResRef BuildDeathScript(TPlotNode* node);
CResRef BuildOpenScript(TPlotNode* node);
CResRef BuildUsedScript(TPlotNode* node);
// The step's line of the item-acquired script, handed to the plot (steps that complete when the
// player acquires their item only).
void BuildAcquireLine(TPlotNode* node);
// Fills the member's plotless-greeting condition; its name.
CResRef BuildPlotlessScript(TPlotCastMember* member);

// Writes the text as "<name>.kss" into the work folder in text mode, replacing the file. False
// for an empty or unsafe name, an empty text or a file that cannot be written.
bool WriteScriptSource(const CResRef& resRef, const std::string& text);
// Sets the compiler up for the plot's scripts: the game's identifiers and talk table, output
// into the work folder, debug information as the options say.
void SetUpPlotCompiler(CScriptCompiler& compiler);

// Writes a new temporary script holding the custom header and body between their markers,
// wrapped as a condition or an action; its name.
CResRef WriteCustomScriptStub(const CExoString& header, const CExoString& body, bool conditional);
// Reads the custom parts back from that script; the outputs stay as they are when it cannot be
// read.
void ReadCustomScriptParts(const CResRef& resRef, CExoString& header, CExoString& body);
// The header between "// BEGIN CUSTOM HEADER" and "// END CUSTOM HEADER" (lines beginning with
// them), then the body between the body markers (indented lines too), each line with "\n".
// The hint lines the temporary script puts after each begin marker are not part of the text.
// True when both end markers were found; the outputs hold what was collected either way.
bool ParseCustomScriptParts(const std::vector<std::string>& lines, CExoString& header, CExoString& body);

// Lines of a text: split at "\n", a "\r" before it dropped; a last line end adds no line.
std::vector<std::string> SplitScriptLines(const std::string& text);
// The text without the characters at or below the blank at either end.
std::string TrimScriptLine(const std::string& line);
