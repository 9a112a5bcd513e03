// One plot (a quest described in the plot wizard): its cast of creature, door and placeable
// blueprints, the item props it hands around, and its steps with their conversation texts and
// custom script parts, with every operation the wizards, the plot pane and the collector use.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "script/scriptcreator.h"

class TDataFile;
class TJournalCategory;
class TJournalFile;
class TKRTemplate;
class TKRCreatureTemplate;
class TKRDoorTemplate;
class TKRPlaceableTemplate;
class TKRItemTemplate;
class TPlotSummary;

// Object kinds of a cast member's blueprint.
inline constexpr int32_t kPlotKindNone = -1;
inline constexpr int32_t kPlotKindCreature = 1;
inline constexpr int32_t kPlotKindDoor = 8;
inline constexpr int32_t kPlotKindPlaceable = 9;

// Cast roles.
inline constexpr int32_t kPlotGiver = 0;
inline constexpr int32_t kPlotVillain = 1;
inline constexpr int32_t kPlotExtra = 2;

// Resource types of the plot's blueprints and generated scripts.
inline constexpr uint16_t kPlotTypeCreature = 2027;
inline constexpr uint16_t kPlotTypeDoor = 2042;
inline constexpr uint16_t kPlotTypePlaceable = 2044;
inline constexpr uint16_t kPlotTypeItem = 2025;
inline constexpr uint16_t kPlotTypeScriptSource = 2009;
inline constexpr uint16_t kPlotTypeScriptCode = 2010;
inline constexpr uint16_t kPlotTypeScriptDebug = 2064;
inline constexpr uint16_t kPlotTypeConversation = 2029;

// A name read from a plot file or the module may only touch a file when this holds: letters,
// digits and underscores, 1 to 16 characters, and a resource type with an extension.
bool IsSafePlotResource(const CExoString& name, int32_t type);

// Generation scratch of a cast member: its conversation and the sources of its plotless-greeting
// condition, on-death, on-open and on-used scripts.
class TPlotCastPrewriteData {
public:
    TPlotCastPrewriteData();
    ~TPlotCastPrewriteData();
    TPlotCastPrewriteData(const TPlotCastPrewriteData&) = delete;
    TPlotCastPrewriteData& operator=(const TPlotCastPrewriteData&) = delete;

    std::unique_ptr<TDataFile> Conversation;
    std::string PlotlessScript;
    std::string DeathScript;
    std::string OpenScript;
    std::string UsedScript;
};

// Generation scratch of a step: the sources of its greeting condition, accept condition and
// action scripts, and its line for the item-acquired script.
class TPlotNodePrewriteData {
public:
    std::string ShowScript;
    std::string ShowYScript;
    std::string ActionScript;
    std::string AcquireLine;
};

class TPlotCastMember {
public:
    TPlotCastMember() = default;
    ~TPlotCastMember();
    TPlotCastMember(const TPlotCastMember&) = delete;
    TPlotCastMember& operator=(const TPlotCastMember&) = delete;

    // Sets the blueprint and its kind; the blueprint held before is not freed here.
    void SetTemplate(TKRTemplate* blueprint);
    TKRTemplate* GetTemplate() const { return Template; }
    int32_t GetKind() const { return Kind; }
    // The blueprint's tag; "" without one.
    CExoString GetTag() const;

    int32_t Type = kPlotExtra;
    bool CopyBlueprint = true;
    uint8_t IsToBeKilled = 0;  // the number of steps that need the member dead
    int32_t ConvNodeCount = 0;
    bool HasStartNode = false;
    CExoLocString GreetUndefined;
    CExoLocString GreetPlotless;
    int32_t CastID = -1;
    TPlotSummary* Summary = nullptr;  // the owning plot, not owned
    std::unique_ptr<TPlotCastPrewriteData> PrewriteData;  // generation only
    int32_t Kind = kPlotKindNone;
    TKRTemplate* Template = nullptr;  // owned
};

class TPlotProp {
public:
    TPlotProp() = default;
    TPlotProp(TKRItemTemplate* blueprint, bool copyBlueprint) : Template(blueprint), CopyBlueprint(copyBlueprint) {}
    ~TPlotProp();
    TPlotProp(const TPlotProp&) = delete;
    TPlotProp& operator=(const TPlotProp&) = delete;

    TKRItemTemplate* Template = nullptr;  // owned
    bool CopyBlueprint = true;
};

