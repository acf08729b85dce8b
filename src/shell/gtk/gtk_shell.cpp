// The shell's backend on GTK 3 and WebKitGTK 4.1. Everything GTK or WebKit stays in this file.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "bridge_js.h"
#include "platform/platform.h"
#include "shell/crash_guard.h"
#include "shell/shell.h"

namespace zuvra::shell {
namespace {

// Shows web pages in GTK windows, serves them the program's own files and carries their command
// calls to dispatch. GtkApp holds the web context, the main loop and the table of windows; each
// GtkWin wraps one window with its web view and turns their signals into events, navigation
// decisions and crash recovery. Builder::build readies GTK before the managers run, and run()
// starts the loop, inside which the setup hook is called. Other threads hand work over through
// post(). A destroyed window leaves its GtkWin behind with null pointers, which its methods test
// first.
constexpr const char* kHandlerName = "zuvraDesk";
// The closing slash matters: without it a host whose name merely begins with kHost would pass
// from_local_origin.
const std::string kOriginPrefix = std::string(kScheme) + "://" + std::string(kHost) + "/";

// With the error code, a missing /dev/dri gives an empty range instead of an exception and counts
// as having no render node.
bool has_render_node() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().starts_with("renderD")) return true;
  return false;
}

bool from_local_origin(const char* uri) { return uri && std::string_view(uri).starts_with(kOriginPrefix); }

// Rounds to nearest, halves away from zero: 799.5 becomes 800 and -0.5 becomes -1, where a bare
// cast would give 799 and 0.
int to_int(double v) { return static_cast<int>(std::lround(v)); }

class GtkApp;

// Holds plain pointers to the window and its view, which on_destroy sets to null. The object
// itself must outlive them, since signals, idle calls and timers carry it as a raw pointer; GtkApp
// therefore keeps it in retired_ afterwards.
class GtkWin final : public Window {
 public:
  GtkWin(GtkApp& app, std::string label, GtkWindow* win, WebKitWebView* view, NavigationHook nav,
         std::function<std::string(const std::string&)> crash_page)
      : app_(app), label_(std::move(label)), win_(win), view_(view), nav_(std::move(nav)),
        crash_page_(std::move(crash_page)) {}

  std::string label() const override { return label_; }
  bool alive() const { return win_ != nullptr; }
  WebKitWebView* view() const { return view_; }
  GtkApp& app_ref() { return app_; }

