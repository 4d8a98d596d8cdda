// musl (Emscripten's C library) lacks glibc's posix_spawn_file_actions_addclosefrom_np. A page
// starts no programs at all (posix_spawn fails there with ENOSYS), so the browser build only
// needs the name; it reports the same.
#pragma once
#include_next <spawn.h>

#include <errno.h>

static inline int posix_spawn_file_actions_addclosefrom_np(posix_spawn_file_actions_t* actions, int from) {
  (void)actions;
  (void)from;
  return ENOSYS;
}
