#include "control_topbar.h"

#include "render_main.h"

void Control_TopBar::SetOwner(SOpenGl* owner) { this->owner = dynamic_cast<RenderMain*>(owner); }
