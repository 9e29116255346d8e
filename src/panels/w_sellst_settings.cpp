// The list settings of a setup record: what the readings, sorts and
// collections of the panel lists take from the setup.
#include "config/w_setup.h"
#include "panels/w_sellst.h"

namespace kx {

ListSettings listSettingsOf(const SetupData& setup, int emulation) {
  ListSettings s;
  s.sortOrder = setup.sortOrder;
  s.userLevel = setup.userLevel;
  // The one list of the own key layout tells that a reading is under way.
  s.readingNotice = setup.panelLayout == LAYOUT_ONE_LIST && emulation == EMULATION_OWN;
  s.dayFirstDates = setup.timeFlags & TIME_24_HOURS;
  s.emulation = emulation;
  return s;
}

}  // namespace kx
