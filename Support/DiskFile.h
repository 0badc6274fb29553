#pragma once

#include <cstdint>

#include "Support/IFile.h"

namespace Orvel {
namespace Support {

// A binary scratch file. Opened like PlatformFile except for the mode table:
// mode 3 keeps the position at the start, mode 5 keeps the file's content
// and mode 6 opens for reading only.
//
// Construction throws ProductException: "InvalidFileName",
// "UnrecognizedOpenMode", "CannotOpenFile" (the name, the system's error text).
class DiskFile : public IFile
{
public:
    DiskFile(const orvel_wstring& name, int32_t mode);
    ~DiskFile() override;

    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    bool IsOpen() override { return -1 != m_handle; }
    bool Flush() override;
    const orvel_wstring& GetFileName() override { return m_fileName; }
    int64_t GetPosition() override;
    uint32_t Read(void* buffer, uint32_t count) override;
    bool Reopen(int32_t mode) override;
    int64_t Seek(int64_t distance, int32_t origin) override;
    uint32_t Write(const void* buffer, uint32_t count) override;

    // Closes the file: the close call's success; false when not open.
    virtual bool Close();
    // Closes the file, then deletes it by name (the result is ignored).
    virtual void Delete();

    static bool TranslateMode(int32_t mode, int& flags);

protected:
    // Selects the constructor that takes an open descriptor.
    struct AdoptDescriptor
    {};
    // Takes an open descriptor (for files created under a generated name).
    DiskFile(AdoptDescriptor, const orvel_wstring& name, int handle);

private:
    orvel_wstring m_fileName;
    int m_handle;
    bool m_ownsHandle;
};

} // namespace Support
} // namespace Orvel
