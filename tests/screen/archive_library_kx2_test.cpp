// The archive library is not part of the program's start: kx2 loads it when
// the first tar archive is opened, and the members show as with a zip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

TEST(ArchiveLibraryInKx2, ACompressedTarOpensAsAPanel) {
  TempDir home, work, src;
  src.writeFile("inside/deep.txt", "deep");
  src.writeFile("member_one.c", "int one;");
  std::string cmd =
      "cd '" + src.root() + "' && tar czf '" + work.path("pack.tar.gz") + "' inside member_one.c";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  test::Terminal term(test::kx2Options(home, work));
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText(work.root() + "/*.*"));
  term.send("g");
  ASSERT_TRUE(term.waitForText("Gehe zu :"));
  term.send("pack.tar.gz\r");
  ASSERT_TRUE(term.waitSettled());
  term.sendChar('o', VTERM_MOD_ALT);
  ASSERT_TRUE(term.waitForText(work.path("pack.tar.gz") + "/*.*")) << term.dump();
  ASSERT_TRUE(term.waitForText("member_one")) << term.dump();
  ASSERT_TRUE(term.waitForText("inside")) << term.dump();
  EXPECT_FALSE(term.waitForText("can't open archive", 300)) << term.dump();
}

}  // namespace
}  // namespace kx
