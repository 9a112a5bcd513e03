// The waypoint blueprint (UTW only; there is no older form) with its preview.
#pragma once
#include <cstdint>

#include "objects/template.h"
#include "objects/waypoint.h"

class CExoLocString;

class TKRWaypointTemplate : public TKRTemplate, public TKRWaypoint {
public:
    static constexpr uint16_t kTypeUt = 2058;
    static constexpr const char* kFileTypeUt = "UTW ";

    TKRWaypointTemplate() = default;

    // -1 tries the UTW resource only.
    bool Load(const char* resRef, int32_t resourceType) override;
    TKRWaypointTemplate* AsWaypoint() override { return this; }
    // The model of the waypoint's appearance.
    Gob* BuildModel() override;
    void ReadGFF(CResGFF& gff) override;
    // Always a "UTW " file.
    bool SaveToFile(const char* path) override;
    void SetResourceType(int32_t type) override { ResourceType = type; }

    static bool ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name);
};
