// The program's entry: command line, shell assembly, application context, event loop.
#include <pthread.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "context/context.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "startup/smoke.h"
#include "startup/st.h"
#include "util/lang.h"
#include "window/main_window.h"

namespace {

constexpr const char* kFailed = "ZÜVRA açılamadı: ";

std::string already_open_text(zuvra::lang::Lang l) {
  return l == zuvra::lang::Lang::Tr ? "ZÜVRA zaten açık." : "ZÜVRA is already open.";
}
std::string storage_warning(zuvra::lang::Lang l, const std::string& folder, const std::string& why) {
  if (l == zuvra::lang::Lang::Tr)
    return "ZÜVRA: oyun ilerlemesi saklanamayacak; bu klasöre yazılamıyor: " + folder + " (" + why + ")";
  return "ZÜVRA: game progress will not be kept; this folder cannot be written: " + folder + " (" + why + ")";
}

struct ContextJob {
  std::optional<zuvra::context::AppContext> context;
  std::string error;
};

void* build_context(void* p) {
  auto* job = static_cast<ContextJob*>(p);
  try {
    job->context = zuvra::context::build_app_context();
  } catch (const std::exception& e) {
    job->error = e.what();
  }
  return nullptr;
}

// The context is built on a thread with an 8 MiB stack and joined before the shell exists.
bool run_context_thread(ContextJob& job) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attr, 8 * 1024 * 1024) == 0 &&
                       pthread_create(&thread, &attr, &build_context, &job) == 0;
  pthread_attr_destroy(&attr);
  return started && pthread_join(thread, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zuvra;
  const std::vector<std::string> args(argv, argv + argc);
  const bool smoke_flag = smoke::requested(args);

  auto services = std::make_shared<platform::Services>(platform::system_services());
  shell::Builder builder;
  builder.manage(std::make_shared<St>(smoke_flag))
      .invoke_handler(commands::make_command_handler(services))
      .setup([smoke_flag, services](shell::App& app) { window::setup_main_window(app, smoke_flag, *services); });

  ContextJob job;
  if (!run_context_thread(job)) {
    std::cerr << kFailed << "the context thread could not be started" << std::endl;
    return 101;
  }
  if (!job.context) {
    std::cerr << kFailed << job.error << std::endl;
    return 101;
  }

  // One program at a time: a second one would overwrite the first one's progress and geometry.
  const auto language = lang::system_language(services->env);
  const auto data_dir = platform::web_data_dir(job.context->identifier);
  const auto instance = platform::claim_instance(job.context->identifier, data_dir, !smoke_flag);
  if (instance->role() == platform::Instance::Role::HandedOver) return 0;
  if (instance->role() == platform::Instance::Role::AlreadyOpen) {
    if (smoke_flag) {
      std::cerr << kFailed << "the game is already open" << std::endl;
      return 101;
    }
    std::cerr << already_open_text(language) << std::endl;
    return 0;
  }
  // Said once: the page itself cannot tell that nothing it stores is kept.
  if (auto why = platform::unwritable_reason(data_dir)) std::cerr << storage_warning(language, data_dir.string(), *why) << std::endl;

  std::unique_ptr<shell::Runtime> runtime;
  try {
    runtime = builder.build(std::move(job.context->shell));
  } catch (const std::exception& e) {
    std::cerr << kFailed << e.what() << std::endl;
    return 101;
  }
  instance->on_activate([&app = runtime->app()] {
    if (auto w = commands::main_window(app)) {
      w->show();
      w->set_focus();
    }
  });
  const int code = runtime->run();
  // Timer threads (the window's 4 s show, the smoke watchdog) may still post to the application
  // handle while the process winds down: it is never destroyed, as the shell promises.
  (void)runtime.release();
  return code;
}
