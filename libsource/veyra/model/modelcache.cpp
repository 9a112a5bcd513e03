/*
 * Finds a model by name in a list sorted by name, or reads it, and links models to their
 * supermodels. A request that misses the cache goes to the dispatcher, which looks at the first
 * byte and takes the compiled or the text path. The text path hands its result over in
 * CurrentModel, so a scope empties that pointer for a load and puts the outer model back
 * afterwards. Models join the list in their constructor and leave it in their Destroy callback.
 */
#include "veyra/model/modelcache.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "veyra/model/model_internal.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"

using namespace model_internal;

namespace {

List<Model*>& Cache() {
    static List<Model*> cache;
    return cache;
}

// Saves CurrentModel, clears it for a load and restores it after, so a load
// inside another (a supermodel) keeps the outer load's model.
class CurrentModelScope {
public:
    CurrentModelScope() : saved_(CurrentModel()) { CurrentModel() = nullptr; }
    ~CurrentModelScope() { CurrentModel() = saved_; }
    CurrentModelScope(const CurrentModelScope&) = delete;
    CurrentModelScope& operator=(const CurrentModelScope&) = delete;

private:
    Model* saved_;
};

// The names FindOrLoad is reading, outermost first. A supermodel chain that comes back to one
// of them (a model that names the resource it is read from, or A names B names A) would read
// the same data again without end.
std::vector<std::string>& NamesBeingLoaded() {
    static std::vector<std::string> names;
    return names;
}

bool IsBeingLoaded(const char* modelName) {
    for (const std::string& name : NamesBeingLoaded())
        if (strcasecmp(name.c_str(), modelName) == 0) return true;
    return false;
}

// Keeps a name on the list for the length of one read.
class LoadingNameScope {
public:
    explicit LoadingNameScope(const char* modelName) { NamesBeingLoaded().emplace_back(modelName); }
    // Scopes nest like the loads themselves, so the last name is the one this scope added.
    ~LoadingNameScope() { NamesBeingLoaded().pop_back(); }
    LoadingNameScope(const LoadingNameScope&) = delete;
    LoadingNameScope& operator=(const LoadingNameScope&) = delete;
};

// Opening with "w" empties the log first, so a mismatch replaces what the file held.
void LogNamesDiffer(const char* modelName, const char* requested) {
    std::FILE* log = std::fopen(kModelErrorLogName, "w");
    if (log == nullptr) return;
    std::fprintf(log, "Names Differ: %s %s", modelName, requested);
    std::fclose(log);
}

}  // namespace

namespace model_internal {
Model*& CurrentModel() {
    static Model* current = nullptr;
    return current;
}
}  // namespace model_internal

const List<Model*>& VeyModelCache() { return Cache(); }

