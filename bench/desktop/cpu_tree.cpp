// CPU time of a whole process tree: runs PROGRAM as a child and stays the reaper of every process
// it starts (WebKit's helper processes outlive their parent by a moment and would otherwise be
// reaped by init, their CPU time lost), waits for all of them, then writes the user and system
// time of the tree in milliseconds ("user sys\n") to OUT. Exits with the program's status.
//
//   zuvra-bench-cputree OUT PROGRAM [ARGS...]
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

long ms(const timeval& t) { return t.tv_sec * 1000L + t.tv_usec / 1000L; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: zuvra-bench-cputree OUT PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::perror("prctl");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    execv(argv[2], argv + 2);
    std::perror("exec");
    _exit(127);
  }
  int code = 0;
  for (;;) {
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;  // no child left
    }
    if (pid == child) code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  if (FILE* f = std::fopen(argv[1], "w")) {
    std::fprintf(f, "%ld %ld\n", ms(usage.ru_utime), ms(usage.ru_stime));
    std::fclose(f);
  }
  return code;
}
