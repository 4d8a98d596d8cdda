/* Frames as the screen sees them. Preloaded into a program (LD_PRELOAD), this library wraps
 * the calls that put a drawn frame on screen, glXSwapBuffers, eglSwapBuffers and
 * SDL_GL_SwapWindow, and notes the time and the process's CPU time (all threads) as each
 * returns. At exit it writes one line to the file named by SWAPSTAMP_OUT (or to stderr):
 *
 *   swap-stats: swaps=N first-swap-ms=T skip=K frames=M seconds=S fps=F gap-median-ms=...
 *     gap-p99-ms=... gap-max-ms=... cpu-per-frame-ms=...
 *
 * A frame shown in parts (GLX_MESA_copy_sub_buffer under Mesa's software rasteriser) counts
 * too, once, from the puts of its pixels to the window (below).
 *
 * first-swap-ms is from the library's load (the program's start) to the end of swap number
 * K + 1, the first that counts; SWAPSTAMP_SKIP=K leaves out the first K swaps (a splash
 * screen shown before the scene). The figures after it (frames, gaps between shown frames,
 * frames a second, CPU per shown frame) run from that swap to the last one, so a program's
 * start-up and its shutdown count for neither. SWAPSTAMP_ALL=FILE also writes every frame's
 * time, gap and CPU time, one a line. A swap made from inside another (SDL's swap
 * calls GLX's or EGL's) counts once. Used by bench/WindowVsPeer.sh for the game and the peer
 * alike; only a benchmark loads it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
  double wall, cpu;
} Stamp;

static Stamp* stamps;
static size_t count, capacity;
static double loaded;
static __thread int depth;

static double Seconds(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

__attribute__((constructor)) static void Loaded(void) { loaded = Seconds(CLOCK_MONOTONIC); }

static void Note(void) {
  if (count == capacity) {
    size_t next = capacity ? capacity * 2 : 4096;
    Stamp* grown = realloc(stamps, next * sizeof(Stamp));
    if (!grown) return;
    stamps = grown;
    capacity = next;
  }
  stamps[count].wall = Seconds(CLOCK_MONOTONIC);
  stamps[count].cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  ++count;
}

static void* Next(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (!f) fprintf(stderr, "swapstamp: no %s to wrap\n", name);
  return f;
}

/* The wrapped calls: the real one first, then the stamp, outermost call only. */
#define WRAP(ret, name, params, args)                      \
  ret name params {                                        \
    static ret(*real) params;                              \
    if (!real) real = (ret(*) params)Next(#name);          \
    ++depth;                                               \
    ret result = real ? real args : (ret)0;                \
    if (--depth == 0) Note();                              \
    return result;                                         \
  }

typedef unsigned int Bool32;
WRAP(Bool32, eglSwapBuffers, (void* display, void* surface), (display, surface))

void SDL_GL_SwapWindow(void* window) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))Next("SDL_GL_SwapWindow");
  ++depth;
  if (real) real(window);
  if (--depth == 0) Note();
}

/* void glXSwapBuffers(Display*, GLXDrawable) */
void glXSwapBuffers(void* display, unsigned long drawable) {
  static void (*real)(void*, unsigned long);
  if (!real) real = (void (*)(void*, unsigned long))Next("glXSwapBuffers");
  ++depth;
  if (real) real(display, drawable);
  if (--depth == 0) Note();
}

/* Mesa's software rasteriser shows a frame by putting the back buffer's pixels to the window
 * (MIT-SHM or plain). A put outside any swap is a frame shown in parts with
 * GLX_MESA_copy_sub_buffer, which the game looks up through SDL where no wrapper can see it:
 * each changed rectangle is one put, so the puts that follow each other within a millisecond
 * are one frame. */
static double lastPut = -1.0;
static void NotePut(void) {
  const double now = Seconds(CLOCK_MONOTONIC);
  if (lastPut < 0.0 || now - lastPut > 0.001) Note();
  lastPut = Seconds(CLOCK_MONOTONIC);
}

int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int sx, int sy, int dx, int dy,
                 unsigned int width, unsigned int height, int sendEvent) {
  static int (*real)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int, unsigned int, int);
  if (!real) real = (int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int, unsigned int, int))Next("XShmPutImage");
  const int outside = depth == 0;
  ++depth;
  const int result = real ? real(display, drawable, gc, image, sx, sy, dx, dy, width, height, sendEvent) : 0;
  --depth;
  if (outside) NotePut();
  return result;
}

