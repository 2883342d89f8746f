#include "simulator.h"

namespace sdksim {

Simulator& Simulator::get() {
  static Simulator simulator;
  return simulator;
}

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
  fails.clear();
  delivery.poison.store(false);
  log.clear();
}

}  // namespace sdksim
