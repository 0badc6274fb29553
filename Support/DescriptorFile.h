#pragma once

#include <cstdint>

#include "Support/IFile.h"

namespace Orvel {
namespace Support {

// The part of the descriptor-backed files that does not depend on the kind
// of file: the name, the descriptor (-1 when closed) and its ownership, and
// the transfers, which delegate to FileDescriptor. Each kind supplies its own
// table from open modes to open(2) flags.
class DescriptorFile : public IFile
{
public:
    // The open(2) flags of a mode; false for an unknown mode.
    using ModeTranslator = bool (*)(int32_t mode, int& flags);

    ~DescriptorFile() override;

    DescriptorFile(const DescriptorFile&) = delete;
    DescriptorFile& operator=(const DescriptorFile&) = delete;

    bool IsOpen() override { return -1 != m_handle; }
    bool Flush() override;
    const orvel_wstring& GetFileName() override { return m_fileName; }
    int64_t GetPosition() override;
    uint32_t Read(void* buffer, uint32_t count) override;
    // Reads from the position without moving the file's position.
    uint32_t ReadAt(int64_t position, void* buffer, uint32_t count);
    // Closes the file and opens the name again with the table's flags; throws
    // ProductException "UnrecognizedOpenMode" for an unknown mode.
    bool Reopen(int32_t mode) override;
    int64_t Seek(int64_t distance, int32_t origin) override;
    uint32_t Write(const void* buffer, uint32_t count) override;

protected:
    // Opens the name in the mode: modes other than FILE_MODE_READ first create
    // the file's directory (one level) when it is missing. Throws
    // ProductException "InvalidFileName" for an empty name,
    // "UnrecognizedOpenMode", "CannotOpenFile" (the name, the system's error
    // text). A file it creates (also on Reopen) gets the permissions, less the umask.
    DescriptorFile(const orvel_wstring& name, int32_t mode, ModeTranslator translator, int permissions = 0666);
    // Selects the constructor that takes an open descriptor.
    struct AdoptDescriptor
    {};
    // Takes an open descriptor, owned from here on.
    DescriptorFile(AdoptDescriptor, const orvel_wstring& name, int handle, ModeTranslator translator);

    int GetHandle() const { return m_handle; }
    // Closes the descriptor: the close call's success; false when not open.
    bool CloseHandle();

private:
    orvel_wstring m_fileName;
    int m_handle;
    bool m_ownsHandle;
    ModeTranslator m_translator;
    int m_permissions;
};

} // namespace Support
} // namespace Orvel
