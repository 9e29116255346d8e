// Feeds random bytes to the loaders of the files kept beside the setup:
// the setup file, the preferences and a drive's tree file. The first byte
// picks the loader, the rest is the file. Checks that nothing crashes, that
// the setup file is whole again after loading, that preference rules keep
// their limits, and that a tree file that is accepted is written back byte
// for byte.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/w_pref.h"
#include "config/w_setup.h"
#include "disp/dispdirs.h"
#include "disp/loadtree.h"
#include "platform/fs.h"
#include "tui/string.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "config loaders: %s\n", what);
  std::abort();
}

// A private directory for the setup file, made once.
const std::string& workDirectory() {
  static std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kxfuzz.XXXXXX").string();
    return std::string(::mkdtemp(pattern.data()) ? pattern : "");
  }();
  return dir;
}

void loadSetupFile(const std::string& bytes) {
  static uint8_t colours[23];
  kx::gColourTable = colours;
  kx::gSetup = kx::SetupData{};
  const std::string& dir = workDirectory();
  check(!dir.empty(), "no work directory");
  std::string path = dir + "/kx2.SET";
  check(kx::writeFileAtomically(path, bytes) == 0, "setup file not written");
  kx::loadSetup(path);
  std::string back;
  check(kx::readWholeFile(path, back) == 0, "setup file not read back");
  check(back.size() == kx::SETUP_FILE_SIZE, "setup file not whole after loading");
  check(kx::setupText(kx::gSetup.version) == "6.49", "version not set");
  int delay = kx::gSetup.blankerDelay;
  check(delay > 0 && delay < 30000, "blanker delay out of range");
}

void parsePreferenceText(const std::string& text) {
  std::vector<kx::PreferenceRule> rules = kx::parsePreferences(text);
  check(rules.size() <= static_cast<size_t>(kx::PREFERENCE_MAX_RULES), "more rules than allowed");
  for (const kx::PreferenceRule& rule : rules) {
    check(!rule.command.empty(), "rule without command");
    for (char c : rule.pattern) check(!(c >= 'A' && c <= 'Z'), "pattern not in lower case");
  }
  for (const char* name : {"readme.txt", "archive.tar.gz", "noextension", ".hidden"}) {
    std::string ext = kx::preferenceExtension(name);
    for (const kx::PreferenceRule& rule : rules) (void)kx::matchMaskList(rule.pattern, ext);
  }
}

void decodeTree(const std::string& bytes) {
  kx::Tree tree;
  tree.rootPath = "/";
  if (!kx::decodeTreeFile(bytes, tree)) return;
  check(kx::encodeTreeFile(tree) == bytes, "accepted tree file not written back as it was");
  kx::computeParentsAndPrefixes(tree);
  for (kx::TreeNode* n = tree.root(); n; n = n->next) {
    check(n->name != "." && n->name != "..", "a node names its parent or itself");
    check(n->parent && (n == tree.root() || n->parent->level < n->level), "parent not above the node");
  }
  kx::TreeNode* last = tree.last();
  (void)kx::prefixOf(tree, last);
  check(kx::findNode(tree, kx::fullPathOf(tree, last)) != nullptr, "a node is not found by its path");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      loadSetupFile(bytes);
      break;
    case 1:
      parsePreferenceText(bytes);
      break;
    default:
      decodeTree(bytes);
      break;
  }
  return 0;
}
