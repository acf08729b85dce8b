// Linux stand-ins for the Windows services: XDG folders, GIO's default handlers, the file
// manager's D-Bus interface.
#include <gio/gio.h>

#include <cstdlib>
#include <thread>

#include "platform/files.h"
#include "platform/platform.h"

namespace zuvra::platform {
namespace {

namespace fs = std::filesystem;

// The session bus, only where the environment names one: without it GLib would try to start a
// bus of its own for the display.
GDBusConnection* session_bus() {
  const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!a || !*a) return nullptr;
  static GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return connection;
}

std::optional<fs::path> home() {
  const char* h = g_get_home_dir();
  if (!h || !*h) return std::nullopt;
  return fs::path(h);
}

// XDG user folder, or the conventional folder in the home directory: a bare system has no
// user-dirs file and GLib then reports none.
std::optional<fs::path> user_dir(GUserDirectory which, const char* fallback) {
  if (const char* d = g_get_user_special_dir(which); d && *d) return fs::path(d);
  if (auto h = home()) return *h / fallback;
  return std::nullopt;
}

class GioOpener : public Opener {
 public:
  std::optional<std::string> open_url(const std::string& url) override {
    GError* err = nullptr;
    // GLib runs the handler's program with the address as one argument, without a shell.
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) return std::nullopt;
    std::string text = err ? err->message : "could not open the address";
    if (err) g_error_free(err);
    return text;
  }

  void reveal(const fs::path& file) override {
    const std::string folder = file.parent_path().string();
    if (!session_bus()) {
      open_folder(folder);
      return;
    }
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (!uri) return;
    auto* folder_copy = new std::string(folder);
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&items, "s", uri);
    g_free(uri);
    g_dbus_connection_call(session_bus(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &GioOpener::shown, folder_copy);
  }

 private:
  static void shown(GObject* source, GAsyncResult* res, gpointer data) {
    auto* folder = static_cast<std::string*>(data);
    GError* err = nullptr;
    if (GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &err)) {
      g_variant_unref(r);
    } else {
      if (err) g_error_free(err);
      open_folder(*folder);  // no file manager on the bus: open the folder instead
    }
    delete folder;
  }
  static void open_folder(const std::string& folder) {
    if (gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr)) {
      g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
      g_free(uri);
    }
  }
};

class XdgFolders : public Folders {
 public:
  std::optional<fs::path> pictures() override { return user_dir(G_USER_DIRECTORY_PICTURES, "Pictures"); }
  std::optional<fs::path> downloads() override { return user_dir(G_USER_DIRECTORY_DOWNLOAD, "Downloads"); }
  std::optional<fs::path> config_home() override {
    const char* d = g_get_user_config_dir();  // $XDG_CONFIG_HOME, else ~/.config
    if (!d || !*d) return std::nullopt;
    return fs::path(d);
  }
};

class GioInstance : public Instance {
 public:
  ~GioInstance() override {
    if (app_) g_object_unref(app_);
  }
  Role role() const override { return role_; }
  void on_activate(std::function<void()> fn) override { activate_ = std::move(fn); }

  void claim(const std::string& identifier, const fs::path& data_dir, bool hand_over) {
    if (session_bus() && g_application_id_is_valid(identifier.c_str())) {
#if GLIB_CHECK_VERSION(2, 74, 0)
      app_ = g_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
#else
      app_ = g_application_new(identifier.c_str(), G_APPLICATION_FLAGS_NONE);
#endif
      g_signal_connect(app_, "activate", G_CALLBACK(&GioInstance::activated), this);
      if (g_application_register(app_, nullptr, nullptr) && g_application_get_is_remote(app_)) {
        if (!hand_over) {
          role_ = Role::AlreadyOpen;
          return;
        }
        g_application_activate(app_);  // a message to the running program; sent before we end
        if (GDBusConnection* c = g_application_get_dbus_connection(app_)) g_dbus_connection_flush_sync(c, nullptr, nullptr);
        role_ = Role::HandedOver;
        return;
      }
    }
    // Also with a bus: a start from an environment without one must still find this program.
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    lock_ = std::make_unique<FileLock>(data_dir / "kilit");
    // A lock that cannot be made (a folder we cannot write) must not keep the game from starting.
    role_ = lock_->state() == FileLock::State::Taken ? Role::AlreadyOpen : Role::First;
  }

 private:
  static void activated(GApplication*, gpointer self) {
    auto* me = static_cast<GioInstance*>(self);
    if (me->activate_) me->activate_();
  }
  GApplication* app_ = nullptr;
  std::unique_ptr<FileLock> lock_;
  Role role_ = Role::First;
  std::function<void()> activate_;
};

}  // namespace

std::unique_ptr<Instance> claim_instance(const std::string& identifier, const fs::path& data_dir, bool hand_over) {
  auto instance = std::make_unique<GioInstance>();
  instance->claim(identifier, data_dir, hand_over);
  return instance;
}

Services system_services() {
  Services s;
  s.opener = std::make_shared<GioOpener>();
  s.folders = std::make_shared<XdgFolders>();
  s.unix_seconds = [] {
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(t).count();
    return secs < 0 ? std::int64_t{0} : static_cast<std::int64_t>(secs);
  };
  s.env = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
  };
  s.after = [](std::chrono::milliseconds delay, std::function<void()> fn) {
    std::thread([delay, fn = std::move(fn)] {
      std::this_thread::sleep_for(delay);
      fn();
    }).detach();
  };
  return s;
}

std::filesystem::path web_data_dir(const std::string& identifier) {
  return std::filesystem::path(g_get_user_data_dir()) / identifier;
}
std::filesystem::path web_cache_dir(const std::string& identifier) {
  return std::filesystem::path(g_get_user_cache_dir()) / identifier;
}

}  // namespace zuvra::platform
