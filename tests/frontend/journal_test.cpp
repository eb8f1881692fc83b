// Journal: verbatim text, appending, re-creation after deletion, long messages, unwritable file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "frontend/frontend.h"
#include "transcript_util.h"

namespace {

// Runs each test in an empty directory of its own, so the journal file starts absent.
class JournalTest : public ::testing::Test {
 protected:
  // The starting directory is stored before the move, since TearDown needs a place to return to.
  // The ASSERT after makeTempDir stops the set-up when there is no directory, so no test writes
  // its journal into the shared one.
  void SetUp() override {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    previousDir = here;
    dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    // The process leaves the directory before it is deleted, so the next test does not start in a
    // directory that no longer exists.
    EXPECT_EQ(chdir(previousDir.c_str()), 0);
    removeDir(dir);
  }
  static std::string contents() { return transcript_detail::readFile("Tarzo.log"); }

  std::string previousDir;
  std::string dir;
};

TEST_F(JournalTest, NameIsTheFixedLogFile) {
  TJournal j;
  EXPECT_STREQ(j.fileName, "Tarzo.log");
  // Spoiling the name first shows that formFileName writes it itself, and does not rely on what
  // the constructor put there.
  std::strcpy(j.fileName, "other");
  formFileName(j);
  EXPECT_STREQ(j.fileName, "Tarzo.log");
}

TEST_F(JournalTest, FormatsOneLinePerMessageAndAppends) {
  journalPrintf(journal, "Analyze %s", "Off");
  journalPrintf(journal, "Value %d %7.2f", -42, 3.14159);
  // This message carries its own final newline and the journal adds one more. With the empty line
  // that follows, the expected text ends in three newlines.
  journalPrintf(journal, "\n\nTransposition hits: %d, collisions: %d\n", 5, 6);
  journalText(journal, "");
  EXPECT_EQ(contents(), "Analyze Off\nValue -42    3.14\n\n\nTransposition hits: 5, collisions: 6\n\n\n");
}

TEST_F(JournalTest, TextAndArgumentsAreWrittenVerbatim) {
  // Text passed as a format would make %s and %n reach for arguments that do not exist.
  journalText(journal, "%s%n%d %");
  journalPrintf(journal, "Command: %s", "%x%s");
  EXPECT_EQ(contents(), "%s%n%d %\nCommand: %x%s\n");
}

TEST_F(JournalTest, LongMessagesAreNotCut) {
  const std::string word(255, 'w');
  const std::string text(3000, 't');
  journalPrintf(journal, "Illegal move (unrecognizable): %s\n", word.c_str());
  journalText(journal, text.c_str());
  EXPECT_EQ(contents(), "Illegal move (unrecognizable): " + word + "\n\n" + text + "\n");
}

TEST_F(JournalTest, DeletedFileIsCreatedAgainWithTheNewLinesOnly) {
  journalText(journal, "before");
  // A journal kept open across calls would go on writing to the removed file. The second line,
  // "again", shows that the new file is appended to and not emptied at each message.
  ASSERT_EQ(std::remove("Tarzo.log"), 0);
  journalText(journal, "after");
  journalText(journal, "again");
  EXPECT_EQ(contents(), "after\nagain\n");
}

TEST_F(JournalTest, UnopenableFileLosesTheLineSilently) {
  // A directory under the journal's name cannot be opened for appending, even by a privileged user.
  ASSERT_EQ(mkdir("Tarzo.log", 0755), 0);
  journalText(journal, "lost");
  journalPrintf(journal, "lost %d", 1);
  EXPECT_TRUE(std::filesystem::is_directory("Tarzo.log"));
  EXPECT_TRUE(std::filesystem::is_empty("Tarzo.log"));
}

}  // namespace