  bool set_title(const std::string& title) override {
    if (!win_) return false;
    gtk_window_set_title(win_, title.c_str());
    return true;
  }
  // Takes GTK's logical pixels, while inner_size reports physical ones: 800 by 600 set at scale 2
  // reads back as 1600 by 1200 once applied. Values below 1 are refused because GTK requires
  // positive sizes.
  bool set_inner_size(double width, double height) override {
    if (!win_ || width < 1 || height < 1) return false;
    gtk_window_resize(win_, to_int(width), to_int(height));
    return true;
  }
  bool set_min_inner_size(double width, double height) override {
    if (!win_) return false;
    GdkGeometry g{};
    g.min_width = to_int(width);
    g.min_height = to_int(height);
    // Only the minimum flag is passed, so GTK ignores the other, zeroed fields.
    gtk_window_set_geometry_hints(win_, nullptr, &g, GDK_HINT_MIN_SIZE);
    return true;
  }
  bool set_outer_position(double x, double y) override {
    if (!win_) return false;
    gtk_window_move(win_, to_int(x), to_int(y));
    return true;
  }
  bool maximize() override {
    if (!win_) return false;
    gtk_window_maximize(win_);
    return true;
  }
  bool center() override {
    if (!win_) return false;
    GdkMonitor* m = monitor_of_window();
    if (!m) return false;
    GdkRectangle area;
    gdk_monitor_get_workarea(m, &area);
    int w = 0, h = 0;
    gtk_window_get_size(win_, &w, &h);
    // Work area and window size are both logical, so no scale enters. A window 1280 wide on a work
    // area that starts at 0 and is 1920 wide goes to x = 320.
    gtk_window_move(win_, area.x + (area.width - w) / 2, area.y + (area.height - h) / 2);
    return true;
  }
  bool unminimize() override {
    if (!win_) return false;
    gtk_window_deiconify(win_);
    return true;
  }
  bool show() override {
    if (!win_) return false;
    gtk_widget_show(GTK_WIDGET(win_));
    return true;
  }
  bool set_focus() override {
    if (!win_) return false;
    // Presenting does more than move the focus: GTK also shows a hidden window and restores a
    // minimized one.
    gtk_window_present(win_);
    return true;
  }
  bool set_fullscreen(bool on) override {
    if (!win_) return false;
    // Remember what was asked, so a second toggle before the window manager answers undoes it.
    fullscreen_ = on;
    if (on) gtk_window_fullscreen(win_);
    else gtk_window_unfullscreen(win_);
    return true;
  }
  std::optional<std::vector<Monitor>> monitors() override {
    if (!win_) return std::nullopt;
    GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(win_));
    std::vector<Monitor> list;
    for (int i = 0, n = gdk_display_get_n_monitors(d); i < n; ++i)
      if (GdkMonitor* m = gdk_display_get_monitor(d, i)) list.push_back(physical(m));
    return list;
  }
  std::optional<Monitor> current_monitor() override {
    if (!win_) return std::nullopt;
    GdkMonitor* m = monitor_of_window();
    if (!m) return std::nullopt;
    return physical(m);
  }
  std::optional<bool> is_maximized() override {
    if (!win_) return std::nullopt;
    return static_cast<bool>(gtk_window_is_maximized(win_));
  }
  std::optional<bool> is_minimized() override {
    if (!win_) return std::nullopt;
    return iconified_;
  }
  std::optional<bool> is_fullscreen() override {
    if (!win_) return std::nullopt;
    // May be a state asked for but not yet confirmed; on_state replaces it with what the window
    // manager did.
    return fullscreen_;
  }
  std::optional<PhysicalPosition> outer_position() override {
    if (!win_) return std::nullopt;
    int x = 0, y = 0;
    gtk_window_get_position(win_, &x, &y);
    // GTK gives logical coordinates and the result is physical: x = 100 at scale 2 becomes 200.
    const int s = scale();
    return PhysicalPosition{x * s, y * s};
  }
  std::optional<PhysicalSize> inner_size() override {
    if (!win_) return std::nullopt;
    int w = 0, h = 0;
    gtk_window_get_size(win_, &w, &h);
    const int s = scale();
    return PhysicalSize{w * s, h * s};
  }
  std::optional<double> scale_factor() override {
    if (!win_) return std::nullopt;
    return static_cast<double>(scale());
  }
  void eval(const std::string& script) override {
    if (!view_) return;
    // Runs without a callback, so the script's result and its errors are dropped.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
  void on_event(std::function<void(WindowEvent, Window&)> handler) override { handler_ = std::move(handler); }

  void connect();

 private:
  // Needs a live win_, which the callers have checked.
  int scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(win_))); }

  // Uses the monitor's own scale, for position and size alike: 1920 by 1080 at x = 1920 with scale
  // 2 becomes 3840 by 2160 at x = 3840.
  static Monitor physical(GdkMonitor* m) {
    GdkRectangle r;
    gdk_monitor_get_geometry(m, &r);
    const int s = std::max(1, gdk_monitor_get_scale_factor(m));
    return Monitor{r.x * s, r.y * s, r.width * s, r.height * s, static_cast<double>(s)};
  }

  // A hidden window has no place on screen yet: take the monitor at its requested position.
  GdkMonitor* monitor_of_window() {
    GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(win_));
    if (gtk_widget_get_realized(GTK_WIDGET(win_)) && gtk_widget_get_mapped(GTK_WIDGET(win_)))
      if (GdkMonitor* m = gdk_display_get_monitor_at_window(d, gtk_widget_get_window(GTK_WIDGET(win_)))) return m;
    int x = 0, y = 0;
    gtk_window_get_position(win_, &x, &y);
    // The fallbacks go from closest to loosest: the monitor at the requested point, the primary
    // one, which a display may lack, then the first in the list. Null is left for a display
    // without monitors.
    if (GdkMonitor* m = gdk_display_get_monitor_at_point(d, x, y)) return m;
    if (GdkMonitor* m = gdk_display_get_primary_monitor(d)) return m;
    return gdk_display_get_n_monitors(d) > 0 ? gdk_display_get_monitor(d, 0) : nullptr;
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<GtkWin*>(self);
    // The last moment at which the handler can read the window's size and position, as the destroy
    // that follows clears the pointers.
    if (w->handler_) w->handler_(WindowEvent::CloseRequested, *w);
    return FALSE;  // the close goes on
  }
  static gboolean on_state(GtkWidget*, GdkEventWindowState* e, gpointer self) {
    auto* w = static_cast<GtkWin*>(self);
    // Events also arrive for other state changes. Taking the fullscreen bit from those would
    // overwrite a request that set_fullscreen has recorded and the window manager has not yet
    // carried out.
    if (e->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)
      w->fullscreen_ = (e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    w->iconified_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
  }
  static void on_destroy(GtkWidget*, gpointer self);

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
    auto* w = static_cast<GtkWin*>(self);
    // A response decision is another type, which the cast below does not fit; FALSE leaves it to
    // WebKit's default.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The error page's button, pressed by the player: the page again, and a fresh crash count.
    if (w->error_up_ && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        webkit_navigation_action_is_user_gesture(action)) {
      // Cleared before the page loads again, or on_load would go on ignoring its language.
      w->error_up_ = false;
      w->guard_.retried();
      webkit_policy_decision_ignore(decision);
      // The load starts from an idle call, after this signal has returned. The window can close in
      // between, hence the second look at view_.
      g_idle_add([](gpointer p) -> gboolean {
        auto* self = static_cast<GtkWin*>(p);
        if (self->view_) webkit_web_view_load_uri(self->view_, self->page_uri_.c_str());
        return G_SOURCE_REMOVE;
      }, w);
      return TRUE;
    }
    // The hook is asked about new windows too, though its yes counts only for a navigation in
    // place. Without a hook or an address the answer is no.
    const bool allow = w->nav_ && uri && w->nav_(uri);
    if (allow && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);  // new windows never open
    return TRUE;
  }
  // window.open skips decide-policy and lands here; no second web view is ever made.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    auto* w = static_cast<GtkWin*>(self);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Called for what the hook does with the address; its answer changes nothing here, as no view
    // is returned either way.
    if (w->nav_ && uri) w->nav_(uri);
    return nullptr;
  }
  // A crashed web process leaves an empty window: load the page again, not faster than the
  // guard allows, and after a few crashes in a row a local error page with a reload button.
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    auto* w = static_cast<GtkWin*>(self);
    // An end the program itself asked for is no crash. While a timer waits, a recovery is already
    // due, so another end is not counted.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || w->pending_) return;
    // Example: a first crash reloads at once. A second one 4 seconds later waits the remaining 6
    // of the 10 seconds. If the page crashes again 1 second after that reload, it is the third in
    // the row and brings the error page with no wait.
    const CrashGuard::Decision d = w->guard_.crashed(CrashGuard::Clock::now());
    w->pending_action_ = d.action;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d.wait).count();
    if (ms <= 0) {
      w->recover();
      return;
    }
    w->pending_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), [](gpointer p) -> gboolean {
      auto* self = static_cast<GtkWin*>(p);
      // A set id marks a waiting timer; left as it is, it would make on_terminated ignore the next
      // crash.
      self->pending_ = 0;
      self->recover();
      return G_SOURCE_REMOVE;
    }, w, nullptr);
  }
  // Runs at once from on_terminated or later from its timer, when the window may have closed.
  // Without a crash_page_ function even a ShowError decision ends in a reload.
  void recover() {
    if (!view_) return;  // the window is gone
    if (pending_action_ == CrashGuard::Action::ShowError && crash_page_) {
      const char* uri = webkit_web_view_get_uri(view_);
      // Only the first error page notes the address. When the error page itself crashes, page_uri_
      // already holds the page to return to and must be kept.
      if (!error_up_) page_uri_ = uri && *uri ? uri : std::string(kPageUrl);
      error_up_ = true;
      // A document of its own (about:blank, no bridge); its button comes back to on_decide_policy.
      webkit_web_view_load_alternate_html(view_, crash_page_(page_lang_).c_str(), page_uri_.c_str(), nullptr);
    } else {
      error_up_ = false;
      webkit_web_view_reload(view_);
    }
  }
  // The page's language as its document states it, for the error page; kept from the last load.
  static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* w = static_cast<GtkWin*>(self);
    // The error page finishes loading too; reading its language would replace that of the page it
    // stands in for.
    if (event != WEBKIT_LOAD_FINISHED || w->error_up_) return;
    webkit_web_view_evaluate_javascript(view, "document.documentElement.lang", -1, nullptr, nullptr, nullptr,
                                        &GtkWin::on_lang, self);
  }
  static void on_lang(GObject* view, GAsyncResult* result, gpointer self) {
    JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    // Null means the script failed, and the language known so far stays. An empty lang is still a
    // string and does replace it.
    if (!v) return;
    if (jsc_value_is_string(v)) {
      char* text = jsc_value_to_string(v);
      static_cast<GtkWin*>(self)->page_lang_ = text ? text : "";
      g_free(text);
    }
    g_object_unref(v);
  }
  // Each request is refused, and TRUE keeps WebKit's own handling from running.
  static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
  }

  GtkApp& app_;
  std::string label_;
  GtkWindow* win_;
  WebKitWebView* view_;
  NavigationHook nav_;
  std::function<void(WindowEvent, Window&)> handler_;
  std::function<std::string(const std::string&)> crash_page_;
  // Tracked by hand because GtkWindow in GTK 3 has no query for either, unlike the maximized
  // state.
  bool fullscreen_ = false, iconified_ = false;
  CrashGuard guard_;
  // Carries the guard's decision from on_terminated to recover, across the wait if there is one.
  CrashGuard::Action pending_action_ = CrashGuard::Action::Reload;
  // Source id of the waiting recovery, 0 when none waits.
  guint pending_ = 0;
  bool error_up_ = false;
  std::string page_uri_;  // what the error page stands in for
  std::string page_lang_;
};