// The texts and custom script parts of a step's conversation.
class TPlotNodeConversation {
public:
    TPlotNodeConversation();
    ~TPlotNodeConversation();
    TPlotNodeConversation(const TPlotNodeConversation&) = delete;
    TPlotNodeConversation& operator=(const TPlotNodeConversation&) = delete;

    bool ConvIsFreeForm = false;
    bool ConvIsSingle = false;
    std::unique_ptr<TDataFile> FreeFormFile;
    CExoLocString ConvGreet, ConvAccept, ConvAction, ConvReject;
    CExoString ScriptCHGreet, ScriptCHAccept, ScriptAHAction, ScriptAHReject;        // custom headers
    CExoString ScriptCondGreet, ScriptCondAccept, ScriptActAction, ScriptActReject;  // custom bodies
};

// One step of the quest. Every link to a member, prop or node is a plain reference into the
// owning plot.
class TPlotNode {
public:
    TPlotNode() = default;
    virtual ~TPlotNode();
    TPlotNode(const TPlotNode&) = delete;
    TPlotNode& operator=(const TPlotNode&) = delete;

    // ID and BaseName ("<prefix>q%03d").
    void SetId(int32_t id);
    // The member with its kind and blueprint views; all none for null or a member without one.
    void SetCastMember(TPlotCastMember* member);
    void SetItemGive(TPlotProp* prop);
    void SetItemTake(TPlotProp* prop);
    void SetItemLoot(TPlotProp* prop);
    bool HasJournalEntry() const;
    // The entry is given by the conversation, not by the script that completes the step.
    bool JournalInConversation() const;
    // The step completes when the player acquires the item.
    bool CompletesOnAcquire() const;
    // Lowers the cast member's conversation count when this step speaks through it.
    void ReleaseConversation();

    int32_t ID = -1;
    bool PreReqIsConv = false;
    TPlotNode* PreReq = nullptr;      // not owned; stands above this node
    TPlotSummary* Summary = nullptr;  // not owned
    CExoLocString Name;
    CExoString BaseName;
    CExoString Comments;
    CExoLocString JournalEntry;
    int32_t XP = 0;
    int32_t CastKind = kPlotKindNone;
    TPlotCastMember* CastMember = nullptr;          // not owned
    TKRTemplate* CastTemplate = nullptr;            // views of the member's blueprint, not owned
    TKRCreatureTemplate* CastCreature = nullptr;
    TKRDoorTemplate* CastDoor = nullptr;
    TKRPlaceableTemplate* CastPlaceable = nullptr;
    TPlotCastMember* Unlocker = nullptr;  // not owned
    bool JournalEnd = false;
    bool Killable = false;
    bool Enemy = false;
    TPlotProp* ItemGive = nullptr;  // not owned
    CResRef ItemGiveResRef;
    CExoString ItemGiveTag;
    bool ItemGivePickable = false;
    int32_t GoldGive = 0;
    TPlotProp* ItemTake = nullptr;  // not owned
    CExoString ItemTakeTag;
    int32_t GoldTake = 0;
    TPlotProp* ItemLoot = nullptr;  // not owned
    bool ItemLootPickable = false;
    std::unique_ptr<TScriptCreator> ScriptCreator;        // made by prewrite
    std::unique_ptr<TPlotNodePrewriteData> PrewriteData;  // made by prewrite
    bool HasConv = false;
    bool UnlockerConv = false;
    TPlotNodeConversation Conversation;
};

// What a plot's write reports as it goes: a file written into the work folder (its name with
// extension) or a script compiled (its name).
enum class TPlotWriteStep { FileWritten, ScriptCompiled };
using TPlotProgress = std::function<void(TPlotWriteStep step, const CExoString& name)>;

// The item-acquired script's results of preparing it.
inline constexpr int32_t kAcquireScriptNew = 0;
inline constexpr int32_t kAcquireScriptReady = 1;
inline constexpr int32_t kAcquireScriptNoMain = 2;
inline constexpr int32_t kAcquireScriptUnbalanced = 3;

// A (name, integer) pair of the plot's resource and script lists. A conversation or script
// source of the resource list also carries the digest of the file as generation wrote it (0:
// not known), by which a later save tells a file changed by hand.
struct TPlotNamedValue {
    CExoString Name;
    int32_t Value = 0;
    uint32_t Digest = 0;
};