// Binary search over [low, high), in the order AddToCache inserts by. With a, c, e cached, "d"
// tests c, then e, and ends with low = high = 2: not found. A cached model's name must not change,
// or the search can miss it.
Model* Model::FindCached(const char* modelName) {
    if (modelName == nullptr) return nullptr;
    const List<Model*>& cache = Cache();
    int low = 0;
    int high = cache.count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const int order = CompareNamesIgnoringCase(modelName, cache[middle]->name);
        if (order == 0) return cache[middle];
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

// Inserts after models of an equal name: with a and B cached, adding b tests B, moves low to 2 and
// goes in at the end.
void Model::AddToCache(Model* model) {
    List<Model*>& cache = Cache();
    int low = 0;
    int high = cache.count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (CompareNamesIgnoringCase(model->name, cache[middle]->name) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    cache.InsertAt(low, model);
}

void Model::RemoveFromCache(Model* model) { Cache().Remove(model); }

Model* Model::FindOrLoad(const char* modelName) {
    if (modelName == nullptr || strcasecmp(modelName, "NULL") == 0) return nullptr;
    if (Model* cached = FindCached(modelName)) return cached;
    // The cache is asked first because a model is cached from its constructor on, even while it is
    // still being read. This test catches a name whose read has not yet put such a model there.
    if (IsBeingLoaded(modelName)) {
        VeyModelWarning("%s: supermodel chain comes back to the model being loaded; refused", modelName);
        return nullptr;
    }
    Model* loaded = nullptr;
    {
        LoadingNameScope loading(modelName);
        CurrentModelScope scope;
        // The result is taken while the scope is alive: the text path returns CurrentModel, which
        // started this load as null, so a read that sets no model cannot hand back the outer one.
        loaded = MaxTree::AsModel(IODispatcher::Instance()->ReadByName(modelName));
    }
    if (loaded != nullptr && strcasecmp(loaded->name, modelName) != 0) LogNamesDiffer(loaded->name, modelName);
    return loaded;
}

Model* Model::LoadFromFile(std::FILE* file) {
    if (file == nullptr) return nullptr;
    Model* loaded = nullptr;
    {
        CurrentModelScope scope;
        loaded = MaxTree::AsModel(IODispatcher::Instance()->ReadFromFile(file));
    }
    if (loaded == nullptr) return nullptr;
    // An already cached model of the same name wins and the new one is freed. Free also takes the
    // new model out of the list being walked, so the loop must end right there.
    for (Model* cached : Cache()) {
        if (cached != loaded && strcasecmp(cached->name, loaded->name) == 0) {
            MaxTree::Free(loaded);
            return cached;
        }
    }
    return loaded;
}

// Drops the old link, then stores the name, cut to its field, and looks up that stored form. The
// name stays stored even when nothing is linked. The user count of the new supermodel goes up only
// once the link is really made.
void Model::SetSupermodel(Model* model, const char* name) {
    if (model == nullptr) return;
    if (model->supermodel != nullptr) {
        Model* previous = model->supermodel;
        model->supermodel = nullptr;
        Release(previous, model);
    }
    CopyField(model->supermodelName, sizeof model->supermodelName, name);
    Model* found = FindOrLoad(model->supermodelName);
    // Walks up from the candidate before linking. If B already has A as supermodel, naming B for A
    // visits B, then A, and is refused; a model naming itself is caught at the first step.
    for (Model* link = found; link != nullptr; link = link->supermodel) {
        if (link == model) {
            VeyModelWarning("%s: supermodel %s would make a cycle; not linked", model->name, model->supermodelName);
            return;
        }
    }
    if (found == nullptr) return;
    model->supermodel = found;
    AddUser(found, model);
}

IODispatcher* IODispatcher::Instance() {
    static IODispatcher dispatcher;
    return &dispatcher;
}

MaxTree* IODispatcher::ReadByName(const char* name) {
    if (name == nullptr) return nullptr;
    OpenResource* stream = VeyResourceOpen(name, ".mdl", nullptr, true);
    if (stream == nullptr) return nullptr;
    const char* head = VeyResourceRead(4);
    if (head == nullptr) {
        VeyResourceClose(stream);
        return nullptr;
    }
    // ReadCompiled closes the stream itself; the text path closes it here and starts over from the
    // name.
    if (head[0] == '\0') return ReadCompiled(stream, name);
    VeyResourceClose(stream);
    RunTextModelFile(name);
    return CurrentModel();
}

MaxTree* IODispatcher::ReadFromFile(std::FILE* file) {
    OpenResource* stream = VeyResourceOpenFile(file);
    if (stream == nullptr) {
        std::fclose(file);
        return nullptr;
    }
    const char* head = VeyResourceRead(4);
    if (head == nullptr) {
        VeyResourceClose(stream);
        return nullptr;
    }
    if (head[0] == '\0') return ReadCompiled(stream, nullptr);
    // The four bytes read for the test are part of the text, so reading has to begin again at the
    // start.
    std::rewind(stream->file);
    RunTextModel(stream);
    VeyResourceClose(stream);
    return CurrentModel();
}