int XPutImage(void* display, unsigned long drawable, void* gc, void* image, int sx, int sy, int dx, int dy,
              unsigned int width, unsigned int height) {
  static int (*real)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int, unsigned int);
  if (!real) real = (int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int, unsigned int))Next("XPutImage");
  const int outside = depth == 0;
  ++depth;
  const int result = real ? real(display, drawable, gc, image, sx, sy, dx, dy, width, height) : 0;
  --depth;
  if (outside) NotePut();
  return result;
}

/* A program that looks the swap up itself (SDL does, with dlsym on libGL, or through
 * glXGetProcAddress) is given the wrapper. */
typedef void (*AnyFunction)(void);
static AnyFunction Ours(const char* name) {
  if (!name) return NULL;
  if (!strcmp(name, "glXSwapBuffers")) return (AnyFunction)glXSwapBuffers;
  if (!strcmp(name, "eglSwapBuffers")) return (AnyFunction)eglSwapBuffers;
  return NULL;
}
#define WRAP_LOOKUP(name)                                              \
  AnyFunction name(const unsigned char* symbol) {                      \
    static AnyFunction (*real)(const unsigned char*);                  \
    AnyFunction ours = Ours((const char*)symbol);                      \
    if (ours) return ours;                                             \
    if (!real) real = (AnyFunction(*)(const unsigned char*))Next(#name); \
    return real ? real(symbol) : NULL;                                 \
  }
WRAP_LOOKUP(glXGetProcAddress)
WRAP_LOOKUP(glXGetProcAddressARB)
AnyFunction eglGetProcAddress(const char* symbol) {
  static AnyFunction (*real)(const char*);
  AnyFunction ours = Ours(symbol);
  if (ours) return ours;
  if (!real) real = (AnyFunction(*)(const char*))Next("eglGetProcAddress");
  return real ? real(symbol) : NULL;
}

static int ByValue(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

__attribute__((destructor)) static void Report(void) {
  const char* path = getenv("SWAPSTAMP_OUT");
  FILE* out = path && *path ? fopen(path, "a") : stderr;
  if (!out) return;
  const char* skipText = getenv("SWAPSTAMP_SKIP");
  const size_t skip = skipText ? (size_t)strtoul(skipText, NULL, 10) : 0;
  if (count == 0) return;
  if (count <= skip) {
    fprintf(out, "swap-stats: swaps=%zu skip=%zu frames=0\n", count, skip);
  } else {
    const Stamp* first = &stamps[skip];
    const Stamp* last = &stamps[count - 1];
    const size_t gaps = count - skip - 1;
    double* gap = malloc((gaps ? gaps : 1) * sizeof(double));
    for (size_t i = 0; gap && i < gaps; ++i) gap[i] = (first[i + 1].wall - first[i].wall) * 1000.0;
    if (gap) qsort(gap, gaps, sizeof(double), ByValue);
    const double seconds = last->wall - first->wall;
#define AT(q) (gap && gaps ? gap[(size_t)((q) * (double)(gaps - 1) + 0.5)] : 0.0)
    fprintf(out,
            "swap-stats: swaps=%zu first-swap-ms=%.1f skip=%zu frames=%zu seconds=%.3f fps=%.2f gap-median-ms=%.3f "
            "gap-p99-ms=%.3f gap-max-ms=%.3f cpu-per-frame-ms=%.3f\n",
            count, (first->wall - loaded) * 1000.0, skip, gaps, seconds, seconds > 0 ? (double)gaps / seconds : 0.0,
            AT(0.5), AT(0.99), gap && gaps ? gap[gaps - 1] : 0.0,
            gaps ? (last->cpu - first->cpu) * 1000.0 / (double)gaps : 0.0);
    free(gap);
    /* SWAPSTAMP_ALL=FILE: every counted frame's end, gap and CPU, for a closer look. */
    const char* all = getenv("SWAPSTAMP_ALL");
    FILE* each = all && *all ? fopen(all, "w") : NULL;
    for (size_t i = 1; each && i < count - skip; ++i)
      fprintf(each, "%.4f %.3f %.3f\n", first[i].wall - first[0].wall, (first[i].wall - first[i - 1].wall) * 1000.0,
              (first[i].cpu - first[i - 1].cpu) * 1000.0);
    if (each) fclose(each);
  }
  if (out != stderr) fclose(out);
}
