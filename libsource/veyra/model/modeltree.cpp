// Operations on whole node trees after a section was read: sorting children
// by transparency, pruning an animation to its root, binding node numbers.

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "veyra/model/model_internal.h"
#include "veyra/model/modeldata.h"

// Orders children without a mesh before meshes, and meshes by rising transparencyHint: hints 2,
// none, 0 become none, 0, 2.
int CompareChildNodes(MdlNode* a, MdlNode* b) {
    MdlNodeTriMesh* meshA = MdlNode::AsTriMesh(a);
    MdlNodeTriMesh* meshB = MdlNode::AsTriMesh(b);
    if (meshA == nullptr && meshB == nullptr) return 0;
    if (meshA != nullptr && meshB != nullptr) {
        if (meshA->transparencyHint == meshB->transparencyHint) return 0;
        return meshA->transparencyHint > meshB->transparencyHint ? 1 : -1;
    }
    return meshA != nullptr ? 1 : -1;
}

// A stable sort, so equal nodes keep their order and reads repeat.
void MdlNode::SortChildren(MdlNode* node) {
    if (node == nullptr) return;
    // Sorting happens only if some child mesh has a hint above 0; otherwise even meshes and other
    // nodes stay mixed as read. The recursion runs in both cases.
    bool transparent = false;
    for (MdlNode* child : node->children) {
        MdlNodeTriMesh* mesh = AsTriMesh(child);
        if (mesh != nullptr && mesh->transparencyHint > 0) transparent = true;
    }
    if (transparent)
        std::stable_sort(node->children.begin(), node->children.end(),
                         [](MdlNode* a, MdlNode* b) { return CompareChildNodes(a, b) < 0; });
    for (MdlNode* child : node->children) SortChildren(child);
}

void Animation::PruneToAnimRoot(Animation* animation) {
    if (animation == nullptr || animation->animRoot[0] == '\0' || strcasecmp(animation->animRoot, "NULL") == 0)
        return;
    // Exact name, depth first from the root.
    MdlNode* found = nullptr;
    // An explicit stack replaces recursion. Children are pushed last to first, so the first child
    // is popped next and the earliest match in reading order wins.
    std::vector<MdlNode*> pending;
    if (animation->root != nullptr) pending.push_back(animation->root);
    while (!pending.empty() && found == nullptr) {
        MdlNode* node = pending.back();
        pending.pop_back();
        if (std::strcmp(node->name, animation->animRoot) == 0) {
            found = node;
            break;
        }
        for (int i = node->children.count - 1; i >= 0; --i) pending.push_back(node->children[i]);
    }
    // An unknown name leaves the whole animation as it was.
    if (found == nullptr) return;
    // Climbs from the found node to the root, leaving each ancestor only the child on that path
    // and no controllers. The subtree below the found node is untouched.
    for (MdlNode* keep = found; keep->parent != nullptr; keep = keep->parent) {
        MdlNode* ancestor = keep->parent;
        ancestor->controllers.count = 0;
        // Runs backwards so that removing an entry does not shift those still to be visited.
        for (int i = ancestor->children.count - 1; i >= 0; --i) {
            MdlNode* child = ancestor->children[i];
            if (child == keep) continue;
            ancestor->children.RemoveAt(i);
            MdlNode::Delete(child);
        }
    }
}

MaxTree* MaxTree::BindNodeNumbers(MaxTree* tree, MaxTree* reference) {
    if (tree == nullptr || reference == nullptr) return tree;
    MdlNode::BindNodeNumbers(tree->root, reference->root);
    return tree;
}

// Walks both trees in step, pairing children by name without regard to case; the first match
// counts. The two starting nodes are paired whatever their names. A child without a partner gets
// -1, and the nodes below it are not visited, so they keep their numbers.
MdlNode* MdlNode::BindNodeNumbers(MdlNode* node, MdlNode* reference) {
    if (node == nullptr || reference == nullptr) return node;
    node->index = reference->index;
    for (MdlNode* child : node->children) {
        MdlNode* partner = nullptr;
        for (MdlNode* candidate : reference->children) {
            if (strcasecmp(candidate->name, child->name) == 0) {
                partner = candidate;
                break;
            }
        }
        if (partner != nullptr)
            BindNodeNumbers(child, partner);
        else
            child->index = -1;
    }
    return node;
}
