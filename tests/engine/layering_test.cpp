// The house rules of the source tree: a folder includes only folders below it (the two searches not each other), and no files include each other in a circle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers from the bottom up; folders of one rank are siblings and include nothing of each other.
const std::map<std::string, int> LayerRanks = {
    {"board", 0}, {"moves", 1},  {"makeunmake", 2}, {"notation", 3}, {"eval", 3},
    {"book", 4},  {"engine", 5}, {"search", 6},     {"modern", 6},   {"frontend", 7},
};

// Every "folder/file" the file includes from the source tree.
std::vector<std::string> projectIncludes(const fs::path& file) {
  std::vector<std::string> includes;
  std::ifstream in(file);
  // The opening quote is part of the match, so angle-bracket includes are passed over.
  const std::string directive = "#include \"";
  for (std::string line; std::getline(in, line);) {
    // The directive must begin in the first column; an indented include is not seen.
    if (line.rfind(directive, 0) != 0) continue;
    const std::size_t end = line.find('"', directive.size());
    if (end != std::string::npos) includes.push_back(line.substr(directive.size(), end - directive.size()));
  }
  return includes;
}

// Keys and include texts share one form, a path relative to src with forward slashes such as
// engine/report.h, so an include can be looked up as a key.
std::map<std::string, std::vector<std::string>> includeGraph() {
  std::map<std::string, std::vector<std::string>> graph;
  const fs::path source = fs::path(TARZO_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    graph[fs::relative(entry.path(), source).generic_string()] = projectIncludes(entry.path());
  }
  return graph;
}

// A path without a slash comes back whole, so a file lying directly in src yields its own name,
// which is no layer.
std::string folderOf(const std::string& path) { return path.substr(0, path.find('/')); }

TEST(Layering, EveryFolderIsALayerAndIncludesOnlyLayersBelowIt) {
  const auto graph = includeGraph();
  // With an empty graph the loops below would pass without checking anything.
  ASSERT_GT(graph.size(), 50u);
  for (const auto& [file, includes] : graph) {
    const auto own = LayerRanks.find(folderOf(file));
    ASSERT_NE(own, LayerRanks.end()) << file << " is in a folder that is no layer";
    for (const std::string& included : includes) {
      const std::string folder = folderOf(included);
      if (folder == own->first) continue;
      const auto other = LayerRanks.find(folder);
      ASSERT_NE(other, LayerRanks.end()) << file << " includes " << included;
      // Strictly lower: search and modern both have rank 6, so an include between them fails,
      // while search (6) may include engine (5).
      EXPECT_LT(other->second, own->second) << file << " includes " << included;
    }
  }
}

// Walks the includes depth first: open holds the files on the current path, done those explored
// without meeting a circle. If a includes b and b includes a, the second visit to a finds it in
// open and names it in circle.
bool reachesCircle(const std::map<std::string, std::vector<std::string>>& graph, const std::string& file,
                   std::set<std::string>& open, std::set<std::string>& done, std::string& circle) {
  if (done.count(file) != 0) return false;
  if (!open.insert(file).second) {
    circle = file;
    return true;
  }
  const auto found = graph.find(file);
  if (found != graph.end()) {
    for (const std::string& included : found->second) {
      if (reachesCircle(graph, included, open, done, circle)) return true;
    }
  }
  open.erase(file);
  done.insert(file);
  return false;
}

TEST(Layering, NoFilesIncludeEachOtherInACircle) {
  const auto graph = includeGraph();
  std::set<std::string> open;
  // Shared by all starting files, so what one start has cleared is not walked again by the next.
  std::set<std::string> done;
  for (const auto& entry : graph) {
    std::string circle;
    EXPECT_FALSE(reachesCircle(graph, entry.first, open, done, circle)) << "a circle through " << circle;
  }
}

}  // namespace
