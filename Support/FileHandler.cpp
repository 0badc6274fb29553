/*
 * Appends log lines to a file and shifts full files through numbered names. Open and WriteLineV
 * take m_lock and open the file when m_file is null; WriteLineV then checks the size after each
 * line and calls Rotate. OpenFile and Rotate take no lock themselves, so they count on a caller
 * that holds it. The two parsing functions turn text into the size and count limits and touch no
 * handler state.
 */
#include "Support/FileHandler.h"

#include <cstdio>
#include <limits>
#include <new>

#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/IFile.h"
#include "Support/InvalidArgumentException.h"
#include "Support/NumberConverter.h"
#include "Support/PathUtilities.h"
#include "Support/Platform.h"
#include "Support/StringUtilities.h"
#include "Support/SupportError.h"
#include "Support/SupportException.h"

namespace Orvel {
namespace Support {

FileHandler::FileHandler(const orvel_wstring& fileName, uint64_t maxFileSize, uint32_t maxFileCount)
    : m_isOpen(false), m_maxFileSize(maxFileSize),
      m_maxFileCount((maxFileCount < MAX_LOG_FILE_COUNT) ? maxFileCount : MAX_LOG_FILE_COUNT)
{
    // Rotate computes m_maxFileCount - 1 unsigned, so a count of 0 would wrap to 4294967295.
    if (0 == maxFileCount)
    {
        throw InvalidArgumentException(
            SupportErrorInfo(SupportError::InvalidArgument),
            std::vector<orvel_wstring>{orvel_wstring(u"FileHandler")});
    }
    try
    {
        m_fileName = fileName;
        orvel_wstring file;
        PathUtilities::SplitPath(m_fileName, m_directory, file);
        PathUtilities::SplitExtension(file, m_stem, m_extension);
    }
    catch (const std::bad_alloc&)
    {
        throw SupportException(SupportError::OutOfMemoryError);
    }
}

orvel_wstring FileHandler::GetFileName(uint32_t index) const
{
    if (0 == index)
    {
        return m_fileName;
    }
    // For "/logs/driver.log" and index 2 the parts give "/logs/driver.2.log".
    return m_directory + m_stem + orvel_wstring(u".") + NumberConverter::ConvertUInt32ToWString(index) +
           m_extension;
}

FileHandler::~FileHandler() {}

void FileHandler::OpenFile(int32_t mode)
{
    // The old file is let go first. If the new one cannot be constructed, m_file stays null and
    // the next Open or WriteLineV tries again.
    m_file.Reset();
    m_isOpen = false;
    // Logs may hold what the application sent: readable by the owner only.
    m_file.Reset(new PlatformFile(m_fileName, mode, 0600));
    m_isOpen = true;
}

bool FileHandler::Open()
{
    CriticalSectionLock lock(m_lock);
    if (m_file.IsNull())
    {
        try
        {
            OpenFile(FILE_MODE_APPEND);
        }
        catch (...)
        {}
    }
    return !m_file.IsNull() && m_file->IsOpen();
}

void FileHandler::WriteLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    try
    {
        WriteLineV(format, arguments);
    }
    catch (...)
    {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
}

void FileHandler::WriteLineV(const char* format, va_list arguments)
{
    CriticalSectionLock lock(m_lock);
    // Also reached when the reopening at the end of a rotation failed. An exception from here goes
    // to the caller and the line is not written.
    if (m_file.IsNull())
    {
        OpenFile(FILE_MODE_APPEND);
    }
    m_file->WriteFormattedV(format, arguments);
    m_file->Write("\r\n", 2);
    if (0 != m_maxFileSize)
    {
        int64_t size = m_file->GetSize();
        // The sign is tested before the cast, since a negative size would become a huge unsigned
        // one and rotate after every line. The check follows the write, so lines stay whole and a
        // file may pass the limit: with a limit of 100, 95 bytes plus a 10-byte line rotate at
        // 105.
        if ((0 <= size) && (static_cast<uint64_t>(size) >= m_maxFileSize))
        {
            Rotate();
        }
    }
}

void FileHandler::Rotate()
{
    m_file.Reset();
    m_isOpen = false;
    // With a single file the loop below does not run; the removal takes away the base file itself,
    // so the log restarts empty.
    bool baseMoved = (1 == m_maxFileCount);
    try
    {
        orvel_wstring newer = GetFileName(m_maxFileCount - 1);
        PathUtilities::RemoveFile(newer);
        // Goes from the oldest name down so that each target name has already been vacated. With a
        // count of 3, driver.2.log is removed, driver.1.log becomes driver.2.log, then driver.log
        // becomes driver.1.log.
        for (uint32_t index = m_maxFileCount - 1; index >= 1; --index)
        {
            orvel_wstring older = newer;
            newer = GetFileName(index - 1);
            const int32_t result = PathUtilities::RenameFile(newer, older);
            // Only the base file's rename decides how the log is reopened; higher generations may
            // simply not exist yet.
            if (1 == index)
            {
                baseMoved = (0 == result);
            }
        }
    }
    catch (...)
    {
        // A rotation that cannot make its names moves nothing more; the log
        // goes on in the base file.
    }
    // The line that caused the rotation is already written, so a failed reopening is not reported;
    // m_file stays null and the next write opens the file again.
    try
    {
        // When the base file could not be moved aside its lines are still in
        // it: keep appending rather than empty it.
        OpenFile(baseMoved ? FILE_MODE_WRITE : FILE_MODE_APPEND);
    }
    catch (...)
    {}
}

uint32_t FileHandler::ParseLogFileCount(const std::string& text)
{
    if (text.empty())
    {
        return DEFAULT_LOG_FILE_COUNT;
    }
    try
    {
        const uint32_t count = NumberConverter::ParseUInt32(text.c_str(), text.size(), true);
        if (count > MAX_LOG_FILE_COUNT)
        {
            static_assert(1000 == MAX_LOG_FILE_COUNT, "the trace line names the bound");
            Platform::TraceToStdErr("LogFileCount setting is above 1000, using 1000.");
            return MAX_LOG_FILE_COUNT;
        }
        // The constructor refuses a count of 0, so it is replaced here.
        return (0 == count) ? DEFAULT_LOG_FILE_COUNT : count;
    }
    catch (const ErrorException&)
    {
        return DEFAULT_LOG_FILE_COUNT;
    }
}

// Reads the suffix from the right: "10 MB" loses the B, then M sets the multiplier to 1048576, the
// blank is skipped and "10" gives 10485760.
uint64_t FileHandler::ParseLogFileSize(const std::string& text)
{
    size_t end = text.size();
    while ((0 < end) && StringUtilities::IsBlank(text[end - 1]))
    {
        --end;
    }
    if (0 == end)
    {
        return DEFAULT_LOG_FILE_SIZE;
    }
    if (('B' == text[end - 1]) || ('b' == text[end - 1]))
    {
        --end;
    }
    double multiplier = 1.0;
    if (0 < end)
    {
        switch (text[end - 1])
        {
        case 'K':
        case 'k':
            multiplier = 1024.0;
            --end;
            break;
        case 'M':
        case 'm':
            multiplier = 1048576.0;
            --end;
            break;
        case 'G':
        case 'g':
            multiplier = 1073741824.0;
            --end;
            break;
        default:
            break;
        }
    }
    while ((0 < end) && StringUtilities::IsBlank(text[end - 1]))
    {
        --end;
    }
    if (0 == end)
    {
        return DEFAULT_LOG_FILE_SIZE;
    }
    double value;
    try
    {
        value = NumberConverter::ConvertStringToDouble(text.c_str(), end);
    }
    catch (const ErrorException&)
    {
        return DEFAULT_LOG_FILE_SIZE;
    }
    // Only NaN differs from itself; it would pass the limit test below and make the cast
    // undefined.
    if ((value != value) || (value < 0.0))
    {
        return DEFAULT_LOG_FILE_SIZE;
    }
    // 2^64 / multiplier is exact (the multipliers are powers of two), and so
    // is value * multiplier below it: the cast never sees a value out of range.
    const double limit = 18446744073709551616.0 / multiplier;
    // With G the limit is 2^34, so "17179869184G" gives the largest value instead of overflowing.
    if (value >= limit)
    {
        return std::numeric_limits<uint64_t>::max();
    }
    // The cast drops any fraction of a byte. A result of 0 means no rotation when given to the
    // constructor.
    return static_cast<uint64_t>(value * multiplier);
}

} // namespace Support
} // namespace Orvel
