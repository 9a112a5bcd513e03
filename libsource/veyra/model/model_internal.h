#pragma once

// The callbacks the node and tree constructors install, and the pieces the
// text reader, the cache and post-processing share.

#include "veyra/model/modeldata.h"

struct OpenResource;

namespace model_internal {

// Line handlers (modelkeywords.cpp).
int ParseDummyLine(MdlNode* node, char* line);
int ParseLightLine(MdlNode* node, char* line);
int ParseEmitterLine(MdlNode* node, char* line);
int ParseReferenceLine(MdlNode* node, char* line);
int ParseTriMeshLine(MdlNode* node, char* line);
int ParseSkinLine(MdlNode* node, char* line);
int ParseAnimMeshLine(MdlNode* node, char* line);
int ParseDanglyLine(MdlNode* node, char* line);
int ParseAABBLine(MdlNode* node, char* line);
int IgnoreLine(MdlNode* node, char* line);

// Tree line handlers (modeltext.cpp).
int ParseModelLine(MaxTree* tree, char* line);
int ParseAnimationLine(MaxTree* tree, char* line);
int ParseNodeLine(MaxTree* tree, char* line);

// Post-processing (meshpostprocess.cpp).
void PostProcessNothing(MdlNode* node);
void PostProcessLight(MdlNode* node);
void PostProcessEmitter(MdlNode* node);
void PostProcessTriMesh(MdlNode* node);
void PostProcessSkin(MdlNode* node);
void PostProcessAnimMesh(MdlNode* node);
void PostProcessDangly(MdlNode* node);
void BuildTriMeshVertices(MdlNodeTriMesh* mesh);
void BuildAnimMeshVertices(MdlNodeTriMesh* mesh);
void BuildDanglyVertices(MdlNodeTriMesh* mesh);
void DiscardTriMeshData(MdlNodeTriMesh* mesh);
void DiscardAnimMeshData(MdlNodeTriMesh* mesh);

// Depth of a node below its tree's root, counting the root as 1.
int NodeDepth(const MdlNode* node);
// Deepest node tree the reader builds; deeper "parent" links are refused.
inline constexpr int kMaxNodeDepth = 256;

// The model the text commands act on (modelcache.cpp).
Model*& CurrentModel();
// Reads a text model from the stream's remaining lines with only the model
// commands enabled (modeltext.cpp).
void RunTextModel(OpenResource* stream);
// Runs the named text model as a batch (modeltext.cpp).
void RunTextModelFile(const char* name);

// Copies a word into a fixed field, cut to the field with its NUL.
void CopyField(char* field, size_t size, const char* text);
// A case-insensitive byte order of ASCII letters.
int CompareNamesIgnoringCase(const char* a, const char* b);

}  // namespace model_internal
