#include "gx_gl.h"

// Stop the render thread while the whole object still stands: it draws through virtual slots.
gxGL::~gxGL() {
  if (!OnRenderThread()) GlClose();
}
