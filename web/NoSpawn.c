// Emscripten's C library declares posix_spawnp but defines none. A page can start no program;
// the game's runner of desktop commands (never used in the page) gets the honest answer.
#include <errno.h>
#include <spawn.h>

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  (void)pid;
  (void)file;
  (void)actions;
  (void)attributes;
  (void)argv;
  (void)envp;
  return ENOSYS;
}
