// Anchors the platform library while it holds only headers.
namespace vantrop::platform {
int platformLibraryAnchor() { return 0; }
} // namespace vantrop::platform
