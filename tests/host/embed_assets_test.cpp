// The embedder as a program: its failures and its write-only-when-changed rule.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Each test gets its own directory under the system temp path, holding assets/index.html; TearDown
// deletes it all. The random suffix keeps concurrent runs apart.
class EmbedAssetsTool : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vessa-embed-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "assets");
    write(dir / "assets" / "index.html", "<p>hi</p>");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The temporary ofstream is flushed and closed at the end of the statement, before any read.
  static void write(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs the tool and returns its exit status; its error output lands in `errors`.
  int embed(std::string files) {
    // Runs the program named by VESSA_EMBED_ASSETS_TOOL with the output path, the asset folder and
    // the file names. Paths are single-quoted for the shell, and stderr goes to the errors file.
    auto command = std::string(VESSA_EMBED_ASSETS_TOOL) + " '" + out().string() + "' '" + (dir / "assets").string() +
                   "' " + files + " 2>'" + (dir / "errors").string() + "'";
    int status = std::system(command.c_str());
    // A tool ended by a signal gives -1, which the tests treat like any other failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path out() const { return dir / "out.cpp"; }
  std::string errors() const { return read(dir / "errors"); }

  fs::path dir;
};

TEST_F(EmbedAssetsTool, AMissingFileFailsWithItsNameAndWritesNothing) {
  // With one good name and one missing one, the tool must fail, name the missing file and leave no
  // output at all.
  EXPECT_NE(embed("index.html missing.js"), 0);
  EXPECT_NE(errors().find("missing.js"), std::string::npos) << errors();
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(EmbedAssetsTool, AFileWithoutAKnownTypeFails) {
  // A .png file has no type the tool knows, so it must fail and name the file.
  write(dir / "assets" / "logo.png", "png");
  EXPECT_NE(embed("logo.png"), 0);
  EXPECT_NE(errors().find("logo.png"), std::string::npos) << errors();
}

TEST_F(EmbedAssetsTool, RewritesTheOutputOnlyWhenItChanges) {
  ASSERT_EQ(embed("index.html"), 0) << errors();
  auto first = read(out());
  // Backdating the output by an hour makes any rewrite show as a changed timestamp.
  auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(out(), old_time);

  ASSERT_EQ(embed("index.html"), 0) << errors();
  // Same input gives the same output, so the file is not rewritten and keeps its old time.
  EXPECT_EQ(fs::last_write_time(out()), old_time);

  write(dir / "assets" / "index.html", "<p>changed</p>");
  ASSERT_EQ(embed("index.html"), 0) << errors();
  EXPECT_NE(read(out()), first);
  EXPECT_NE(fs::last_write_time(out()), old_time);
  // After the rewrite, no file with .tmp in its name remains.
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
