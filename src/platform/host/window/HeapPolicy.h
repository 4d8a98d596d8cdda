#pragma once

namespace sh {

// How the window host's process holds its heap. A software GL driver (llvmpipe) keeps its
// render targets and textures in ordinary heap blocks of a few megabytes each; these settings
// make such blocks go back to the system when they are freed instead of staying resident.
// Both do nothing where the C library offers no such control (a page, another libc).

// Every block of 128 KiB or more gets a mapping of its own, returned when it is freed; up to
// 8 MiB free at the top of the heap stay for the next frame. Called once, before the GL
// context is made.
void UseReturningHeap();

// Hands the heap's free pages back to the system; for moments after much has been freed (the
// start-up's temporary work, a change of quality or size).
void ReturnFreeHeap();

}  // namespace sh
