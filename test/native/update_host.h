// The local HTTPS update host (test/updatehost/host.mjs), with a test certificate authority made
// for this run, and the events of a download as the page would get them.
#pragma once
#include <openssl/evp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "update/config.h"
#include "update/download.h"
#include "util/digits.h"

// Runs one Node child as the HTTPS host and collects what a download reports, so a test can
// compare both ends. The first call to host() spawns the child and waits for one JSON line with
// its ports, certificate path and request log. After that, put and hold write into the shared
// folder, and requests() rereads the log on each call. Events hands out a sink that may be called
// from another thread, so its list is guarded by a mutex.
extern char** environ;

namespace fake {
using Json = nlohmann::json;
using namespace std::chrono_literals;

// The host, one per test process.

struct Host {
  pid_t pid = -1;
  int to_host = -1;  // closing it ends the host
  int port = 0, other_port = 0;
  fs::path dir, ca, log;

  Host() {
    dir = fs::temp_directory_path() / ("zuvra-updhost-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    int in[2], out[2];
    // A failure here or further down leaves port at 0, so up() is false and the fixtures skip
    // their tests.
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // If the child kept this write end, it would hold its own stdin open and closing to_host would
    // not give it an end of file.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string node = ZUVRA_NODE, script = std::string(ZUVRA_SOURCE_DIR) + "/test/updatehost/host.mjs";
    std::string d = dir.string();
    char* argv[] = {node.data(), script.data(), d.data(), nullptr};
    const int rc = posix_spawn(&pid, node.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    to_host = in[1];
    if (rc != 0) {
      pid = -1;
      close(out[0]);
      return;
    }
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + 60s;
    // Polls in slices of 500 ms so the 60 s deadline is looked at even while the host is silent. A
    // read of 0 means the child closed its output.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      if (::poll(&p, 1, 500) <= 0) continue;
      char buf[512];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // Parsing without exceptions turns an empty or partial line into a discarded value, which is
    // not an object.
    const Json info = Json::parse(line, nullptr, false);
    if (!info.is_object()) return;
    port = info["port"];
    other_port = info["otherPort"];
    ca = info["ca"].get<std::string>();
    log = info["requests"].get<std::string>();
  }
  ~Host() {
    // The pipe is closed before the wait because that is what ends the host. The other order would
    // wait for a child that has no reason to stop.
    if (to_host >= 0) close(to_host);
    if (pid > 0) waitpid(pid, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  bool up() const { return port > 0; }

  // Dropping the leading slash matters, since joining an absolute path would replace dir:
  // "/raw/a.json" becomes files/raw/a.json.
  void put(const std::string& path, const std::string& body) { write(dir / "files" / path.substr(1), body); }
  void hold(const std::string& path, int ms) { write(dir / "files" / (path.substr(1) + ".hold"), std::to_string(ms)); }
  std::vector<Json> requests() const {
    std::vector<Json> out;
    std::ifstream in(log);
    for (std::string l; std::getline(in, l);) out.push_back(Json::parse(l));
    return out;
  }
  // Compares the path without its query, which the log keeps apart. A redirecting address and its
  // target are counted separately.
  std::size_t count(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : requests()) n += r["path"] == path;
    return n;
  }
  std::size_t count_plain_http() const {
    std::size_t n = 0;
    for (const auto& r : requests()) n += r["scheme"] == "http";
    return n;
  }

  update::Config config(const std::string& manifest_path = "/raw/guncelleme.json", bool trusted_port = true) const {
    return {"https://updates.zuvra.test" + manifest_path,
            {"https://updates.zuvra.test/raw/", "https://updates.zuvra.test/releases/"},
            ca.string(),
            "127.0.0.1:" + std::to_string(trusted_port ? port : other_port)};
  }
};

inline Host& host() {
  // Built on first use and destroyed at process exit, so the request log grows across all tests of
  // the process.
  static Host h;
  return h;
}

// The host's pattern: byte i of every 64 KiB block is (i * 31 + 7) mod 256.
inline std::string pattern_digest(std::uint64_t n) {
  std::string block(65536, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 31 + 7) & 255);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  // Hashes the same block repeatedly and cuts the last pass: 200000 bytes are three blocks of
  // 65536 and then 3392 bytes.
  for (std::uint64_t left = n; left > 0;) {
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    EVP_DigestUpdate(ctx, block.data(), k);
    left -= k;
  }
  unsigned char out[32];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx, out, &len);
  EVP_MD_CTX_free(ctx);
  return digits::hex_lower(out, len);
}

// The events but progress, an error with its code ("error:hash").
inline std::vector<std::string> event_types(const std::vector<Json>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) {
    std::string t = e["type"];
    if (t == "error") t += ":" + e["code"].get<std::string>();
    if (t != "progress") out.push_back(t);
  }
  return out;
}

// Events as the page would get them, in order.
struct Events {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Json> list;
  update::EventSink sink() {
    // The sink keeps a pointer to this object, which must outlive any download that still reports
    // to it.
    return [this](const Json& e) {
      std::lock_guard lock(m);
      list.push_back(e);
      cv.notify_all();
    };
  }
  std::vector<std::string> types() {
    std::lock_guard lock(m);
    return event_types(list);
  }
  std::vector<int> pcts() {
    std::lock_guard lock(m);
    std::vector<int> out;
    for (const auto& e : list)
      if (e["type"] == "progress") out.push_back(e["pct"]);
    return out;
  }
  bool wait_end(std::chrono::seconds limit = 60s) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, limit, [&] {
      // Looks at the last event alone, so a list still holding an earlier run's end returns at
      // once. Clear it before starting again.
      return !list.empty() && (list.back()["type"] == "ready" || list.back()["type"] == "error");
    });
  }
};

}  // namespace fake
