/*
 * Thin wrappers that clear a view and set its viewport through veyra.
 */
#include "module/view/viewsetup.h"

#include <GL/glew.h>

#include "veyra/render/renderapi.h"

void ClearView() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    veyClear(1 | 2);
}

void SetViewport(int x, int y, int width, int height) { veyViewport(x, y, width, height); }