class GtkApp final : public App, public Runtime {
 public:
  // Must run on the thread that will later call run(): replies compare against the id taken here
  // to decide whether they need posting.
  GtkApp(ShellConfig config, CommandHandler handler, SetupHook setup)
      : config_(std::move(config)), handler_(std::move(handler)), setup_(std::move(setup)),
        main_thread_(std::this_thread::get_id()) {}

  // The environment and program name are set ahead of gtk_init_check, so GTK and the later web
  // processes start with them. A renderer variable that is already set, to whatever value, is left
  // alone. When this returns false, error holds the reason and no web context exists.
  bool init(std::string& error) {
    // Without a GPU render node WebKit's DMA-BUF renderer presents nothing once the page
    // composites (the window stays blank); the shared-memory path works everywhere.
    if (!g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER") && !has_render_node())
      g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    // The window's class (X11) and application id (Wayland): a desktop finds the program's name
    // and icon in the entry named after it, "<identifier>.desktop".
    g_set_prgname(config_.identifier.c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
      const char* d = g_getenv("DISPLAY");
      error = d && *d ? "cannot open display " + std::string(d) : std::string("no display (DISPLAY is not set)");
      return false;
    }
    const auto data = platform::web_data_dir(config_.identifier);
    const auto cache = platform::web_cache_dir(config_.identifier);
    // A persistent data folder: local storage (the player's progress) survives a restart.
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // serve gets this object as a raw pointer, so the app must stay alive as long as the context
    // can make requests.
    webkit_web_context_register_uri_scheme(context_, std::string(kScheme).c_str(), &GtkApp::serve, this, nullptr);
    return true;
  }

  // Decoded once the page has begun to load: the web process starts meanwhile, and the window,
  // hidden until then, takes the default list whenever it is set.
  void set_default_icons() {
    // The default list is global to the process, so later windows need no second decoding.
    if (icons_set_) return;
    icons_set_ = true;
    GList* icons = nullptr;
    for (const auto& png : config_.icons) {
      GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
      if (!loader) continue;
      if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
          gdk_pixbuf_loader_close(loader, nullptr)) {
        // The loader owns the pixbuf, so the list takes a reference of its own to survive the
        // unref below. An icon that does not decode is skipped and the others still count.
        if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader)) icons = g_list_append(icons, g_object_ref(pb));
      } else {
        gdk_pixbuf_loader_close(loader, nullptr);
      }
      g_object_unref(loader);
    }
    if (icons) {
      gtk_window_set_default_icon_list(icons);
      g_list_free_full(icons, g_object_unref);
    }
  }

  // App
  std::shared_ptr<Window> window(std::string_view label) override {
    std::lock_guard lock(windows_mutex_);
    auto it = windows_.find(std::string(label));
    // A window being destroyed can still be in the map with its pointers already null; it counts
    // as absent.
    if (it == windows_.end() || !it->second->alive()) return nullptr;
    return it->second;
  }

  // Needs init to have succeeded. A label in use throws Error, while that of a closed window is
  // free again. The window is returned hidden, with its page already loading.
  std::shared_ptr<Window> create_window(const WindowConfig& c) override {
    if (window(c.label)) throw Error("a window labelled \"" + c.label + "\" already exists");
    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(kBridgeJs, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                               nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
    // The variant with reply gives the page a promise for each call, which on_message settles
    // through the reply object.
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandlerName, nullptr)) {
      g_object_unref(ucm);
      throw Error("the command bridge could not be registered");
    }
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", ucm, nullptr));
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!view || !win) throw Error("the window could not be created");
    gtk_window_set_title(GTK_WINDOW(win), c.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(win), to_int(c.width), to_int(c.height));
    gtk_window_set_resizable(GTK_WINDOW(win), c.resizable);
    gtk_container_add(GTK_CONTAINER(win), view);
    gtk_widget_show(view);  // the window itself stays hidden until shown

    auto w = std::make_shared<GtkWin>(*this, c.label, GTK_WINDOW(win), WEBKIT_WEB_VIEW(view), c.navigation,
                                      c.crash_page);
    if (c.min_width > 0 || c.min_height > 0) w->set_min_inner_size(c.min_width, c.min_height);
    g_signal_connect(ucm, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                     G_CALLBACK(&GtkApp::on_message), w.get());
    g_object_unref(ucm);  // the web view keeps it
    w->connect();
    {
      std::lock_guard lock(windows_mutex_);
      windows_[c.label] = w;
    }
    // Comes after connect() and the entry in windows_, so the first navigation already passes
    // on_decide_policy and a call from the page finds its window by label.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), c.url.c_str());
    set_default_icons();
    return w;
  }

  // Queues fn on the default main context, which GLib allows from other threads. The heap copy is
  // deleted by the destroy notify after its single run. A job posted before the loop starts waits
  // for it. fn must not let an exception out, since its caller is C code.
  void post(std::function<void()> fn) override {
    auto* heap = new std::function<void()>(std::move(fn));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  }

  void exit(int code) override {
    if (!running_.load()) std::_Exit(code);  // the loop is gone: nothing else would end us
    // Only queued, so the caller goes on running until control is back in the loop.
    post([this, code] { quit(code); });
  }

  // Runtime
  App& app() override { return *this; }

  int run() override {
    loop_ = g_main_loop_new(nullptr, FALSE);
    running_ = true;
    // Setup runs inside the loop, when running_ is already true, so an exit() from the hook goes
    // through quit and keeps its status. Exceptions are caught here because they must not pass
    // through GLib's C frames.
    post([this] {
      try {
        if (setup_) setup_(*this);
      } catch (const std::exception& e) {
        std::cerr << "ZÜVRA açılamadı: " << e.what() << std::endl;
        quit(101);
      }
    });
    g_main_loop_run(loop_);
    running_ = false;
    return exit_code_;
  }

  // For the main thread only, as quitting_ and exit_code_ are plain fields. If a failed setup asks
  // for 101 and the last window then closes with 0, the program still ends with 101.
  void quit(int code) {
    if (quitting_) return;  // the first exit request decides the status
    quitting_ = true;
    exit_code_ = code;
    g_main_loop_quit(loop_);
  }

  // Takes the window out of the map, which frees its label, but keeps the object. The quit after
  // the last window is posted, so it runs once the destroy signal has finished.
  void window_gone(GtkWin* w) {
    std::lock_guard lock(windows_mutex_);
    for (auto it = windows_.begin(); it != windows_.end(); ++it)
      if (it->second.get() == w) {
        retired_.push_back(it->second);  // signal handlers may still hold the pointer
        windows_.erase(it);
        break;
      }
    if (windows_.empty()) post([this] { quit(0); });
  }

 private:
  // Answers requests for the program's own scheme. A foreign address, a missing asset hook, an
  // asset not found and a read error all leave asset empty and share the not-found answer.
  static void serve(WebKitURISchemeRequest* request, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::optional<Resource> asset;
    if (from_local_origin(uri) && app->config_.asset) {
      const char* path = webkit_uri_scheme_request_get_path(request);
      try {
        asset = app->config_.asset(path ? path : "/");
      } catch (const std::exception& e) {
        // A packed file the program cannot read (damaged) leaves it nothing to show: said once,
        // and the program ends as when the page is missing, not as a window that stays blank.
        if (!app->quitting_) std::cerr << "ZÜVRA açılamadı: " << e.what() << std::endl;
        // Only stops the loop; this request still gets its answer below.
        app->quit(101);
      }
    }
    if (!asset) {
      GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri ? uri : "");
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
      return;
    }
    GBytes* gb = nullptr;
    // With own empty, packed is used in place without a copy, so its memory must stay valid while
    // WebKit reads. Otherwise the string moves to the heap and is deleted with the last reference
    // to the bytes.
    if (asset->own.empty()) {
      gb = g_bytes_new_static(asset->packed.data(), asset->packed.size());  // the program's own data
    } else {
      auto* bytes = new std::string(std::move(asset->own));
      gb = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                      [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
    }
    const auto size = static_cast<gint64>(g_bytes_get_size(gb));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(gb);
    g_bytes_unref(gb);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, asset->type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Keeps the responses out of WebKit's cache, so a later load asks serve again.
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    // No frames or plug-in objects, whatever the page's own policy says: WebKit does not tell
    // the navigation policy which frame navigates, so a frame must never get to navigate.
    soup_message_headers_append(headers, "Content-Security-Policy", "frame-src 'none'; object-src 'none'");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self) {
    auto* w = static_cast<GtkWin*>(self);
    GtkApp& app = w->app_ref();
    // Only the page of the local origin in this window's top frame may call.
    if (!w->view() || !from_local_origin(webkit_web_view_get_uri(w->view()))) {
      webkit_script_message_reply_return_error_message(reply, "command not allowed: the page is not the local origin");
      return TRUE;
    }
    // Starts as a refusal, so a value that is no string, or cannot be converted, gets the
    // malformed answer too.
    std::variant<Call, std::string> call = std::string("malformed command call");
    if (jsc_value_is_string(value)) {
      // With its length: a NUL inside must not cut the text short.
      if (GBytes* bytes = jsc_value_to_string_as_bytes(value)) {
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        call = parse_call(std::string_view(data ? data : "", data ? size : 0));
        g_bytes_unref(bytes);
      }
    }
    if (auto* refusal = std::get_if<std::string>(&call)) {
      webkit_script_message_reply_return_error_message(reply, refusal->c_str());
      return TRUE;
    }
    // The answer may come after this function has returned, so context and reply each take a
    // reference, which finish gives back.
    JSCContext* ctx = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    webkit_script_message_reply_ref(reply);
    // Shared, because copies of respond must agree on whether the answer has gone out; atomic,
    // because they may be called from different threads.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    Invocation inv;
    inv.command = std::move(std::get<Call>(call).command);
    inv.args = std::move(std::get<Call>(call).args);
    inv.window = w->label();
    inv.respond = [&app, ctx, reply, answered](CommandResult r) {
      if (answered->exchange(true)) return;  // exactly once
      auto finish = [ctx, reply, r = std::move(r)] {
        if (r.ok) {
          // The page receives JSON as text, so true arrives as the string "true". Invalid UTF-8 is
          // replaced, where the library's default would throw.
          const std::string json = r.value.dump(-1, ' ', false, Json::error_handler_t::replace);
          JSCValue* v = jsc_value_new_string(ctx, json.c_str());
          webkit_script_message_reply_return_value(reply, v);
          g_object_unref(v);
        } else {
          webkit_script_message_reply_return_error_message(reply, r.error.c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(ctx);
      };
      // The script and reply objects are touched on the main thread only; an answer from a worker
      // is posted and delivered by the loop.
      if (std::this_thread::get_id() == app.main_thread_) finish();
      else app.post(std::move(finish));
    };
    dispatch(std::move(inv), app, app.config_, app.handler_);
    return TRUE;
  }

  friend class GtkWin;
  ShellConfig config_;
  CommandHandler handler_;
  SetupHook setup_;
  std::thread::id main_thread_;
  WebKitWebContext* context_ = nullptr;
  bool icons_set_ = false;
  GMainLoop* loop_ = nullptr;
  std::atomic<bool> running_{false};
  bool quitting_ = false;
  int exit_code_ = 0;
  // Guards windows_ and retired_. It is not recursive and window() takes it, so code that holds it
  // must not call window().
  std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<GtkWin>> windows_;
  // Closed windows stay here as long as the app, because a timer or idle call may yet run with
  // their raw pointer.
  std::vector<std::shared_ptr<GtkWin>> retired_;

};

void GtkWin::connect() {
  g_signal_connect(win_, "delete-event", G_CALLBACK(&GtkWin::on_delete), this);
  g_signal_connect(win_, "window-state-event", G_CALLBACK(&GtkWin::on_state), this);
  g_signal_connect(win_, "destroy", G_CALLBACK(&GtkWin::on_destroy), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkWin::on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&GtkWin::on_create), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(&GtkWin::on_permission), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkWin::on_terminated), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkWin::on_load), this);
}

// Defined here because it needs the full GtkApp. The pointers go null before window_gone, so the
// window already counts as closed when it leaves the map.
void GtkWin::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<GtkWin*>(self);
  w->win_ = nullptr;
  w->view_ = nullptr;
  w->app_.window_gone(w);
}

}  // namespace

// Throws Error with the reason when GTK cannot start. The managers run here, with GTK ready but
// before the loop; the setup hook waits for run().
std::unique_ptr<Runtime> Builder::build(ShellConfig config) {
  auto app = std::make_unique<GtkApp>(std::move(config), handler_, setup_);
  std::string error;
  if (!app->init(error)) throw Error(error);
  for (auto& m : managers_) m(*app);
  return app;
}

}  // namespace zuvra::shell
