// The wall's hooks on the render thread. The textures, their upload and the drawing of the views
// belong here; until they come, the screen draws nothing of its own.
#include "render_main.h"

void RenderMain::GlInit() {}

void RenderMain::GlUpdate() {}

void RenderMain::GlDraw() {}

void RenderMain::OnGlKeyEvent(KeyEvent, int, int, int) {}
