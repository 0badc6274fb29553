// The driver's shared library is the union of the layer libraries, linked
// whole; this unit only gives the target a source of its own.
namespace Orvel
{
extern const char* const LibraryName;
const char* const LibraryName = "libcassandraodbc";
}
