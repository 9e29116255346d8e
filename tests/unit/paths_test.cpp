#include <gtest/gtest.h>

#include "platform/paths.h"

namespace kx {
namespace {

// One row per path: what each helper makes of it. The rows hold the cases
// the callers meet: the root, names without a directory, relative and
// absolute paths, closing separators and the empty path.
TEST(PathsTest, PartsOfAPath) {
  struct Case {
    const char* path;
    const char* parent;
    const char* last;
    const char* withSlash;
    const char* withoutSlash;
  } cases[] = {
      {"/home/anna/brief.txt", "/home/anna", "brief.txt", "/home/anna/brief.txt/", "/home/anna/brief.txt"},
      {"/brief.txt", "/", "brief.txt", "/brief.txt/", "/brief.txt"},
      {"/", "/", "", "/", "/"},
      {"brief.txt", ".", "brief.txt", "brief.txt/", "brief.txt"},
      {"docs/brief.txt", "docs", "brief.txt", "docs/brief.txt/", "docs/brief.txt"},
      {"/home/anna/", "/home/anna", "", "/home/anna/", "/home/anna"},
      {"/home/anna//", "/home/anna/", "", "/home/anna//", "/home/anna"},
      {"//", "/", "", "//", "/"},
      {"", ".", "", "/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(parentPath(c.path), c.parent);
    EXPECT_EQ(lastComponent(c.path), c.last);
    EXPECT_EQ(withTrailingSlash(c.path), c.withSlash);
    EXPECT_EQ(withoutTrailingSlash(c.path), c.withoutSlash);
  }
}

TEST(PathsTest, JoinPutsOneSeparatorBetweenDirectoryAndName) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  } cases[] = {
      {"/home/anna", "brief.txt", "/home/anna/brief.txt"},
      {"/home/anna/", "brief.txt", "/home/anna/brief.txt"},
      {"/", "tmp", "/tmp"},
      {"", "brief.txt", "brief.txt"},
      {"docs", "brief.txt", "docs/brief.txt"},
      {".", "brief.txt", "./brief.txt"},
      {"/home/anna", "", "/home/anna/"},
      {"/home/anna", "*.*", "/home/anna/*.*"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joinPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
  }
}

}  // namespace
}  // namespace kx
