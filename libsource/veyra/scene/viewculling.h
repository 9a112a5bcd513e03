#pragma once

// Culling tests of the visibility pass: true when the item lies wholly on the
// outside (positive side) of one plane of the list; an empty list rejects
// nothing. The three box tests begin at the plane that rejected the previous
// item of their kind (wrapping at the end of the list); the sphere tests always
// begin at the first plane. The order changes only how soon a test ends.

#include "veylist/list.h"
#include "veymath/plane.h"
#include "veymath/vector.h"

class CVeyTriangleBin;
struct Gob;
struct PartEmitter;
struct PartProjection;
struct PartTriMesh;

bool MeshOutsidePlanes(const PartTriMesh* mesh, const List<Plane>* planes);
bool ProjectionOutsidePlanes(const PartProjection* projection, const List<Plane>* planes);
// Trigger volumes are tested by their box.
bool TriggerOutsidePlanes(const Vector& boxMin, const Vector& boxMax, const List<Plane>* planes);
// The object's bounding sphere at its position and orientation.
bool ObjectOutsidePlanes(Gob* object, const List<Plane>* planes);
// The emitter's sphere: its world position and its reach.
bool EmitterOutsidePlanes(PartEmitter* emitter, const List<Plane>* planes);
bool GrassBinOutsidePlanes(const CVeyTriangleBin* bin, const List<Plane>* planes);
// The sphere test of the spheres above.
bool SphereOutsidePlanes(const Vector& centre, float radius, const List<Plane>* planes);
// True when a x + b y + d > 0 at all four corners of the box's x-y rectangle.
bool RectInFrontOfPlane(const Vector& boxMin, const Vector& boxMax, const Plane& plane);

// The world centre of the object's bounding sphere.
Vector ObjectSphereCentre(Gob* object);

// The plane each box test begins with next (tests read and reset them).
struct CullingStartPlanes {
    int mesh = 0;
    int projection = 0;
    int trigger = 0;
};
extern CullingStartPlanes CullingStarts;
