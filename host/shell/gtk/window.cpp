/*
 * Puts a menu bar above the web view in a GTK application window, and turns GTK and WebKit signals
 * into WindowHooks calls. Close requests from the title bar, the menu or the page's window.close
 * all pass through request_close, where the hook may refuse them. Once GTK destroys the window,
 * on_destroyed nulls window_ and view_, so the object outlives its widgets. emit may be called
 * from any thread and reposts itself to the main thread.
 */
#include "window.h"

#include "bridge_script.h"
#include "main_thread.h"
#include "origin.h"

namespace vessa::shell::gtk {

namespace {

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<ShellWindow*>(data)->request_close();
  return TRUE;  // the window goes only if the request was let through
}

gboolean on_state_event(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  *static_cast<bool*>(data) = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
  return FALSE;
}

void on_page_close(WebKitWebView*, gpointer data) { static_cast<ShellWindow*>(data)->request_close(); }

}  // namespace

ShellWindow::ShellWindow(GtkApplication* app, const WindowConfig& config, WebKitWebView* view, WindowHooks hooks)
    : label_(config.label),
      hooks_(std::move(hooks)),
      window_(gtk_application_window_new(app)),
      view_(view),
      accelerators_(gtk_accel_group_new()),
      menu_bar_(std::make_unique<ShellMenuBar>(accelerators_.get(), g_get_application_name(), menu_actions())),
      file_drop_([this](DropPoint at, std::vector<HandedFile> files) {
        // The callback captures this, which is why the destructor detaches the drop handler from
        // the view.
        hooks_.files_dropped(*this, at, std::move(files));
      }) {
  gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
  gtk_window_add_accel_group(GTK_WINDOW(window_), accelerators_.get());

  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(layout), menu_bar_->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(layout), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), layout);

  // Sizes are the page's: the menu bar comes on top of them.
  gtk_widget_set_size_request(GTK_WIDGET(view_), config.min_width, config.min_height);
  // Kept until show, which adds the menu bar's height once it can be measured.
  page_width_ = config.width;
  page_height_ = config.height;

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state_event), &full_screen_);
  // The unary + turns the capture-less lambda into a plain function pointer for G_CALLBACK.
  g_signal_connect_swapped(window_, "destroy", G_CALLBACK(+[](ShellWindow* self) { self->on_destroyed(); }), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_page_close), this);
  file_drop_.attach(view_);
}

ShellWindow::~ShellWindow() {
  // A null window_ means on_destroyed has already run, and there are no widgets left to release.
  if (!window_) return;
  // Handlers go first, so that destroying the window cannot call back into this object while it is
  // being destroyed.
  g_signal_handlers_disconnect_by_data(view_, this);
  file_drop_.detach(view_);
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(window_, &full_screen_);
  gtk_widget_destroy(window_);
}

void ShellWindow::show(const std::string& url) {
  // The bar's height is known once its items are shown.
  gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window_)));
  int bar_height = 0;
  gtk_widget_get_preferred_height(menu_bar_->widget(), nullptr, &bar_height);
  // Example: a 900 by 600 page with a 28-pixel bar gives a default window size of 900 by 628.
  gtk_window_set_default_size(GTK_WINDOW(window_), page_width_, page_height_ + bar_height);
  // The web process starts and loads while the window is realised and mapped.
  webkit_web_view_load_uri(view_, url.c_str());
  gtk_widget_show(window_);
}

void ShellWindow::present() {
  if (window_) gtk_window_present(GTK_WINDOW(window_));
}

bool ShellWindow::emit(std::string_view event, const Json& payload) {
  if (!on_main_thread_now()) {
    // The event and payload are copied and reposted. Here true means only that the event was
    // queued.
    run_on_main_thread([this, event = std::string(event), payload] { emit(event, payload); });
    return true;
  }
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  // Pages outside the app origin get no events, and nothing is sent before a page has a URI.
  if (!uri || !is_app_url(uri)) return false;
  std::string script = event_script(event, payload);
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return true;
}

std::optional<Error> ShellWindow::destroy() {
  if (!on_main_thread_now()) return Error{"a window can only be destroyed on the main thread"};
  if (!window_) return Error{"the window \"" + label_ + "\" is already closed"};
  gtk_widget_destroy(window_);
  return std::nullopt;
}

void ShellWindow::request_close() {
  if (!window_) return;
  Request close;
  hooks_.close_requested(*this, close);
  // window_ is checked again because the hook may have destroyed the window itself.
  if (!close.refused() && window_) gtk_widget_destroy(window_);
}

void ShellWindow::on_destroyed() {
  window_ = nullptr;
  view_ = nullptr;
  hooks_.destroyed(*this);
}

MenuActions ShellWindow::menu_actions() {
  return {
      .choose = [this](const std::string& id) { hooks_.menu_chosen(id); },
      .close_window = [this] { request_close(); },
      .quit = [this] { hooks_.quit_requested(); },
      .about =
          [this] {
            gtk_show_about_dialog(GTK_WINDOW(window_), "program-name", g_get_application_name(), "logo-icon-name",
                                  "accessories-text-editor", nullptr);
          },
      .toggle_full_screen =
          [this] {
            // Chooses the direction from the flag that on_state_event keeps current.
            full_screen_ ? gtk_window_unfullscreen(GTK_WINDOW(window_)) : gtk_window_fullscreen(GTK_WINDOW(window_));
          },
      .minimize = [this] { gtk_window_iconify(GTK_WINDOW(window_)); },
      .edit = [this](const char* command) { webkit_web_view_execute_editing_command(view_, command); },
  };
}

}  // namespace vessa::shell::gtk
