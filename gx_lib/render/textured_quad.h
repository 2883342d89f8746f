// One quad of the bound 2D texture in its own colours and alpha (GL_REPLACE, which stays set),
// filtered linearly and wrapped by repeating; texture row t = 0 runs along the bottom edge.
// Render thread, context current.
#pragma once

void DrawTexturedQuad(float left, float bottom, float right, float top);
