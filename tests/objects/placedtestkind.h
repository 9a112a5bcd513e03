// A placed kind for tests that builds its engine object from one model the
// way most kinds do, counting its rebuilds.
#pragma once

#include <string>

#include "objects/placedbase.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

class ModelKind : public TKRBase {
public:
    explicit ModelKind(const char* model) : modelName(model) {}
    void RebuildModel() override {
        ++rebuilds;
        delete SceneObject;
        SceneObject = CreateModel(ModelNames.get(), ExtraNames.get());
        UpdateBoundingBox();
    }
    CVeyObject* CreateModel(CExoStringList*, CExoStringList*) override {
        return VeyObjectCreate(modelName.c_str(), "", nullptr);
    }
    Gob* Object() { return static_cast<Gob*>(GetGob()); }

    std::string modelName;
    int rebuilds = 0;
};
