#pragma once

#include <string>

#include "Support/DiskFile.h"

namespace Orvel {
namespace SQLEngine {

// The scratch file of one store: made under a new unique name "swpXXXXXX" in
// a directory (created with every missing parent) and unlinked as soon as it
// is open, so that nothing is left behind whatever way the process ends. The
// descriptor is the only way to the data; it closes with the object.
class SwapFile : public Support::DiskFile
{
public:
    // ErrorException (component 3) "CannotGenerateTempFileName" when the
    // directory or the file cannot be made.
    explicit SwapFile(const std::string& directory);
    ~SwapFile() override;

    // Empties the file (truncates the open descriptor at 0, position 0);
    // ErrorException (component 3) "CannotClearFile" when that fails.
    void Clear();

    // The name no longer exists: reopening by name would lose the data.
    bool Reopen(int32_t) override { return false; }
    // Closes the file; there is no name left to delete.
    void Delete() override;

    // A swap file in the directory of the SWAPFILEPATH setting.
    static SwapFile* MakeInSwapDirectory();

private:
    struct CreatedFile
    {
        Support::orvel_wstring m_name;
        int m_handle;
    };

    explicit SwapFile(const CreatedFile& created);
    static CreatedFile CreateFile(const std::string& directory);
};

} // namespace SQLEngine
} // namespace Orvel
