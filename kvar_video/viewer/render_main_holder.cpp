#include "render_main_holder.h"

#include <utility>

std::shared_ptr<RenderMain> RenderMainHolder::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return viewer_;
}

std::shared_ptr<RenderMain> RenderMainHolder::Exchange(std::shared_ptr<RenderMain> viewer) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::swap(viewer_, viewer);
  return viewer;
}
