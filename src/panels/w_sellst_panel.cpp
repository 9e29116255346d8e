// A panel frees what it owns when it goes.
#include "panels/w_sellst.h"

namespace kx {

Panel::~Panel() {
  clearList(list, *this);
}

}  // namespace kx
