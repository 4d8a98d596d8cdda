// LD_PRELOAD shim for launch-fault tests: fails chosen open() and read() calls on chosen
// files with a chosen errno, and passes everything else to the C library.
//
// SPOOLHAVEN_FAIL="open:LocalFileName:EIO:2;read:preferences.json:EMFILE:-1" fails the
// first two opens of any file named LocalFileName (the last path component, so its
// temporary and kept-aside copies are not touched) and every read of preferences.json.
// A count of -1 fails every such call.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" {

// Exported open, open64, openat, openat64 and read take the place of the C library's. The open
// calls first try the open rules, which are parsed on first use; if none fires, the real call runs
// and its descriptor is tied to a matching read rule. Later reads find their rule through that
// descriptor, since read gets no path, and close unties it. Rules and descriptor table are shared
// by the whole process.
enum { kMaxRules = 8, kMaxName = 128, kMaxFds = 1024 };

struct Rule {
  int isRead;
  char name[kMaxName];
  int error;
  int remaining;
};

static struct Rule rules[kMaxRules];
// -1 means not parsed yet; 0 means parsed with no rules, so the environment is read only once.
static int ruleCount = -1;
// For each descriptor, 1 + the index of the read rule its file matched, or 0.
static int fdRule[kMaxFds];

static int ErrorNumber(const char* text) {
  static const struct {
    const char* name;
    int value;
  } kNames[] = {{"EIO", EIO},       {"EMFILE", EMFILE}, {"ENFILE", ENFILE}, {"ENOMEM", ENOMEM},
                {"EACCES", EACCES}, {"EPERM", EPERM},   {"EAGAIN", EAGAIN}, {"EINTR", EINTR},
                {"ENOENT", ENOENT}, {"ENOTDIR", ENOTDIR}};
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
    if (strcmp(kNames[i].name, text) == 0) return kNames[i].value;
  // Other text is taken as a number, so "5" gives 5 and an unknown name gives 0.
  return atoi(text);
}

static void ParseRules(void) {
  ruleCount = 0;
  const char* spec = getenv("SPOOLHAVEN_FAIL");
  if (spec == NULL) return;
  // strtok_r writes into its input, so the environment string is copied first; text past 1023
  // characters is dropped.
  char copy[1024];
  strncpy(copy, spec, sizeof copy - 1);
  copy[sizeof copy - 1] = '\0';
  char* saveRule = NULL;
  for (char* rule = strtok_r(copy, ";", &saveRule); rule && ruleCount < kMaxRules;
       rule = strtok_r(NULL, ";", &saveRule)) {
    char* saveField = NULL;
    const char* call = strtok_r(rule, ":", &saveField);
    const char* name = strtok_r(NULL, ":", &saveField);
    const char* error = strtok_r(NULL, ":", &saveField);
    const char* count = strtok_r(NULL, ":", &saveField);
    // strtok_r skips empty fields, so "open::EIO:2" yields three fields and the rule is ignored.
    if (!call || !name || !error || !count) continue;
    struct Rule* r = &rules[ruleCount++];
    // Any word other than "read" makes an open rule.
    r->isRead = strcmp(call, "read") == 0;
    strncpy(r->name, name, kMaxName - 1);
    r->error = ErrorNumber(error);
    r->remaining = atoi(count);
  }
}

static int Matches(const struct Rule* r, const char* path) {
  const char* slash = strrchr(path, '/');
  return strcmp(slash ? slash + 1 : path, r->name) == 0;
}

// Takes one failure of the rule if it has any left.
static int Take(struct Rule* r) {
  // A negative count is never decremented, so it never runs out; 2 goes to 1, then 0, and the
  // third call passes.
  if (r->remaining == 0) return 0;
  if (r->remaining > 0) --r->remaining;
  return 1;
}