class TPlotSummary {
public:
    TPlotSummary();
    virtual ~TPlotSummary();
    TPlotSummary(const TPlotSummary&) = delete;
    TPlotSummary& operator=(const TPlotSummary&) = delete;

    // ID and NamePrefix ("p%03d").
    void SetPlotId(int32_t id);

    // Cast. Indexes are positions in CastList; an n-th member counts from 1 within one role.
    int32_t GetCastCount() const { return static_cast<int32_t>(CastList.size()); }
    TPlotCastMember* GetCastMember(int32_t index) const;
    int32_t IndexOfCastMember(const TPlotCastMember* member) const;
    // Inserts at a valid index, else appends; the member's index, -1 for null.
    int32_t InsertCastMember(std::unique_ptr<TPlotCastMember> member, int32_t index);
    TPlotCastMember* FindCastMember(int32_t type, int32_t n) const;
    TPlotCastMember* GetPlotGiver() const { return FindCastMember(kPlotGiver, 1); }
    TPlotCastMember* GetVillain() const { return FindCastMember(kPlotVillain, 1); }
    TPlotCastMember* GetExtra(int32_t n) const { return FindCastMember(kPlotExtra, n); }
    TKRTemplate* GetPlotGiverTemplate() const;
    TKRTemplate* GetVillainTemplate() const;
    // The blueprint of the (i+1)-th extra.
    TKRTemplate* GetExtraTemplate(int32_t i) const;
    int32_t GetExtraCount() const;
    // The plot takes the blueprint; the one it replaces is freed. Null removes the member.
    void SetPlotGiverTemplate(TKRTemplate* blueprint);
    void SetVillainTemplate(TKRTemplate* blueprint);
    int32_t SetExtraTemplate(TKRTemplate* blueprint, int32_t i);
    int32_t InsertExtra(TKRTemplate* blueprint, int32_t index, bool copyBlueprint);
    void SetPlotGiverCopy(bool copyBlueprint);
    void SetVillainCopy(bool copyBlueprint);
    void SetExtraCopy(int32_t i, bool copyBlueprint);
    int32_t IndexOfExtraTemplate(const TKRTemplate* blueprint) const;
    // Frees the member with its blueprint; the steps that named it then name none.
    bool RemoveCastMember(TPlotCastMember* member);

    // Props.
    int32_t GetPropCount() const { return static_cast<int32_t>(PropList.size()); }
    TPlotProp* GetProp(int32_t index) const;
    TKRItemTemplate* GetPropTemplate(int32_t index) const;
    int32_t InsertProp(std::unique_ptr<TPlotProp> prop, int32_t index);
    // The plot takes the blueprint. Outside the list a new prop is appended; inside, the cast's
    // inventories and key tags follow the new item and the old blueprint is freed, or null
    // removes the prop.
    int32_t SetPropTemplate(TKRItemTemplate* blueprint, int32_t index);
    void SetPropCopy(int32_t index, bool copyBlueprint);
    int32_t IndexOfProp(const TPlotProp* prop) const;
    int32_t IndexOfPropTemplate(const TKRItemTemplate* blueprint) const;
    // Per cast member: the first inventory entry of the old item is removed (and the new one
    // added when asked), keys of the old item's tag are replaced by the new tag or "".
    void ReplacePropItem(const TKRItemTemplate* oldItem, const TKRItemTemplate* newItem, bool replaceKeyTags,
                         bool reAdd);

    // Steps.
    int32_t GetNodeCount() const { return static_cast<int32_t>(NodeList.size()); }
    TPlotNode* GetNode(int32_t index) const;
    int32_t IndexOfNode(const TPlotNode* node) const;
    int32_t InsertNode(std::unique_ptr<TPlotNode> node, int32_t index);
    // Frees the step; steps that needed it first then need none.
    bool DeleteNode(int32_t index);
    bool MoveNodeUp(int32_t index);
    bool MoveNodeDown(int32_t index);
    // Counts the steps; a given list is cleared and receives them in order.
    int32_t FindNodesOfCastTemplate(const TKRTemplate* blueprint, std::vector<TPlotNode*>* nodes) const;
    int32_t FindNodesUsingItem(const TKRItemTemplate* item, std::vector<TPlotNode*>* nodes) const;

