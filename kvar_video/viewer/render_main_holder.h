// Holder of the single RenderMain. The viewer is shared: whoever works on it (a registration,
// a decoder store, an export) takes a reference for the length of that work, so replacing the
// viewer never pulls it away from under them; the old object goes when the last one lets go.
#pragma once

#include <memory>
#include <mutex>

class RenderMain;

class RenderMainHolder {
 public:
  std::shared_ptr<RenderMain> Get() const;
  // Puts viewer in place and returns the one held before (empty when none).
  std::shared_ptr<RenderMain> Exchange(std::shared_ptr<RenderMain> viewer);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<RenderMain> viewer_;
};
