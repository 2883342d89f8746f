// The wall's input hook: selection, drag and drop, zoom and the popup menu come here.
#include "render_main.h"

void RenderMain::OnGlKeyEvent(KeyEvent, int, int, int) {}
