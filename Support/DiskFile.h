#pragma once

#include <cstdint>

#include "Support/DescriptorFile.h"

namespace Orvel {
namespace Support {

// A binary scratch file. Opened like PlatformFile except for the mode table:
// mode 3 keeps the position at the start, mode 5 keeps the file's content
// and mode 6 opens for reading only.
//
// Construction throws ProductException: "InvalidFileName",
// "UnrecognizedOpenMode", "CannotOpenFile" (the name, the system's error text).
class DiskFile : public DescriptorFile
{
public:
    DiskFile(const orvel_wstring& name, int32_t mode);

    // Closes the file: the close call's success; false when not open.
    virtual bool Close();
    // Closes the file, then deletes it by name (the result is ignored).
    virtual void Delete();

    static bool TranslateMode(int32_t mode, int& flags);

protected:
    // Takes an open descriptor (for files created under a generated name).
    DiskFile(AdoptDescriptor, const orvel_wstring& name, int handle);
};

} // namespace Support
} // namespace Orvel
