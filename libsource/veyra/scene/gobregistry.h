#pragma once

// The registry of every live engine object, sorted by name ignoring case,
// and the creation of objects from models.

#include <cstdio>

#include "veylist/list.h"
#include "veymath/vector.h"

struct Gob;
struct MdlNode;
struct Part;

class GobRegistry {
public:
    // Every live object, sorted by name ignoring case.
    static List<Gob*>& Objects();
    // The place where an object of that name belongs (binary search).
    static int FindIndex(const char* name);
    static Gob* Find(const char* name);
    // Inserts at the object's sorted place.
    static void Insert(Gob* object);
    // Removes by identity, searching from the end; absent objects change nothing.
    static void Remove(Gob* object);
};

// Creates an object from the named model, or from an open model file when one
// is given; null when there is no model. An empty or null object name takes
// the model's name.
Gob* VeyObjectCreate(const char* modelName, const char* objectName, std::FILE* file);
// The part tree of a node tree; null for a null node. With bind set, skins bind.
Part* BuildPartTree(MdlNode* root, Gob* owner, bool bind);
// Materials and vertex primitives of every mesh part of a subtree.
void CreateVertexPrimitives(Gob* object, Part* root);
// The objects of every reference part of a subtree.
void CreateReferenceObjects(Gob* object, Part* root);
// The part a node makes for an object (null for kinds that make none).
Part* VeyCreatePartForNode(MdlNode* node, Gob* owner);
// The memory estimate of every object and cached model, in bytes.
int VeyGetModelMemoryUsage();

// What box-mode hit tests add to mesh boxes ("g_HitCheckBoxExpansion").
extern Vector HitCheckBoxExpansion;
