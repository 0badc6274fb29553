#pragma once

#include <string>

#include "Support/DiskFile.h"

namespace Orvel {
namespace Support {

// A scratch file under a new unique name "swpXXXXXX" in a directory (the
// system's temporary directory when the directory is empty), created empty
// for reading and writing. The file is removed when the object dies.
//
// Construction throws ProductException "CannotOpenFile" (the name pattern,
// the system's error text) when no file can be created.
class TemporaryFile : public DiskFile
{
public:
    explicit TemporaryFile(const std::string& directory = std::string());
    ~TemporaryFile() override;

private:
    struct CreatedFile
    {
        orvel_wstring m_name;
        int m_handle;
    };

    explicit TemporaryFile(const CreatedFile& created);
    static CreatedFile CreateFile(const std::string& directory);
};

} // namespace Support
} // namespace Orvel
