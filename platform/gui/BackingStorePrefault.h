#pragma once

class QBackingStore;
class QSize;

// A window's first frame writes every page of its backing store, and the kernel hands
// each page over on its first write: a few milliseconds of the first paint for a large
// window. Sized ahead, the store's pages are faulted in on another thread while the
// window waits for the display server to expose it. The pixels are untouched.
void prefaultBackingStore(QBackingStore &store, const QSize &size);
