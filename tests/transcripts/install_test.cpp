// Installation and the play script: the install step puts the programs, the default book and the manual page under a prefix, the installed engine finds its book, and the play script configures only once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "transcript_util.h"

namespace {

// Standard output and standard error together.
ToolRun runCommand(const std::string& command) { return runShell(command, true); }

std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

// One installation into a temporary prefix, shared by the tests below.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix = makeTempDir();
    ASSERT_FALSE(prefix.empty());
    install = runCommand(shellQuoted(TARZO_CMAKE_COMMAND) + " --install " + shellQuoted(TARZO_BUILD_DIR) +
                         " --prefix " + shellQuoted(prefix));
  }
  static void TearDownTestSuite() { removeDir(prefix); }

  static std::string prefix;
  static ToolRun install;
};

std::string Installed::prefix;
ToolRun Installed::install;

TEST_F(Installed, PutsTheProgramsBookOpeningTextAndManualPageUnderThePrefix) {
  ASSERT_EQ(install.status, 0) << install.out;
  for (const char* file : {"bin/tarzo", "bin/tarzo-tool", "share/tarzo/book.bin", "share/tarzo/bookc.bin",
                           "share/tarzo/openings.txt", "share/man/man6/tarzo.6"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << file;
  }
  EXPECT_GT(std::filesystem::file_size(prefix + "/share/tarzo/book.bin"), 1000u * 16);
  EXPECT_EQ(std::filesystem::file_size(prefix + "/share/tarzo/bookc.bin"), 6144u);
}

TEST_F(Installed, EngineStartedInAnEmptyDirectoryPlaysFromTheInstalledBook) {
  ASSERT_EQ(install.status, 0) << install.out;
  const std::string dir = makeTempDir();
  ASSERT_FALSE(dir.empty());
  const ToolRun game = runCommand("cd " + shellQuoted(dir) + " && printf 'xboard\\nnew\\ne2e4\\nquit\\n' | " +
                                     shellQuoted(prefix + "/bin/tarzo"));
  EXPECT_EQ(game.status, 0);
  EXPECT_NE(game.out.find("0 0 0 0 (Book)\nmove "), std::string::npos) << game.out;
  EXPECT_EQ(game.out.find("Could not open book file"), std::string::npos) << game.out;
  // Nothing was copied: the journal is the only file the engine leaves there.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename(), "Tarzo.log");
    ++files;
  }
  EXPECT_EQ(files, 1);
  removeDir(dir);

  const ToolRun help = runCommand(shellQuoted(prefix + "/bin/tarzo") + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("(" + prefix + "/share/tarzo)"), std::string::npos) << help.out;
}

TEST_F(Installed, ManualPageRendersWithoutWarnings) {
  ASSERT_EQ(install.status, 0) << install.out;
  if (runCommand("command -v man").status != 0) GTEST_SKIP() << "man is not installed";
  const ToolRun page = runCommand("MANWIDTH=80 man --warnings -l " + shellQuoted(prefix + "/share/man/man6/tarzo.6"));
  EXPECT_EQ(page.status, 0) << page.out;
  for (const char* part : {"NAME", "SYNOPSIS", "OPTIONS", "COMMANDS", "XBOARD PROTOCOL", "FILES", "EXAMPLES",
                           "--version", "createbookstart"}) {
    EXPECT_NE(page.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.out.find("warning"), std::string::npos) << page.out;
}

// The play script in a scratch copy of the project whose build tools are stand-ins that record their
// arguments: it must configure a build folder only when it is not configured yet, and build each time.
TEST(PlayScript, ConfiguresOnlyAnUnconfiguredBuildAndThenBuildsAtEachStart) {
  const std::string root = makeTempDir();
  ASSERT_FALSE(root.empty());
  namespace fs = std::filesystem;
  fs::create_directories(root + "/scripts");
  fs::create_directories(root + "/tools");
  for (const char* script : {"play.sh", "install-deps.sh"}) {
    fs::copy_file(std::string(TARZO_SOURCE_DIR) + "/scripts/" + script, root + "/scripts/" + script);
  }
  // cmake notes its arguments; a configuration writes the cache, a build the engine and the book.
  std::ofstream(root + "/tools/cmake") << "#!/bin/sh\n"
                                          "echo \"$*\" >> \"$CMAKE_CALLS\"\n"
                                          "case \"$1\" in\n"
                                          "  -S) mkdir -p \"$4\" && touch \"$4/CMakeCache.txt\" ;;\n"
                                          "  --build) mkdir -p \"$2/book\" && touch \"$2/book/book.bin\" \"$2/book/bookc.bin\" &&\n"
                                          "           printf '#!/bin/sh\\necho engine started\\n' > \"$2/tarzo\" && chmod +x \"$2/tarzo\" ;;\n"
                                          "esac\n";
  for (const char* tool : {"make", "g++"}) std::ofstream(root + "/tools/" + tool) << "#!/bin/sh\n";
  for (const char* tool : {"cmake", "make", "g++"}) fs::permissions(root + "/tools/" + tool, fs::perms::owner_all);
  const std::string run = "cd " + root + " && PATH=" + root + "/tools:/usr/bin:/bin CMAKE_CALLS=" + root +
                          "/calls ./scripts/play.sh";
  for (int start = 0; start < 3; ++start) {
    const ToolRun play = runCommand(run);
    EXPECT_EQ(play.status, 0) << play.out;
    EXPECT_NE(play.out.find("engine started"), std::string::npos) << play.out;
  }
  const std::string calls = transcript_detail::readFile(root + "/calls");
  EXPECT_EQ(countOf(calls, "-S "), 1) << calls;
  EXPECT_EQ(countOf(calls, "--build "), 3) << calls;
  removeDir(root);
}

}  // namespace
