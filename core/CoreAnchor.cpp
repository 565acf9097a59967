// Anchors the core library while its folders fill up.
namespace vantrop {
int coreLibraryAnchor() { return 0; }
} // namespace vantrop
