#include "render_main.h"

RenderMain::RenderMain() = default;

RenderMain::~RenderMain() { Delete_GL(); }
