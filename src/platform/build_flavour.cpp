// The one record of what differs between the builds.
#include "platform/build_flavour.h"

namespace kx {

BuildFlavour& buildFlavour() {
  static BuildFlavour flavour;
  return flavour;
}

}  // namespace kx
