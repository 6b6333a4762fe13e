#pragma once
// What the host needs from a desktop web-view shell. Platform-free: the core and
// the host's handlers are written against this, each platform implements it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace vessa::shell {

// Ordered: records keep their keys in declaration order on the wire.
using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// A command's answer: a JSON value, raw bytes, or one error text.
using Answer = std::variant<Json, Bytes, Error>;

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string_view label() const = 0;
  // Sends an event to this window's page; false when it could not be delivered.
  virtual bool emit(std::string_view event, const Json& payload) = 0;
  // Destroys the window without raising a close request.
  virtual std::optional<Error> destroy() = 0;
};

// A file handed to the app from outside (the command line, a second launch, a
// drop on the window): its absolute local path, or the address of one that has
// no local path.
struct NonLocalFile {
  std::string address;
};
using HandedFile = std::variant<std::filesystem::path, NonLocalFile>;

// Where a drop landed, in the web view's own coordinates.
struct DropPoint {
  int x = 0, y = 0;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

// Native panels. Callable from any thread except the main one: they hop to the
// main thread, show the panel there and wait for the user's choice.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Empty vector when dismissed; Error when the panel could not be shown.
  virtual Result<std::vector<std::filesystem::path>> open_files(Window& parent, const FileFilter& filter) = 0;
  // nullopt path when dismissed.
  virtual Result<std::optional<std::filesystem::path>> save_file(Window& parent,
                                                                 std::string_view suggested_name) = 0;
};

class App {
 public:
  virtual ~App() = default;
  virtual Window* window(std::string_view label) = 0;
  // Broadcast to every window's page. Errors are not reported: events are best effort.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  virtual const std::filesystem::path& data_dir() const = 0;
  virtual Dialogs& dialogs() = 0;
  // Clears the system clipboard, then offers `text` there as plain text, pasteable
  // by other applications. Main thread only. False when the clipboard refused it.
  virtual bool set_clipboard_text(std::string_view text) = 0;
};

// One call from the page, already checked to come from the app's own page.
struct Invocation {
  std::string command;
  std::variant<Json, Bytes> body;  // Bytes when the page sent a binary body
  Window* window = nullptr;        // the calling window; valid while the call is open
  // Finishes the call. May be called from any thread, exactly once.
  std::function<void(Answer)> reply;
};

struct MenuItem {
  enum class Kind { Item, Separator, CloseWindow };
  Kind kind = Kind::Item;
  std::string id;
  std::string label;
  std::string accelerator;  // "CmdOrCtrl+Shift+S" form
  bool enabled = true;
};

struct Submenu {
  std::string label;
  std::vector<MenuItem> items;
};

// The platform's default menu bar, to be edited by the host's menu builder.
class MenuBar {
 public:
  virtual ~MenuBar() = default;
  virtual std::optional<Error> remove(std::size_t position) = 0;
  virtual std::optional<Error> insert(Submenu submenu, std::size_t position) = 0;
};

// A request the handler may refuse; left alone, it proceeds.
class Request {
 public:
  void refuse() { refused_ = true; }
  bool refused() const { return refused_; }

 private:
  bool refused_ = false;
};

struct WindowConfig {
  std::string label;
  std::string title;
  std::string page;  // path of the page among the assets, "index.html"
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
};

// One compiled-in interface file: its served path and its compressed bytes.
struct Asset {
  std::string_view path;       // "/index.html"
  std::string_view mime_type;  // "text/html; charset=utf-8"
  const std::uint8_t* compressed;
  std::size_t compressed_size;
};

struct AppConfig {
  std::string identifier;
  std::string product_name;
  WindowConfig window;
  const std::vector<Asset>* assets = nullptr;
  bool automation = false;  // let a WebDriver session control the window
  // Absolute paths from the command line. When another instance of the app is
  // already running they go to it, and this one ends at once.
  std::vector<std::filesystem::path> files;
};

struct Handlers {
  std::function<std::optional<Error>(MenuBar&)> build_menu;
  std::function<void(App&, std::string_view id)> on_menu;
  std::function<void(Window&, Request& close)> on_close_requested;
  std::function<void(App&, Request& exit)> on_exit_requested;
  std::function<void(App&, Invocation)> on_invoke;
  // Once this process knows it is the only instance, before anything touches
  // the data directory. An Error ends the run with that error.
  std::function<std::optional<Error>(const std::filesystem::path& data_dir)> on_primary;
  // Files handed over: the command line's or a later launch's. Main thread;
  // the window may not show the page yet.
  std::function<void(App&, std::vector<HandedFile>)> on_files_handed;
  // Files dropped on a window's page at `at`. Main thread.
  std::function<void(App&, Window&, DropPoint at, std::vector<HandedFile>)> on_files_dropped;
};

// Builds the application and runs its event loop until the process should end,
// or hands the configured files to an instance that is already running.
// Returns an Error when the application could not be built.
std::optional<Error> run(int argc, char** argv, const AppConfig& config, const Handlers& handlers);

}  // namespace vessa::shell
