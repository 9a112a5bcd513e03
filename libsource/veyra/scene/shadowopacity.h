#pragma once

// The darkness of a stencil shadow, 0 to 1, that every scene draws its shadows
// with; 0.5 at start. The editor's area lighting sets it.
extern float SceneShadowOpacity;
