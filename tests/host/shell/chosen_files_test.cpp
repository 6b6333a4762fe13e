// A panel's choice turned into local paths, with real GIO files.
#include "shell/gtk/chosen_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace vessa::shell::gtk {
namespace {

class ChosenFiles : public testing::Test {
 protected:
  // GIO's own local file system: no session daemon decides what has a path.
  static void SetUpTestSuite() { ::setenv("GIO_USE_VFS", "local", 1); }
  ~ChosenFiles() override { g_slist_free_full(files_, g_object_unref); }

  GSList* chosen(const std::vector<std::string>& uris) {
    for (const auto& uri : uris) files_ = g_slist_append(files_, g_file_new_for_uri(uri.c_str()));
    return files_;
  }

 private:
  GSList* files_ = nullptr;
};

TEST_F(ChosenFiles, LocalFilesBecomeTheirPathsInOrder) {
  auto paths = local_paths(chosen({"file:///tmp/b%20c.md", "file:///tmp/a.md"}));
  ASSERT_TRUE(paths);
  EXPECT_EQ(*paths, (std::vector<std::filesystem::path>{"/tmp/b c.md", "/tmp/a.md"}));
}

TEST_F(ChosenFiles, ALocationWithoutALocalPathFailsTheChoiceAndIsNamed) {
  auto paths = local_paths(chosen({"file:///tmp/a.md", "sftp://host/notes.md"}));
  ASSERT_FALSE(paths);
  EXPECT_EQ(paths.error().text, "所选位置不是本地文件：sftp://host/notes.md");
}

TEST_F(ChosenFiles, NothingChosenIsNoPaths) {
  auto paths = local_paths(nullptr);
  ASSERT_TRUE(paths);
  EXPECT_TRUE(paths->empty());
}

}  // namespace
}  // namespace vessa::shell::gtk
