// How the process keeps the memory of decoded pictures from one picture to the next while the
// codec platform runs. Internal to the codec layer.
//
// A batch decodes, copies and encodes one large picture after another, and the C library by
// default maps every block of more than a few megabytes on its own and unmaps it when freed: so
// every next picture, its copy and the decoder's coefficient buffer take all their memory
// anew from the system, tens of thousands of page faults with each page zeroed by the kernel,
// a fifth of a run's processor time. While the platform runs, blocks come from the heap instead
// and freed ones stay there for the next picture; when the platform stops, the free memory goes
// back to the system and the library's defaults return. All threads share one heap (set when
// the process starts).
#pragma once

namespace codec {

// Called when the platform starts.
void HoldPictureMemory();
// Called when the platform stops.
void GiveBackPictureMemory();

}  // namespace codec
