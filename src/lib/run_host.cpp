#include "run_host.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "app_context.h"
#include "dirty.h"
#include "recovery.h"
#include "shell.h"

namespace brindlet {

AppContext buildAppContext(const AssetRecord& assets) {
  return AppContext{config::mainWindow, config::productName, config::version, config::appIdentifier,
                    AssetStore(assets)};
}

namespace {

constexpr int startupFailure = 101;
constexpr std::size_t contextStack = 8u << 20;

[[noreturn]] void failStartup(const std::string& message) {
  std::fprintf(stderr, "brindlet: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(startupFailure);
}

struct ContextJob {
  const AssetRecord* record;
  AppContext* result;
};

void* buildContextThread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->result = new AppContext(buildAppContext(*job->record));
  } catch (...) {
    static const char message[] = "brindlet: building the application context failed\n";
    [[maybe_unused]] ssize_t n = ::write(2, message, sizeof message - 1);
    std::_Exit(startupFailure);
  }
  return nullptr;
}

// The context is built on a thread of its own with a large stack, and the
// start-up waits for it at once.
AppContext buildContextOnThread(const AssetRecord& record) {
  ContextJob job{&record, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, contextStack);
  pthread_t thread;
  int error = pthread_create(&thread, &attr, buildContextThread, &job);
  pthread_attr_destroy(&attr);
  if (error != 0)
    failStartup(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  AppContext context = std::move(*job.result);
  delete job.result;
  return context;
}

}  // namespace

void run_host() {
  std::string error;
  std::unique_ptr<Shell> shell = openShell(error);
  if (!shell) failStartup("could not start: " + error);

  Dirty dirty;
  HostContext host{shell->platform(), dirty};
  AppContext context = buildContextOnThread(embeddedAssets());
  if (auto failure = shell->build(context, host)) failStartup("building the application failed: " + *failure);
  int code = shell->run();
  // No unsaved work: the saved file or the user's own choice to discard it
  // stands, and the next start has nothing to bring back.
  if (!dirty.get()) removeRecoveryCopy(shell->platform());
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace brindlet
