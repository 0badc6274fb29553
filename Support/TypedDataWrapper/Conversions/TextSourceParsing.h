#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionSupport.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The text parsers work on single bytes. These hand them the text of a
// character source: the bytes of a narrow source as they are, the text of a
// wide source made narrow (a character above U+00FF is
// "InvalidCharValForCast"). parse(text, length) receives text that need not
// be terminated.

// An SQL value, wide in the encoding of its type.
template <typename PARSE>
void ParseSqlText(SqlData& source, bool wide, IConversionListener& listener, PARSE parse)
{
    const char* bytes = static_cast<const char*>(source.GetBuffer());
    const char* text = (nullptr == bytes) ? "" : bytes;
    const uint64_t length = (nullptr == bytes) ? 0 : source.GetLength();
    if (wide)
    {
        RunOnNarrowText(text, length, source.GetMetadata()->m_encoding, listener, parse);
    }
    else
    {
        parse(text, length);
    }
}

// An application's C CHAR parameter, or a C WCHAR one in the driver
// manager's wide encoding.
template <typename PARSE>
void ParseCText(CDataWrapper& source, bool wide, IConversionListener& listener, PARSE parse)
{
    const void* bytes = nullptr;
    int64_t byteLength = 0;
    if (!ConversionUtilities::GetCSourceText(source, bytes, byteLength, listener))
    {
        return;
    }
    const char* text = (nullptr == bytes) ? "" : static_cast<const char*>(bytes);
    const uint64_t length = static_cast<uint64_t>(byteLength);
    if (wide)
    {
        RunOnNarrowText(text, length, orvel_wstring::GetDriverManagerEncoding(), listener, parse);
    }
    else
    {
        parse(text, length);
    }
}

} // namespace Support
} // namespace Orvel
