/*
 * Checks the File submenu that file_menu builds and how build_menu puts it into a menu bar.
 * LabelBar stands in for the shell's bar: it keeps only the top-level labels, and either of its
 * two overridden calls can be set to return an error. That lets the tests show that build_menu
 * removes the entry at position one before inserting there, and that it hands back the shell's
 * error unchanged.
 */
#include "core/app/file_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vessa {
namespace {

using Kind = shell::MenuItem::Kind;

TEST(FileMenu, HoldsTheProgramItemsThenSeparatorThenCloseWindow) {
  struct Expected {
    const char* id;
    const char* label;
    const char* accelerator;
  };
  const Expected program_items[] = {
      {"file-new", "新建文稿", "CmdOrCtrl+N"},
      {"file-open", "打开\u2026", "CmdOrCtrl+O"},
      {"file-save", "保存", "CmdOrCtrl+S"},
      {"file-save-as", "另存为\u2026", "CmdOrCtrl+Shift+S"},
  };

  shell::Submenu menu = file_menu();
  EXPECT_EQ(menu.label, "文件");
  // Four program items, a separator and the platform's close-window item make six, so the indexes
  // used below stay in range.
  ASSERT_EQ(menu.items.size(), 6u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(program_items[i].id);
    EXPECT_EQ(menu.items[i].kind, Kind::Item);
    EXPECT_EQ(menu.items[i].id, program_items[i].id);
    EXPECT_EQ(menu.items[i].label, program_items[i].label);
    EXPECT_EQ(menu.items[i].accelerator, program_items[i].accelerator);
    EXPECT_TRUE(menu.items[i].enabled);
  }
  EXPECT_EQ(menu.items[4].kind, Kind::Separator);
  EXPECT_EQ(menu.items[5].kind, Kind::CloseWindow);
  EXPECT_EQ(menu.items[5].label, "") << "the platform item keeps its own label";
}

// A bar of top-level labels that can be told to fail.
class LabelBar : public shell::MenuBar {
 public:
  std::optional<shell::Error> remove(std::size_t position) override {
    if (remove_error) return remove_error;
    // Removal needs an existing entry, so with six labels only positions 0 to 5 work; insert also
    // takes a position equal to the size, which appends.
    if (position >= labels.size()) return shell::Error{"out of range"};
    labels.erase(labels.begin() + static_cast<long>(position));
    return std::nullopt;
  }
  std::optional<shell::Error> insert(shell::Submenu submenu, std::size_t position) override {
    if (insert_error) return insert_error;
    if (position > labels.size()) return shell::Error{"out of range"};
    labels.insert(labels.begin() + static_cast<long>(position), submenu.label);
    return std::nullopt;
  }

  std::vector<std::string> labels{"Vessa Markdown", "File", "Edit", "View", "Window", "Help"};
  std::optional<shell::Error> remove_error, insert_error;
};

TEST(BuildMenu, ReplacesTheDefaultFileMenuAtPositionOne) {
  LabelBar bar;
  // No error means both steps succeeded, and "File" at index one was replaced by the new label.
  EXPECT_FALSE(build_menu(bar));
  EXPECT_EQ(bar.labels, (std::vector<std::string>{"Vessa Markdown", "文件", "Edit", "View", "Window", "Help"}));
}

TEST(BuildMenu, ReturnsTheShellsError) {
  LabelBar failing_remove;
  failing_remove.remove_error = shell::Error{"no bar"};
  auto error = build_menu(failing_remove);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text, "no bar");
  EXPECT_EQ(failing_remove.labels.size(), 6u) << "nothing inserted after a failed removal";

  LabelBar failing_insert;
  failing_insert.insert_error = shell::Error{"cannot insert"};
  error = build_menu(failing_insert);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text, "cannot insert");

  LabelBar too_short;
  too_short.labels = {"Vessa Markdown"};
  // With a single label there is nothing at position one to remove, so remove's out-of-range error
  // comes back.
  EXPECT_TRUE(build_menu(too_short));
}

}  // namespace
}  // namespace vessa
