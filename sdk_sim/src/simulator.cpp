#include "simulator.h"

namespace sdksim {

Simulator& Simulator::get() {
  static Simulator simulator;
  return simulator;
}

namespace {

// Built when the library loads rather than at its first call, so that it is destroyed after
// everything loaded later: a library built on the SDKs may still stop its streams while it
// is torn down at exit.
[[maybe_unused]] const Simulator& g_built_at_load = Simulator::get();

}  // namespace

Simulator::~Simulator() {
  probe.stop();
  vnc.stop();
  p2p.stop();
}

void Simulator::reset() {
  probe.stop();
  vnc.stop();
  p2p.stop();
  network.reset();
  handles.setLarge(false);
  handles.reuseNext(0);
  fails.clear();
  holds.clear();
  delivery.poison.store(false);
  log.clear();
}

}  // namespace sdksim
