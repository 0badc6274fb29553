#pragma once

#include <cstdint>
#include <cstring>

#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace Support {

// The text parser that ParseSqlText and ParseCText hand narrow text to when
// the target is a fixed-size value (an integer, a date, a time): the data
// length becomes the value's size whatever the text, and READ reads the text
// into a copy of the value (the holder's bytes need not be aligned for it),
// which is stored back. READ stores only what it accepted, so refused text
// leaves the target's bytes as they were. fromC is set for an application's
// parameter text.
template <typename RECORD>
using TextRecordRead = void (*)(const char* text, uint64_t length, bool fromC, const SqlData& target,
                                RECORD& record, IConversionListener& listener);

template <typename RECORD, TextRecordRead<RECORD> READ> class TextRecordReader
{
public:
    TextRecordReader(bool fromC, SqlData& target, IConversionListener& listener)
        : m_fromC(fromC), m_target(target), m_listener(listener)
    {
        m_target.SetTag(sizeof(RECORD));
    }

    void operator()(const char* text, uint64_t length) const
    {
        RECORD record;
        std::memcpy(static_cast<void*>(&record), m_target.GetBuffer(), sizeof(record));
        READ(text, length, m_fromC, m_target, record, m_listener);
        std::memcpy(m_target.GetBuffer(), static_cast<const void*>(&record), sizeof(record));
    }

private:
    bool m_fromC;
    SqlData& m_target;
    IConversionListener& m_listener;
};

} // namespace Support
} // namespace Orvel
