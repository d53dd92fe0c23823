// Anchor of the resource library: the compiled resource tree is linked through the object library
// that qt_add_resources attaches to this target.
namespace NYX {
int resourceLibraryAnchor()
{
    return 0;
}
} // namespace NYX
