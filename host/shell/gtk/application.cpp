#include "application.h"

#include <exception>

#include "asset_scheme.h"
#include "automation.h"
#include "clipboard.h"
#include "core/app/data_dir.h"
#include "ipc_scheme.h"
#include "main_thread.h"
#include "origin.h"
#include "web_context.h"
#include "web_view.h"

namespace vessa::shell::gtk {

ShellApp::ShellApp(const AppConfig& config, const Handlers& handlers, std::filesystem::path data_dir)
    : config_(config),
      handlers_(handlers),
      data_dir_(std::move(data_dir)),
      // Not unique: no session bus needed, and every launch gets its own window.
      app_(gtk_application_new(config.identifier.c_str(), G_APPLICATION_NON_UNIQUE)) {}

std::optional<Error> ShellApp::run(const char* program) {
  g_signal_connect_swapped(app_.get(), "activate", G_CALLBACK(+[](ShellApp* self) { self->start(); }), this);
  // The host takes no command-line arguments of GTK's.
  char* arguments[] = {const_cast<char*>(program), nullptr};
  g_application_run(G_APPLICATION(app_.get()), 1, arguments);
  calls_.wait_all();
  return build_error_;
}

void ShellApp::start() {
  context_ = create_web_context(data_dir_ / "webkit");
  register_asset_scheme(context_.get(), *config_.assets);
  register_ipc_scheme(context_.get(),
                      {
                          .caller = [this](WebKitWebView* view) { return caller(view); },
                          .dispatch =
                              [this](Invocation call) { handlers_.on_invoke(*this, calls_.track(std::move(call))); },
                      });
  if (config_.automation) {
    allow_automation(context_.get(), g_get_prgname(), [this] {
      ShellWindow* main = live_window(config_.window.label);
      return main ? main->web_view() : nullptr;
    });
  }
  if ((build_error_ = open_window())) return g_application_quit(G_APPLICATION(app_.get()));
  // From here the end of the process is decided by exit requests alone.
  g_application_hold(G_APPLICATION(app_.get()));
}

std::optional<Error> ShellApp::open_window() {
  auto window = std::make_unique<ShellWindow>(app_.get(), config_.window,
                                              create_web_view(context_.get(), config_.automation), window_hooks());
  if (auto error = handlers_.build_menu(window->menu_bar())) return error;
  window->show(std::string(app_prefix) + config_.window.page);
  windows_.push_back(std::move(window));
  return std::nullopt;
}

WindowHooks ShellApp::window_hooks() {
  return {
      .close_requested = [this](Window& window, Request& close) { handlers_.on_close_requested(window, close); },
      .destroyed = [this](Window&) { window_destroyed(); },
      .menu_chosen = [this](const std::string& id) { handlers_.on_menu(*this, id); },
      .quit_requested = [this] { request_exit(); },
  };
}

Window* ShellApp::window(std::string_view label) { return live_window(label); }

void ShellApp::emit(std::string_view event, const Json& payload) {
  if (!on_main_thread_now())
    return run_on_main_thread([this, event = std::string(event), payload] { emit(event, payload); });
  for (auto& window : windows_)
    if (window->gtk_window()) window->emit(event, payload);
}

bool ShellApp::set_clipboard_text(std::string_view text) { return gtk::set_clipboard_text(text); }

ShellWindow* ShellApp::live_window(std::string_view label) {
  for (auto& window : windows_)
    if (window->gtk_window() && window->label() == label) return window.get();
  return nullptr;
}

// Only the main window's page may call the host.
ShellWindow* ShellApp::caller(WebKitWebView* view) {
  ShellWindow* main = live_window(config_.window.label);
  return main && view && main->web_view() == view ? main : nullptr;
}

void ShellApp::request_exit() {
  Request exit;
  handlers_.on_exit_requested(*this, exit);
  if (!exit.refused()) g_application_quit(G_APPLICATION(app_.get()));
}

void ShellApp::window_destroyed() {
  for (auto& window : windows_)
    if (window->gtk_window()) return;
  request_exit();
}

namespace {

// "Vessa Markdown" → "vessa-markdown": the program name WebDriver sessions
// and window managers see.
std::string program_name(std::string_view product) {
  std::string name;
  for (char c : product) name += c == ' ' ? '-' : g_ascii_tolower(c);
  return name;
}

}  // namespace

}  // namespace vessa::shell::gtk

namespace vessa::shell {

std::optional<Error> run(int argc, char** argv, const AppConfig& config, const Handlers& handlers) {
  g_set_prgname(gtk::program_name(config.product_name).c_str());
  g_set_application_name(config.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
  std::filesystem::path data_dir;
  try {
    data_dir = vessa::data_dir(config.identifier);
  } catch (const std::exception& error) {
    return Error{error.what()};
  }
  gtk::ShellApp app(config, handlers, std::move(data_dir));
  return app.run(argc > 0 ? argv[0] : g_get_prgname());
}

}  // namespace vessa::shell
