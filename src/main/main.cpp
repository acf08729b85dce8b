// The program's entry: command line, shell assembly, application context, event loop.
#include <pthread.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "context/context.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "startup/smoke.h"
#include "startup/st.h"
#include "window/main_window.h"

namespace {

constexpr const char* kFailed = "ZÜVRA açılamadı: ";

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

  std::unique_ptr<shell::Runtime> runtime;
  try {
    runtime = builder.build(std::move(job.context->shell));
  } catch (const std::exception& e) {
    std::cerr << kFailed << e.what() << std::endl;
    return 101;
  }
  return runtime->run();
}
