// Joining the parts of a split file (w_split2) back into the file. The
// target is written under a temporary name beside it and renamed when it
// is complete; the parts are deleted afterwards unless they are on
// diskettes.
#pragma once

#include <string>

#include "tui/dialogs.h"

namespace kx {

// The recorded name reduced to its last path component; empty when that
// is empty, "." or ".." (the part set is then refused).
std::string safeRecordedName(const std::string& recorded);

// Joins the part set that partName belongs to into targetPath (empty: the
// current directory). 0 on success, 1 otherwise.
int joinWith(const std::string& partName, const std::string& targetPath, Dialogs& dialogs);

// The join command: the form "BUILD", then joinWith.
int joinParts(const std::string& partName, Dialogs& dialogs, DialogPolicy policy);

}  // namespace kx
