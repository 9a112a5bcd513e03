#pragma once

// The list forms of the text model, read from the current stream after the
// list's key line: no count (lines up to "endlist"), a count (that many lines,
// fewer when the stream ends first) or a count and a letter (count raw
// little-endian records right after the line). A line without a readable
// value repeats the previous item (zeros for the first). Lists grow as items
// arrive and never reserve ahead; raw records are taken only when all of them
// remain in the stream, and never for faces and skin weights, whose records
// the raw form cannot fill (their bytes are skipped).

#include "veyra/model/modeldata.h"
#include "veyra/render/enginetext.h"

void VeyReadModelList(const char* text, List<Vector>& out);
void VeyReadModelList(const char* text, List<Vector4>& out);
// Lines are axis and angle (VeyParseAxisAngle); raw records are (w, x, y, z).
void VeyReadModelList(const char* text, List<Quaternion>& out);
void VeyReadModelList(const char* text, List<float>& out);
// Lines are read with VeyParseBool.
void VeyReadModelList(const char* text, List<int>& out);
void VeyReadModelList(const char* text, List<MaxFace_PostProcess>& out);
void VeyReadModelList(const char* text, List<SkinVertexWeight>& out);
void VeyReadModelList(const char* text, List<VeyGenericKey>& out);

