// spoolhaven_icon SIZE FILE: writes the game's own icon, as the window shows it, as a PNG of
// SIZE x SIZE pixels. The build runs it for the desktop's icon theme sizes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/render/AppIcon.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: spoolhaven_icon SIZE FILE.png\n");
    return 2;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || size < 16 || size > 1024) {
    std::fprintf(stderr, "spoolhaven_icon: SIZE must be a whole number from 16 to 1024, not '%s'\n", argv[1]);
    return 2;
  }
  const sh::PicturePtr icon = sh::PaintAppIcon(static_cast<int>(size));
  if (!stbi_write_png(argv[2], icon->width, icon->height, 4, icon->rgba.data(), icon->width * 4)) {
    std::fprintf(stderr, "spoolhaven_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
