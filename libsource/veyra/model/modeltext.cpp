// Text models: the model commands of the console, and the sections and node
// blocks they read straight from the stream the batch runs from.

#include "veyra/model/modeltext.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "veyra/model/model_internal.h"
#include "veyra/model/modeldata.h"
#include "veyra/model/meshpostprocess.h"
#include "veyra/model/modelcache.h"
#include "veyra/render/console.h"
#include "veyra/render/enginetext.h"
#include "veyra/render/resourcestream.h"

using namespace model_internal;

namespace {

char* SkipBlanks(char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

// Tests a prefix, not a whole word: "end" also accepts "endmodelgeom". Callers that need a whole
// keyword use VeyIsKeyword.
bool BeginsWith(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

// The n-th word of the text (from 0), "" when there is none.
std::string WordAt(const char* text, int n) {
    const char* cursor = text != nullptr ? text : "";
    std::string word;
    for (int i = 0; i <= n; ++i) {
        // Cleared each round so a missing word comes out empty rather than as the last one found:
        // for "a b" and n = 2, the third round starts at the terminator and assigns nothing.
        word.clear();
        while (*cursor == ' ' || (*cursor >= '\t' && *cursor <= '\r')) ++cursor;
        const char* end = cursor;
        while (*end != '\0' && *end != ' ' && !(*end >= '\t' && *end <= '\r')) ++end;
        word.assign(cursor, end);
        cursor = end;
    }
    return word;
}

// Reads a node block and adds the node to the tree. A node that never found
// its place (no parent line, or one naming no node read so far) is dropped
// with its data.
void ReadNode(const char* typeWord, const char* nodeName, MaxTree* tree) {
    // The scratch lists outlive a single node, so the texture indices of the node before must be
    // emptied before this block is read.
    MeshScratchLists& scratch = MeshScratch();
    for (List<Vector>& list : scratch.texIndices) list.count = 0;
    MdlNode* node = VeyCreateNodeOfType(typeWord, nodeName);
    // Set before the first line is parsed, so that the line handlers can reach the tree the node
    // belongs to.
    node->tree = tree;
    // The end of the stream closes the block just as "endnode" does; the node is then kept or
    // dropped by the same test.
    while (char* line = VeyResourceReadLine()) {
        line = SkipBlanks(line);
        if (BeginsWith(line, "endnode")) break;
        node->ParseLine(node, line);
    }
    if (node->parent == nullptr && tree->root != node) {
        VeyModelWarning("%s: node without a parent in the tree; dropped", node->name);
        MdlNode::Delete(node);
        return;
    }
    // Numbers are given after the parent test, so a dropped node uses none up. PostProcess runs
    // last, when all lines of the block have been read.
    node->index = tree->nodeCounter++;
    node->PostProcess(node);
}

// Lines up to one beginning with "done" or "end", or the end of the stream.
void ReadSection(MaxTree* tree) {
    while (char* line = VeyResourceReadLine()) {
        line = SkipBlanks(line);
        // The short prefix "end" is enough because a "node" line makes ParseNodeLine read its
        // whole block, "endnode" included, before the next line is fetched here.
        if (BeginsWith(line, "done") || BeginsWith(line, "end")) break;
        tree->ParseLine(tree, line);
    }
    // Only models are sorted; the nodes of an animation stay in the order they were read.
    if (MaxTree::AsModel(tree) != nullptr && tree->root != nullptr) MdlNode::SortChildren(tree->root);
}

// Has to run before the other model commands: they act on CurrentModel() and change nothing while
// it is null.
void NewModel(char* arguments) {
    const std::string name = WordAt(arguments, 0);
    CurrentModel() = new Model(name.c_str());
}

// Has nothing left to do, as each section command finishes its own tree; it is registered so that
// the word remains a command.
void DoneModel(char*) {}

void BeginModelGeometry(char*) {
    Model* model = CurrentModel();
    if (model == nullptr) return;
    // Starts numbering above the supermodel's: if its counter stands at 40, the first node here
    // gets 41. This takes effect only if "setsupermodel" ran before the geometry.
    if (model->supermodel != nullptr) model->nodeCounter = model->supermodel->nodeCounter + 1;
    ReadSection(model);
    // Needs the finished tree, since it matches nodes by name from the root down and replaces the
    // numbers given while reading.
    if (model->supermodel != nullptr) MaxTree::BindNodeNumbers(model, model->supermodel);
}

void NewAnimation(char* arguments) {
    Model* model = CurrentModel();
    if (model == nullptr) return;
    auto* animation = new Animation(WordAt(arguments, 0).c_str());
    model->animations.Add(animation);
    ReadSection(animation);
    // Pruning comes first so that binding does not visit nodes about to be deleted. Binding takes
    // its numbers from the model's own tree, so the geometry must have been read before the
    // animation; without a root there, the numbers stay as read.
    Animation::PruneToAnimRoot(animation);
    MaxTree::BindNodeNumbers(animation, model);
}

void Classification(char* arguments) {
    Model* model = CurrentModel();
    if (model == nullptr) return;
    // Compared without regard to case; an unknown word leaves the classification as it was.
    const std::string word = WordAt(arguments, 0);
    const char* text = word.c_str();
    if (strcasecmp(text, "tile") == 0) model->classification = 2;
    if (strcasecmp(text, "character") == 0) model->classification = 4;
    if (strcasecmp(text, "effect") == 0 || strcasecmp(text, "effects") == 0) model->classification = 1;
    if (strcasecmp(text, "door") == 0) model->classification = 8;
}

void IgnoreFog(char* arguments) {
    Model* model = CurrentModel();
    if (model == nullptr) return;
    int value = 0;
    const char* text = arguments;
    // Only the value 1 has an effect. Zero or an unreadable number leaves fogEnabled alone rather
    // than switching it on.
    if (VeyScanInt(text, value) && value == 1) model->fogEnabled = 0;
}

char* SetSupermodelCommand(char* arguments) {
    static char done[] = "done";
    Model* model = CurrentModel();
    // Takes the second word: for the arguments "a b" the supermodel is "b". With one word,
    // SetSupermodel receives an empty name.
    if (model != nullptr) Model::SetSupermodel(model, WordAt(arguments, 1).c_str());
    return done;
}

char* SetAnimationScale(char* arguments) {
    // Static because the caller gets a pointer to it after the function has returned.
    static char done[] = "done";
    Model* model = CurrentModel();
    if (model != nullptr) {
        float scale = 1.0f;
        const char* text = arguments;
        if (!VeyScanFloat(text, scale)) scale = 1.0f;
        model->animationScale = scale;
    }
    return done;
}

// Writes every cached model read from text, in cache order. It writes files,
// so no script may run it.
void CompileModels() {
    const List<Model*>& cache = VeyModelCache();
    for (int i = 0; i < cache.count; ++i)
        if (cache[i]->compiledSource == nullptr) IODispatcher::Instance()->Write(cache[i], nullptr);
}

ConsoleFunc g_newModel("newmodel", &NewModel);
ConsoleFunc g_doneModel("donemodel", &DoneModel);
ConsoleFunc g_beginModelGeometry("beginmodelgeom", &BeginModelGeometry);
ConsoleFunc g_newAnimation("newanim", &NewAnimation);
ConsoleFunc g_classification("classification", &Classification);
ConsoleFunc g_ignoreFog("ignorefog", &IgnoreFog);
ConsoleFunc g_setSupermodel("setsupermodel", &SetSupermodelCommand);
ConsoleFunc g_setAnimationScale("setanimationscale", &SetAnimationScale);
// Also missing from kModelCommands below, so a running text model cannot reach it either.
ConsoleFunc g_compileModels("compilemodels", &CompileModels, ConsoleAccess::NotFromScripts);

// A text model comes from game data: while it runs, only these commands do.
constexpr const char* kModelCommands[] = {"newmodel",   "donemodel",      "beginmodelgeom", "newanim",
                                          "classification", "ignorefog", "setsupermodel",  "setanimationscale"};
// Derived from the array, 8 at present. A new model command needs both a ConsoleFunc above and an
// entry in the array, or text models cannot use it.
constexpr int kModelCommandCount = static_cast<int>(sizeof kModelCommands / sizeof kModelCommands[0]);

}  // namespace

namespace model_internal {

void RunTextModel(OpenResource* stream) {
    // The scope object must be a named local: the restriction lasts as long as it lives, here
    // until the stream has been executed.
    ConsoleOnlyScope only(kModelCommands, kModelCommandCount);
    VeyConsoleExecuteStream(stream);
}

void RunTextModelFile(const char* name) {
    const std::string fileName = std::string(name) + ".mdl";
    ConsoleOnlyScope only(kModelCommands, kModelCommandCount);
    VeyConsoleExecuteFile(fileName.c_str());
}

// Expects a tree that really is a Model, as the cast is unchecked. The numbers added to line are
// keyword lengths. The result is 1 only for a "node" line, so 0 does not mean that the line was
// unknown.
int ParseModelLine(MaxTree* tree, char* line) {
    Model* model = static_cast<Model*>(tree);
    if (VeyIsKeyword(line, "radius")) VeyParseFloat(line + 6, model->radius);
    if (VeyIsKeyword(line, "bmin")) VeyParseVector(line + 4, model->bmin);
    if (VeyIsKeyword(line, "bmax")) VeyParseVector(line + 4, model->bmax);
    return ParseNodeLine(tree, line);
}

int ParseAnimationLine(MaxTree* tree, char* line) {
    Animation* animation = static_cast<Animation*>(tree);
    if (BeginsWith(line, "animlength")) {
        // The value is "%s %f": a word that is ignored, then the length.
        const std::string skipped = WordAt(line + 10, 0);
        // Finds where the ignored word starts, then steps over it: in "animlength foo 2.5" the
        // parser is handed " 2.5". The empty check matters because strstr finds an empty word at
        // once.
        const char* text = std::strstr(line + 10, skipped.c_str());
        if (!skipped.empty() && text != nullptr) VeyParseFloat(text + skipped.size(), animation->length);
    }
    if (BeginsWith(line, "event")) {
        const char* text = line + 5;
        float time = 0.0f;
        // An event without a readable time is not added. The name is read from text after the
        // scan, so it is the word that follows the number.
        if (VeyScanFloat(text, time)) {
            std::string eventName;
            VeyParseWord(text, eventName, SIZE_MAX);
            Animation::AddEvent(animation, time, eventName.c_str());
        }
    }
    // Sets the same field as "animlength", so the later of the two lines wins.
    if (VeyIsKeyword(line, "length")) VeyParseFloat(line + 6, animation->length);
    if (VeyIsKeyword(line, "transtime")) VeyParseFloat(line + 9, animation->transTime);
    if (VeyIsKeyword(line, "animroot")) {
        std::string word;
        VeyParseWord(line + 8, word, SIZE_MAX);
        // The copy is bounded by the size of the field, and an empty word keeps the earlier root.
        // PruneToAnimRoot uses the name once the section is complete.
        if (!word.empty()) CopyField(animation->animRoot, sizeof animation->animRoot, word.c_str());
    }
    return ParseNodeLine(tree, line);
}

int ParseNodeLine(MaxTree* tree, char* line) {
    if (!BeginsWith(line, "node")) return 0;
    // For "node trimesh head" the type is "trimesh" and the name "head". A missing word is passed
    // on as "".
    const std::string typeWord = WordAt(line + 4, 0);
    const std::string nodeName = WordAt(line + 4, 1);
    ReadNode(typeWord.c_str(), nodeName.c_str(), tree);
    return 1;
}

}  // namespace model_internal

const char* const* VeyModelCommandNames(int* count) {
    // The count is optional. The returned array is constant and static, so callers must not free
    // it.
    if (count != nullptr) *count = kModelCommandCount;
    return kModelCommands;
}
