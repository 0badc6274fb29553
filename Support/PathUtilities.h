#pragma once

#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The "module handle" of a loaded library: any address inside it, resolved
// with dladdr. Null stands for the library that holds the support code.
typedef const void* ModuleHandle;

// The one path separator of the system. Paths are UTF-8 bytes.
constexpr char PATH_SEPARATOR = '/';
constexpr const char16_t* PATH_SEPARATOR_TEXT = u"/";

// File-system and path routines of the support library. Only
// EnsureParentDirectory raises; the others report failure through their
// result.
class PathUtilities
{
public:
    // The directory of the module's file (symbolic links resolved), with its
    // trailing separator. Computed once and cached for the life of the
    // process: later calls get the cached text whatever module they name.
    // When the module's name cannot be found the result is an empty text and
    // the next call looks again. Safe to call from any thread.
    static const orvel_wstring& GetModuleDirectory(ModuleHandle module);

    // True for an empty path, a path whose first character is "." and any
    // path that does not start at the root.
    static bool IsRelativePath(const std::string& path);
    static bool IsRelativePath(const orvel_wstring& path);

    // Splits at the last separator: directory up to and including it, file
    // the rest (possibly empty). Without a separator the directory is NULL and
    // the file is the whole path.
    static void SplitPath(const orvel_wstring& path, orvel_wstring& directory, orvel_wstring& file);

    // Splits at the last "." of the whole text when it is at position 2 or
    // later: stem before it, extension from the dot on. Otherwise the stem is
    // the whole text and the extension NULL.
    static void SplitExtension(const orvel_wstring& name, orvel_wstring& stem, orvel_wstring& extension);

    // Creates the last level of the path's directory when it is missing.
    // Throws ProductException "CannotOpenFile" (the path, the system's error
    // text) when the directory cannot be created.
    static void EnsureParentDirectory(const orvel_wstring& path);

    // Deletes the file: 0 on success, -1 on failure.
    static int32_t RemoveFile(const orvel_wstring& path);

    // Renames the file, refusing to replace an existing target: 0 on success,
    // -1 on failure (both files are then unchanged).
    static int32_t RenameFile(const orvel_wstring& from, const orvel_wstring& to);

    // The system's text for an errno value.
    static orvel_wstring GetSystemErrorText(int32_t errorCode);
    // The text of the calling thread's current errno. Callers that make other
    // calls after the failing one capture errno themselves and use
    // GetSystemErrorText.
    static orvel_wstring GetLastErrorText();

    // The directory for temporary files, with its trailing separator: $TMPDIR
    // when set and not empty, else /tmp.
    static std::string GetTemporaryDirectory();
};

} // namespace Support
} // namespace Orvel
