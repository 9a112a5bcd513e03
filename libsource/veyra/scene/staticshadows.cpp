// The static-geometry refresh of a tile scene: static vertex lighting, then
// the shadow and beam volumes that tile meshes cast from the large shadow
// lights, rebuilt as a whole.

#include <vector>

#include "veyra/model/modeldata.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"

namespace {

// Only lights this large (the sun and the moon) cast static shadows.
constexpr float kStaticShadowLightRadius = 1000.0f;

}  // namespace

// This only adds volumes and never removes earlier ones, so RebuildStaticLighting clears the nodes
// first. The tree is walked with an explicit stack, and within a node each selected light that is
// large enough is tried against each mesh.
void Scene::BuildStaticShadows() {
    if (!VeyShadows.buildStaticShadows || bspRoot == nullptr) return;
    veyEnableVertexArray(7);
    veyDisableVertexArray(5);
    veyDisableVertexArray(0);
    veyDisableVertexArray(4);
    List<PartLight*> lights;
    if (lightManager != nullptr) lights = *lightManager->SelectShadowLights(2);
    std::vector<BSPNode*> pending{bspRoot};
    while (!pending.empty()) {
        BSPNode* node = pending.back();
        pending.pop_back();
        // The children are pushed before the contents are tested: a node without contents, or with
        // a meshesOnly tile, is left by the continue below and would otherwise cut off its whole
        // subtree.
        if (node->front != nullptr) pending.push_back(node->front);
        if (node->back != nullptr) pending.push_back(node->back);
        nodedata* contents = node->contents;
        if (contents == nullptr || (contents->tile != nullptr && contents->tile->meshesOnly != 0)) continue;
        for (PartLight* light : lights) {
            if (light->radius < kStaticShadowLightRadius) continue;
            Quaternion turned;
            light->GetWorldTransform(&light->worldPosition, &turned);
            const Vector at = light->worldPosition;
            for (int i = contents->meshes.count - 1; i >= 0; --i) {
                PartTriMesh* mesh = contents->meshes[i];
                MdlNodeTriMesh* meshNode = MdlNode::AsTriMesh(mesh->node);
                if (meshNode == nullptr || (meshNode->shadow == 0 && meshNode->beaming == 0)) continue;
                // A mesh whose highest point is not above its tile's position casts nothing: with
                // the tile at z 5, a top of 5.0 is skipped and 5.1 goes on. A mesh without a tile
                // is not held to this.
                if (mesh->tile != nullptr && mesh->worldBoundsMax.z <= mesh->tile->position.z) continue;
                if (!mesh->IsNear(at.x, at.y, at.z, light->radius)) continue;
                // Beaming wins when a node has both flags, so a mesh gets at most one volume per
                // light.
                PartProjection* volume = meshNode->beaming != 0 ? static_cast<PartProjection*>(new PartBeam(mesh, light))
                                                                : static_cast<PartProjection*>(new PartShadow(mesh, light));
                // A volume that could not be built is not handed to the scene, so it is deleted
                // here.
                if (volume->BuildVolume())
                    AddStaticPart(volume, nullptr);
                else
                    delete volume;
            }
        }
    }
    veyEnableVertexArray(0);
    veyEnableVertexArray(4);
}

void Scene::RebuildStaticLighting() {
    if (bspRoot == nullptr) return;
    veyReservedCall2(2);
    for (int array : {4, 0, 5, 7}) veyEnableVertexArray(array);
    if (lightManager != nullptr) lightManager->UpdateLightPositions();
    // The old shadows and beams go first, or each refresh would add a second set. They also go
    // when buildStaticShadows is off, and then nothing replaces them.
    BSPVisitAll(bspRoot, &DeleteNodeShadows, nullptr);
    BSPVisitAll(bspRoot, &DeleteNodeBeams, nullptr);
    BuildStaticShadows();
    veyReservedCall2();
}

void CVeyScene::RefreshStaticGeometry() {
    veyReservedCall5();
    RebuildStaticLighting();
    veyReservedCall6(0);
}