static int FailedOpen(const char* path) {
  if (ruleCount < 0) ParseRules();
  // Take comes last in the test, so only a matching call uses up a failure. A spent rule lets a
  // later one for the same name act.
  for (int i = 0; i < ruleCount; ++i)
    if (!rules[i].isRead && Matches(&rules[i], path) && Take(&rules[i])) {
      errno = rules[i].error;
      return 1;
    }
  return 0;
}

static void Opened(int fd, const char* path) {
  if (fd < 0 || fd >= kMaxFds) return;
  // Descriptor numbers are reused, so the previous file's rule must go first. If several read
  // rules match, the last wins.
  fdRule[fd] = 0;
  for (int i = 0; i < ruleCount; ++i)
    if (rules[i].isRead && Matches(&rules[i], path)) fdRule[fd] = i + 1;
}

static int Mode(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0; }

#define OPEN_LIKE(fn, ...)                                                   \
  typedef int (*fn##_t)(__VA_ARGS__, ...);                                   \
  int fn(__VA_ARGS__, ...)

OPEN_LIKE(open, const char* path, int flags) {
  va_list args;
  va_start(args, flags);
  const int mode = Mode(flags, args);
  va_end(args);
  // Failing before the real call means no file is created or truncated. This call also parses the
  // rules that Opened relies on.
  if (FailedOpen(path)) return -1;
  static open_t next;
  // RTLD_NEXT finds the definition after this library; calling open by name would recurse.
  if (!next) next = reinterpret_cast<open_t>(dlsym(RTLD_NEXT, "open"));
  const int fd = next(path, flags, mode);
  Opened(fd, path);
  return fd;
}

OPEN_LIKE(open64, const char* path, int flags) {
  va_list args;
  va_start(args, flags);
  const int mode = Mode(flags, args);
  va_end(args);
  if (FailedOpen(path)) return -1;
  static open64_t next;
  if (!next) next = reinterpret_cast<open64_t>(dlsym(RTLD_NEXT, "open64"));
  const int fd = next(path, flags, mode);
  Opened(fd, path);
  return fd;
}

OPEN_LIKE(openat, int dir, const char* path, int flags) {
  va_list args;
  va_start(args, flags);
  const int mode = Mode(flags, args);
  va_end(args);
  // The directory descriptor plays no part in matching; only the path's last component counts.
  if (FailedOpen(path)) return -1;
  static openat_t next;
  if (!next) next = reinterpret_cast<openat_t>(dlsym(RTLD_NEXT, "openat"));
  const int fd = next(dir, path, flags, mode);
  Opened(fd, path);
  return fd;
}

OPEN_LIKE(openat64, int dir, const char* path, int flags) {
  va_list args;
  va_start(args, flags);
  const int mode = Mode(flags, args);
  va_end(args);
  if (FailedOpen(path)) return -1;
  static openat64_t next;
  if (!next) next = reinterpret_cast<openat64_t>(dlsym(RTLD_NEXT, "openat64"));
  const int fd = next(dir, path, flags, mode);
  Opened(fd, path);
  return fd;
}

typedef ssize_t (*read_t)(int, void*, size_t);
ssize_t read(int fd, void* buffer, size_t size) {
  // The range check guards the table index. An injected failure leaves the file offset alone, so a
  // retry reads the same bytes.
  if (fd >= 0 && fd < kMaxFds && fdRule[fd] > 0 && Take(&rules[fdRule[fd] - 1])) {
    errno = rules[fdRule[fd] - 1].error;
    return -1;
  }
  static read_t next;
  if (!next) next = reinterpret_cast<read_t>(dlsym(RTLD_NEXT, "read"));
  return next(fd, buffer, size);
}

typedef int (*close_t)(int);
int close(int fd) {
  // Cleared before the real close frees the number for another open.
  if (fd >= 0 && fd < kMaxFds) fdRule[fd] = 0;
  static close_t next;
  if (!next) next = reinterpret_cast<close_t>(dlsym(RTLD_NEXT, "close"));
  return next(fd);
}

}  // extern "C"
