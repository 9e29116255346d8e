// The editor's text model: the start line, inserting and deleting lines,
// marking with its nearer-end rule, block copy, move and delete with their
// refusals, joining and cutting lines, and the line ends new lines take.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "list/e_kett.h"
#include "list/e_line.h"
#include "test_support/recording_dialogs.h"

namespace kx {
namespace {

// A file of the given lines (each with an LF), cursor on the start line.
std::unique_ptr<EditFile> fileOf(const std::vector<std::string>& lines) {
  // The start line is there from construction, so an empty list still gives a file with a valid
  // last line.
  auto file = std::make_unique<EditFile>();
  for (const std::string& text : lines) file->appendLine(text, LineEnd::Lf);
  return file;
}

std::vector<std::string> textsOf(const EditFile& file) {
  std::vector<std::string> out;
  // Begins behind the start line, which is not part of the file's text.
  for (EditLine* l = file.startLine()->next(); l; l = l->next()) out.emplace_back(l->text());
  return out;
}

// The numbers of the marked lines, and the block's ends as numbers.
std::vector<int> markedOf(const EditFile& file) {
  // Reads the marks on the lines, while blockOf reads the block's two ends. The model keeps both,
  // so tests compare them to notice when one is changed without the other.
  std::vector<int> out;
  for (EditLine* l = file.startLine(); l; l = l->next())
    if (l->marked()) out.push_back(file.indexOf(l));
  return out;
}

std::pair<int, int> blockOf(const EditFile& file) {
  // Stands for no block; 0 would be the number of the start line.
  if (file.block.empty()) return {-1, -1};
  return {file.indexOf(file.block.first), file.indexOf(file.block.last)};
}

std::vector<int> range(int first, int last) {
  std::vector<int> out;
  // Both ends count, as in a block: 2 and 4 give 2, 3, 4.
  for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}

std::vector<std::string> numbered(int count) {
  std::vector<std::string> out;
  // The text carries the line's original number, so z3 is recognisable after lines have moved.
  for (int i = 1; i <= count; ++i) out.push_back("z" + std::to_string(i));
  return out;
}

// A set of open files with recorded messages. The list owns the files, and open hands out a plain
// pointer that is valid until the file is closed.
struct Editor {
  EditFileList files;
  RecordingDialogs dialogs;
  EditFile* open(const std::vector<std::string>& lines) { return files.append(fileOf(lines)); }
  void markAt(EditFile& file, int line) {
    // Marking works on the current line, so the cursor has to go there first and stays there
    // afterwards.
    file.currentLine = file.nth(file.startLine(), line);
    markLine(files, file, dialogs);
  }
};

TEST(EditModel, StartLineIsLineZeroAndCannotBeChanged) {
  auto file = fileOf({"a", "b"});
  EditLine* start = file->startLine();
  EXPECT_EQ(start->text(), startLineText());
  ASSERT_EQ(start->length(), 46);
  // The cast is needed where char is signed: the byte would be negative and differ from 0xCD.
  EXPECT_EQ(static_cast<unsigned char>(start->text()[1]), 0xCD);
  EXPECT_EQ(start->text().substr(18, 13), " DATEIANFANG ");
  EXPECT_TRUE(start->isStartLine());
  EXPECT_EQ(file->indexOf(start), 0);

  // Changing the start line reports success and does nothing, so callers need no special case for
  // it.
  EXPECT_EQ(file->replaceText(start, "x"), 0);
  file->deleteLine(start);
  EXPECT_EQ(start->text(), startLineText());
  EXPECT_EQ(textsOf(*file), (std::vector<std::string>{"a", "b"}));
}

TEST(EditModel, IndexAndNthCountAlongTheChain) {
  auto file = fileOf(numbered(5));
  EditLine* third = file->nth(file->startLine(), 3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->text(), "z3");
  EXPECT_EQ(file->indexOf(third), 3);
  EXPECT_EQ(file->indexOf(file->lastLine()), 5);
  EXPECT_EQ(file->nth(third, 2), file->lastLine());
  EXPECT_EQ(file->nth(third, 3), nullptr);
  EXPECT_EQ(file->nth(third, 0), third);
  EXPECT_EQ(file->lineCount(), 5);
  // Every number, from either end, also after lines came and went.
  for (int round = 0; round < 2; ++round) {
    int expected = 0;
    for (EditLine* l = file->startLine(); l; l = l->next()) EXPECT_EQ(file->indexOf(l), expected++);
    file->deleteLine(file->nth(file->startLine(), 2));
    ASSERT_NE(file->insertLine(file->lastLine(), "new"), nullptr);
    ASSERT_NE(file->insertLine(file->startLine(), "first"), nullptr);
  }
}

TEST(EditModel, InsertReplaceAndDeleteKeepTheChainWhole) {
  auto file = fileOf({"a", "c"});
  EditLine* a = file->nth(file->startLine(), 1);
  // New lines go behind the given one. That is why the start line serves as the target for a new
  // first line.
  ASSERT_NE(file->insertLine(a, "b"), nullptr);
  ASSERT_NE(file->insertLine(file->startLine(), "first"), nullptr);
  ASSERT_NE(file->insertLine(file->lastLine(), ""), nullptr);
  EXPECT_EQ(textsOf(*file), (std::vector<std::string>{"first", "a", "b", "c", ""}));

  EditLine* b = file->nth(file->startLine(), 3);
  // First longer, then shorter than before: the pointer b stays valid through both, and the zero
  // byte moves up to the new end.
  ASSERT_EQ(file->replaceText(b, "a much longer text than before"), 0);
  EXPECT_EQ(b->text(), "a much longer text than before");
  ASSERT_EQ(file->replaceText(b, "bb"), 0);
  EXPECT_EQ(b->text(), "bb");
  EXPECT_EQ(b->data()[2], '\0');

  file->deleteLine(file->lastLine());
  file->deleteLine(file->nth(file->startLine(), 1));
  EXPECT_EQ(textsOf(*file), (std::vector<std::string>{"a", "bb", "c"}));
  EXPECT_EQ(file->lineCount(), 3);
  // The chain is whole backwards too.
  std::vector<std::string> backwards;
  // The text must agree in both directions, as an insert or delete has to set next and prev on
  // both neighbours.
  for (EditLine* l = file->lastLine(); !l->isStartLine(); l = l->prev()) backwards.emplace_back(l->text());
  EXPECT_EQ(backwards, (std::vector<std::string>{"c", "bb", "a"}));
}

TEST(EditModel, CommentFlagsFollowTheText) {
  auto file = fileOf({"int a; /* open", "close */", "/* both */", "plain"});
  std::vector<uint8_t> flags;
  for (EditLine* l = file->startLine()->next(); l; l = l->next())
    flags.push_back(l->flags & (LINE_COMMENT_START | LINE_COMMENT_END));
  // A line with both delimiters has both flags, whatever their order; which one comes last is not
  // in the flags.
  EXPECT_EQ(flags, (std::vector<uint8_t>{LINE_COMMENT_START, LINE_COMMENT_END,
                                         LINE_COMMENT_START | LINE_COMMENT_END, 0}));
  EditLine* last = file->lastLine();
  // New text is scanned again, so the flags cannot be left over from the old one.
  ASSERT_EQ(file->replaceText(last, "now /* here"), 0);
  EXPECT_EQ(last->flags & (LINE_COMMENT_START | LINE_COMMENT_END), LINE_COMMENT_START);
}

TEST(EditModel, NewLinesTakeTheUsualEndAndTheLastLineKeepsHavingNone) {
  EditFile file;
  file.usualEnd = LineEnd::CrLf;
  file.appendLine("a", LineEnd::CrLf);
  file.appendLine("b", LineEnd::None);  // the file had no final line end
  // In the middle the new line takes the usual end of the file.
  EditLine* added = file.insertLine(file.startLine()->next(), "mid");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->end, LineEnd::CrLf);
  // Behind a last line without an end the roles change: "b" gets the usual end, or it would run
  // together with the new line, and "tail" takes over having none.
  EditLine* tail = file.insertLine(file.lastLine(), "tail");
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(file.nth(file.startLine(), 3)->end, LineEnd::CrLf);  // "b" now needs an end
  EXPECT_EQ(tail->end, LineEnd::None);
}

TEST(EditMarking, EachMarkMovesTheNearerEnd) {
  // Marks in order and the block after each.
  struct Case {
    std::vector<int> marks;
    std::pair<int, int> block;
  };
  const Case cases[] = {
      {{5}, {5, 5}},       {{5, 9}, {5, 9}}, {{5, 9, 3}, {3, 9}}, {{5, 9, 3, 7}, {3, 7}},
      {{5, 5}, {5, 5}},    {{5, 2}, {2, 5}}, {{5, 9, 5}, {5, 9}},  // at the first line: it stays the start
      {{5, 9, 9}, {5, 9}},
  };
  for (const Case& c : cases) {
    Editor ed;
    EditFile* file = ed.open(numbered(12));
    for (int line : c.marks) ed.markAt(*file, line);
    // The ends are checked together with the marks in between, which must shrink and grow with
    // them.
    EXPECT_EQ(blockOf(*file), c.block)
        << "after " << c.marks.size() << " marks ending with " << c.marks.back();
    EXPECT_EQ(markedOf(*file), range(c.block.first, c.block.second));
  }
}

TEST(EditMarking, StartLineAndOtherFilesRefuse) {
  Editor ed;
  EditFile* one = ed.open(numbered(3));
  EditFile* two = ed.open(numbered(3));
  // Refused without a message: the log below contains just the one for the second file.
  ed.markAt(*one, 0);
  EXPECT_TRUE(one->block.empty());
  ed.markAt(*one, 2);
  // One block exists for the whole list, and the holder is the file it lies in.
  EXPECT_EQ(ed.files.blockHolder(), one);
  ed.markAt(*two, 1);
  EXPECT_TRUE(two->block.empty());
  EXPECT_EQ(ed.dialogs.log, (std::vector<std::string>{"message: Block schon in anderem File markiert "}));
  // Clearing takes the marks away and frees the block for another file.
  clearBlock(*one);
  EXPECT_TRUE(markedOf(*one).empty());
  EXPECT_EQ(ed.files.blockHolder(), nullptr);
  ed.markAt(*two, 1);
  EXPECT_EQ(ed.files.blockHolder(), two);
}

TEST(EditBlocks, CopyToTargetsAroundTheBlock) {
  struct Case {
    int target;
    std::vector<std::string> result;  // empty: refused
  };
  const Case cases[] = {
      {4, {"z1", "z2", "z3", "z4", "z2", "z3", "z4", "z5"}},  // the block's last line
      {2, {}},                                                // its first line
      {3, {}},                                                // inside it
      {1, {"z1", "z2", "z3", "z4", "z2", "z3", "z4", "z5"}},
      {0, {"z2", "z3", "z4", "z1", "z2", "z3", "z4", "z5"}},
      {5, {"z1", "z2", "z3", "z4", "z5", "z2", "z3", "z4"}},
  };
  for (const Case& c : cases) {
    Editor ed;
    EditFile* file = ed.open(numbered(5));
    ed.markAt(*file, 2);
    ed.markAt(*file, 4);
    int result = copyBlock(ed.files, *file, file->nth(file->startLine(), c.target), ed.dialogs);
    // A refusal must leave the text and the modified flag untouched, so these cases end here.
    if (c.result.empty()) {
      EXPECT_EQ(result, 1) << c.target;
      EXPECT_EQ(textsOf(*file), numbered(5));
      EXPECT_EQ(ed.dialogs.log, (std::vector<std::string>{"message:  Quell-Zielüberlappung "}));
      EXPECT_FALSE(file->modified);
      continue;
    }
    EXPECT_EQ(result, 0) << c.target;
    EXPECT_EQ(textsOf(*file), c.result) << c.target;
    EXPECT_TRUE(file->modified);
    // The copies are not marked; the block stays where it was.
    EXPECT_EQ(markedOf(*file).size(), 3u) << c.target;
    EXPECT_EQ(file->block.first->text(), "z2");
    EXPECT_EQ(file->block.last->text(), "z4");
  }
}

TEST(EditBlocks, CopyAndMoveBetweenFiles) {
  Editor ed;
  EditFile* from = ed.open({"a", "b", "c"});
  EditFile* to = ed.open({"x", "y"});
  ed.markAt(*from, 2);
  ed.markAt(*from, 3);
  // Copying changes the target alone; the source stays unmodified and keeps its block, which the
  // move below uses again.
  ASSERT_EQ(copyBlock(ed.files, *to, to->nth(to->startLine(), 1), ed.dialogs), 0);
  EXPECT_EQ(textsOf(*to), (std::vector<std::string>{"x", "b", "c", "y"}));
  EXPECT_EQ(textsOf(*from), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(from->modified);

  // The cursor is put on a line that the move takes away, to see where it goes.
  from->currentLine = from->nth(from->startLine(), 3);  // inside the block
  ASSERT_EQ(moveBlock(ed.files, *to, to->lastLine(), ed.dialogs), 0);
  EXPECT_EQ(textsOf(*to), (std::vector<std::string>{"x", "b", "c", "y", "b", "c"}));
  EXPECT_EQ(textsOf(*from), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(from->modified);
  EXPECT_TRUE(to->modified);
  EXPECT_EQ(from->currentLine->text(), "a");  // the line before the block
  EXPECT_EQ(ed.files.blockHolder(), nullptr);
  // After a move the block is gone in both files: the lines arrive unmarked.
  EXPECT_TRUE(markedOf(*to).empty());
}

TEST(EditBlocks, CopiesKeepTheirEndsInsideAFileAndTakeTheTargetsFromAnother) {
  Editor ed;
  EditFile* dos = ed.files.append(std::make_unique<EditFile>());
  // The first line ends differently from the file's usual end, so it shows whether a copy keeps
  // its own or takes the usual one.
  dos->usualEnd = LineEnd::CrLf;
  dos->appendLine("a", LineEnd::Lf);
  dos->appendLine("b", LineEnd::CrLf);
  EditFile* lfFile = ed.open({"x"});
  ed.markAt(*dos, 1);
  ed.markAt(*dos, 2);
  ASSERT_EQ(copyBlock(ed.files, *dos, dos->lastLine(), ed.dialogs), 0);
  std::vector<LineEnd> ends;
  for (EditLine* l = dos->startLine()->next(); l; l = l->next()) ends.push_back(l->end);
  EXPECT_EQ(ends, (std::vector<LineEnd>{LineEnd::Lf, LineEnd::CrLf, LineEnd::Lf, LineEnd::CrLf}));
  // The block still has its two original lines. In the other file both copies get LF, including
  // the one that ended in CR LF.
  ASSERT_EQ(copyBlock(ed.files, *lfFile, lfFile->lastLine(), ed.dialogs), 0);
  ends.clear();
  for (EditLine* l = lfFile->startLine()->next(); l; l = l->next()) ends.push_back(l->end);
  EXPECT_EQ(ends, (std::vector<LineEnd>{LineEnd::Lf, LineEnd::Lf, LineEnd::Lf}));
}

TEST(EditBlocks, MoveInsideOneFile) {
  Editor ed;
  EditFile* file = ed.open(numbered(6));
  ed.markAt(*file, 1);
  ed.markAt(*file, 2);
  file->currentLine = file->nth(file->startLine(), 1);
  ASSERT_EQ(moveBlock(ed.files, *file, file->nth(file->startLine(), 5), ed.dialogs), 0);
  EXPECT_EQ(textsOf(*file), (std::vector<std::string>{"z3", "z4", "z5", "z1", "z2", "z6"}));
  // No line before the block but the start line: the cursor goes there.
  EXPECT_TRUE(file->currentLine->isStartLine());
}

TEST(EditBlocks, DeleteBlockAndSingleLinesKeepTheBlockConsistent) {
  {
    Editor ed;
    EditFile* file = ed.open(numbered(5));
    ed.markAt(*file, 3);
    // With its only line gone the block must go too, or both ends would refer to a deleted line.
    file->deleteLine(file->nth(file->startLine(), 3));  // the only line of a one-line block
    EXPECT_TRUE(file->block.empty());
    EXPECT_EQ(ed.files.blockHolder(), nullptr);
  }
  struct Case {
    int deleted;
    std::pair<int, int> block;  // as numbers after the delete
  };
  const Case cases[] = {{2, {2, 3}}, {4, {2, 3}}, {3, {2, 3}}, {1, {1, 3}}, {5, {2, 4}}};
  for (const Case& c : cases) {
    Editor ed;
    EditFile* file = ed.open(numbered(5));
    ed.markAt(*file, 2);
    ed.markAt(*file, 4);
    file->deleteLine(file->nth(file->startLine(), c.deleted));
    EXPECT_EQ(blockOf(*file), c.block) << c.deleted;
    EXPECT_EQ(markedOf(*file), range(c.block.first, c.block.second)) << c.deleted;
  }
  {
    Editor ed;
    EditFile* file = ed.open(numbered(5));
    ed.markAt(*file, 2);
    ed.markAt(*file, 4);
    // The cursor is inside the block and has to leave it before the lines go.
    file->currentLine = file->nth(file->startLine(), 3);
    deleteBlock(*file);
    EXPECT_EQ(textsOf(*file), (std::vector<std::string>{"z1", "z5"}));
    EXPECT_EQ(file->currentLine->text(), "z1");
    EXPECT_TRUE(file->block.empty());
    EXPECT_TRUE(file->modified);
  }
}

TEST(EditLines, JoinKeepsEveryByteWithoutALengthLimit) {
  Editor ed;
  std::string longText(600, 'a');
  std::string other(5000, 'b');
  EditFile* file = ed.open({longText, other, "\tlast  "});
  file->nth(file->startLine(), 3)->end = LineEnd::None;
  file->currentLine = file->nth(file->startLine(), 1);
  // The cursor stays on the joined line, so the next call appends the third line without moving
  // it.
  ASSERT_EQ(joinWithNext(*file, ed.dialogs), 0);
  EXPECT_EQ(textsOf(*file), (std::vector<std::string>{longText + other, "\tlast  "}));
  ASSERT_EQ(joinWithNext(*file, ed.dialogs), 0);
  EXPECT_EQ(file->lastLine()->text(), longText + other + "\tlast  ");
  EXPECT_EQ(file->lastLine()->end, LineEnd::None);  // the joined line ends as its second half did
  EXPECT_TRUE(file->modified);
  // Nothing to join: the last line, the start line.
  EXPECT_EQ(joinWithNext(*file, ed.dialogs), 0);
  file->currentLine = file->startLine();
  EXPECT_EQ(joinWithNext(*file, ed.dialogs), 0);
  EXPECT_EQ(file->lineCount(), 1);
  EXPECT_TRUE(ed.dialogs.log.empty());
}

TEST(EditLines, JoinMovesTheBlockEndsAsDeletingTheNextLine) {
  struct Case {
    int current;
    std::pair<int, int> block;
  };
  // Block 2-3 of five lines.
  const Case cases[] = {{1, {2, 2}}, {2, {2, 2}}, {3, {2, 3}}};
  for (const Case& c : cases) {
    Editor ed;
    EditFile* file = ed.open(numbered(5));
    ed.markAt(*file, 2);
    ed.markAt(*file, 3);
    file->currentLine = file->nth(file->startLine(), c.current);
    ASSERT_EQ(joinWithNext(*file, ed.dialogs), 0);
    EXPECT_EQ(blockOf(*file), c.block) << c.current;
    EXPECT_EQ(markedOf(*file), range(c.block.first, c.block.second)) << c.current;
  }
}

TEST(EditLines, SplitCutsAtTheOffsetOrAddsAnEmptyLine) {
  struct Case {
    int line;
    int offset;
    std::vector<std::string> result;
  };
  // The returned line holds the text from the offset on. An offset past the end counts as the end
  // and gives an empty line, and on the start line nothing is cut.
  const Case cases[] = {
      {1, 2, {"ab", "cd", "x"}},  {1, 0, {"", "abcd", "x"}}, {1, 4, {"abcd", "", "x"}},  // at the end
      {1, 99, {"abcd", "", "x"}},                                                        // past the end
      {0, 0, {"", "abcd", "x"}},  // on the start line: a new first line
  };
  for (const Case& c : cases) {
    Editor ed;
    EditFile* file = ed.open({"abcd", "x"});
    EditLine* added = splitLine(*file, file->nth(file->startLine(), c.line), c.offset);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(textsOf(*file), c.result) << c.line << "/" << c.offset;
    EXPECT_TRUE(file->modified);
  }
}

TEST(EditLines, SplitOfTheLastLineWithoutAnEndKeepsThatEndLast) {
  EditFile file;
  file.appendLine("abcd", LineEnd::None);
  EditLine* added = splitLine(file, file.lastLine(), 2);
  ASSERT_NE(added, nullptr);
  // The front half now has a line behind it and needs an end, here the default LF; the missing end
  // goes to the back half.
  EXPECT_EQ(file.startLine()->next()->end, LineEnd::Lf);
  EXPECT_EQ(added->end, LineEnd::None);
}

TEST(EditLines, SplitInsideTheBlockMarksTheNewLine) {
  Editor ed;
  EditFile* file = ed.open(numbered(4));
  ed.markAt(*file, 2);
  ed.markAt(*file, 3);
  splitLine(*file, file->nth(file->startLine(), 2), 1);
  EXPECT_EQ(markedOf(*file), range(2, 4));
  EXPECT_EQ(blockOf(*file), std::make_pair(2, 4));
  // After the block's last line the new line stays outside.
  splitLine(*file, file->nth(file->startLine(), 4), 99);
  EXPECT_EQ(markedOf(*file), range(2, 4));
}

TEST(EditLines, DeleteCurrentLineMovesTheCursorOn) {
  Editor ed;
  EditFile* file = ed.open({"a", "b", "c"});
  file->currentLine = file->nth(file->startLine(), 2);
  // The cursor prefers the next line, then the previous one, and at last the start line, where
  // another delete does nothing.
  deleteCurrentLine(*file);
  EXPECT_EQ(file->currentLine->text(), "c");
  deleteCurrentLine(*file);
  EXPECT_EQ(file->currentLine->text(), "a");  // the last line: the previous one
  deleteCurrentLine(*file);
  EXPECT_TRUE(file->currentLine->isStartLine());
  deleteCurrentLine(*file);
  EXPECT_EQ(file->lineCount(), 0);
  EXPECT_TRUE(file->modified);
}

TEST(EditLines, TabColumnsStandAtStopsOfEight) {
  const std::string text = "a\tbcdefgh\tx";
  struct Case {
    int offset;
    int column;
  };
  // The first TAB covers columns 1 to 7, so b at offset 2 stands in column 8. The second, at
  // offset 9, fills column 15. The text ends at offset 11, column 17, and past it each offset
  // counts one column: 13 gives 19.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 8}, {8, 14}, {9, 15}, {10, 16}, {11, 17}, {13, 19}};
  for (const Case& c : cases) EXPECT_EQ(columnOfOffset(text, c.offset), c.column) << c.offset;
  struct Back {
    int column;
    int offset;
  };
  // A column inside a TAB gives the TAB's own offset: 5 and 7 both give 1. Column 20 is three past
  // the end and gives 14.
  const Back backs[] = {{0, 0}, {1, 1}, {5, 1}, {7, 1}, {8, 2}, {15, 9}, {16, 10}, {17, 11}, {20, 14}};
  for (const Back& b : backs) EXPECT_EQ(offsetOfColumn(text, b.column), b.offset) << b.column;
  EXPECT_EQ(displayWidth(text), 17);
  EXPECT_EQ(displayWidth("\t"), 8);
  EXPECT_EQ(leadingBlanks("   x "), 3);
  // A TAB is not counted as a leading blank.
  EXPECT_EQ(leadingBlanks("\t x"), 0);
}

TEST(EditFiles, ClosingUnlinksInAnyOrder) {
  EditFileList files;
  EditFile* a = files.append(fileOf({"a"}));
  EditFile* b = files.append(fileOf({"b"}));
  EditFile* c = files.append(fileOf({"c"}));
  EXPECT_EQ(files.size(), 3);
  // Closing the middle file must link its neighbours to each other; a pointer to the closed file
  // is no longer valid.
  files.close(b);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->prev, a);
  files.close(a);
  EXPECT_EQ(files.first(), c);
  files.close(c);
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(files.last(), nullptr);
}

// Three rounds of filling and freeing show that a file can be used again after freeLines: the
// start line survives, becomes the last line, and takes the next inserts.
TEST(EditModel, ManyLinesReuseFreedRecords) {
  auto file = fileOf({});
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 5000; ++i) ASSERT_NE(file->insertLine(file->lastLine(), "line"), nullptr);
    EXPECT_EQ(file->lineCount(), 5000);
    file->freeLines();
    EXPECT_EQ(file->lineCount(), 0);
    EXPECT_EQ(file->lastLine(), file->startLine());
  }
}

}  // namespace
}  // namespace kx
