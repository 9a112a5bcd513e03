#pragma once

// Render-state set-up of an area view.

// Clears the colour buffer to transparent black and the depth buffer.
void ClearView();

// Sets the GL viewport of the current context.
void SetViewport(int x, int y, int width, int height);