    // Generated resources and scripts.
    void AddResource(const CResRef& resRef, int32_t type);
    void AddResource(const CExoString& name, int32_t type);
    // Compiles as a condition script when `conditional`; adds its source, code and debug files.
    void AddScript(const CResRef& resRef, bool conditional);
    // Exact, case-sensitive name.
    int32_t IndexOfResource(const CExoString& name, int32_t type) const;
    int32_t GetResourceCount() const { return static_cast<int32_t>(ResList.size()); }
    CExoString GetResource(int32_t index, int32_t& type) const;

    // Generation. Prewrite builds every conversation, script text and journal change in memory;
    // false, nothing changed, when a step lacks its cast member or blueprint, a prop its
    // blueprint, or a step names a member, prop or step the plot does not hold. Write then saves
    // it all into the work folder and compiles the scripts (write mode), or prepares the plot for
    // a template without writing (template mode); false when no prewrite ran. The progress
    // callback, when given, hears of each file written and each script compiled.
    bool Prewrite();
    bool Write(bool writeMode, const TPlotProgress& progress = {});
    // Compiles ScriptList into the work folder; a script that fails is posted to the message
    // queue with the compiler's message.
    void CompileScripts(const TPlotProgress& progress = {});
    // True when the plot holds what generation needs (see Prewrite).
    bool CanGenerate() const;

    // The module's item-acquired script. An empty name picks "onacquireitem", or a free name
    // when a script of that name exists; a given name has its lines loaded.
    void SetAcquireScript(const CResRef& resRef);
    // Finds or makes the managed region; kAcquireScriptNew, kAcquireScriptReady,
    // kAcquireScriptNoMain or kAcquireScriptUnbalanced.
    int32_t PrepareAcquireScript();
    // A tab and the line at AcquireInsertLine, which stays where it is; nothing without one.
    void AddAcquireLine(const CExoString& line);
    // Removes a generated plot's files, journal category and item-acquired lines (only names
    // that are plain resource names touch a file), then the plot file; always true. The files
    // of KeptFiles stay.
    bool DeletePlot();

    // The generated conversations and script sources of ResList whose files differ from what
    // generation wrote, in list order (with the digests generation wrote).
    std::vector<TPlotNamedValue> ChangedFiles() const;
    // Whether generation leaves the file as it stands (it is still listed and compiled).
    bool IsKept(const CExoString& name, int32_t type) const;
    // Gives the conversations and script sources of ResList the digests of their files now; a
    // kept file keeps the digest it had, so that it still counts as changed.
    void RecordDigests();

    CResRef PlotResRef;
    int32_t ID = 0;
    bool WizCreated = true;
    CExoString NamePrefix;
    CExoLocString Name;
    CExoLocString JournalName;
    std::vector<std::unique_ptr<TPlotCastMember>> CastList;
    std::vector<std::unique_ptr<TPlotProp>> PropList;
    std::vector<std::unique_ptr<TPlotNode>> NodeList;
    CExoString JournalTag;
    std::unique_ptr<TJournalFile> Journal;         // present only during generation
    bool JournalUnreadable = false;                // the module's journal held but unreadable
    TJournalCategory* JournalCategory = nullptr;  // inside Journal, not owned
    CResRef AcquireScript;
    std::unique_ptr<std::vector<CExoString>> AcquireScriptLines;
    int32_t AcquireInsertLine = -1;
    std::vector<TPlotNamedValue> ResList;     // (name, resource type), each pair once
    std::vector<TPlotNamedValue> ScriptList;  // (script name, 1 condition / 0 action)
    // Files changed by hand that the designer chose to keep: neither deleted with the plot it
    // replaces nor written anew.
    std::vector<TPlotNamedValue> KeptFiles;
    // The resources of the plot file this save replaces. A cast blueprint copy listed there was
    // made by an earlier save of this plot: the save writes over it rather than making another
    // copy under a new number.
    std::vector<TPlotNamedValue> ReplacedResList;

private:
    // Sets the member's blueprint after freeing a different old one, and refreshes the
    // blueprint views of the steps that name it.
    void ReplaceMemberTemplate(TPlotCastMember* member, TKRTemplate* blueprint);
    TPlotCastMember* AppendMember(int32_t type, TKRTemplate* blueprint);
    bool SwapNodeWithNext(int32_t index);
    void ForgetProp(const TPlotProp* prop);
};

// The step's name in the editing language, gender 0.
CExoString GetNodeNameText(const TPlotNode* node);
