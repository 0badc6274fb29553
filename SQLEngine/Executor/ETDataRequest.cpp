/*
 * Holds the type and the value holder for one value read and delivers bytes into that holder. A
 * change of type makes a new holder, releases what the request owned before, and puts offset and
 * maximum size back to 0, so a reader sets those two after the type. A value then arrives whole
 * through ServeWholeValue or as raw bytes through WriteValue, both of which write to whatever
 * holder is current, owned or borrowed.
 */
#include "SQLEngine/Executor/ETDataRequest.h"

#include <algorithm>
#include <cstring>

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETDataRequest.cpp";

// A new type of the same SQL type and signedness carrying the fields a value
// of it depends on.
Support::AutoPtr<Support::SqlTypeMetadata> CopyOf(const Support::SqlTypeMetadata& source)
{
    Support::AutoPtr<Support::SqlTypeMetadata> copy =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(source.GetSqlType(),
                                                                               source.m_isUnsigned, 0);
    copy->m_encoding = source.m_encoding;
    copy->m_lengthOrIntervalPrecision = source.m_lengthOrIntervalPrecision;
    copy->m_octetLength = source.m_octetLength;
    copy->m_precision = source.m_precision;
    copy->m_scale = source.m_scale;
    copy->m_isScaleOfValue = source.m_isScaleOfValue;
    copy->m_isPrecisionOfValue = source.m_isPrecisionOfValue;
    copy->m_customTypeCode = source.m_customTypeCode;
    return copy;
}

} // namespace

ETDataRequest::ETDataRequest(Support::SqlTypeMetadata* metadata, bool ownCopy)
{
    SetMetadata(metadata, ownCopy);
}

ETDataRequest::~ETDataRequest()
{
    ReleaseOwned();
}

void ETDataRequest::ReleaseOwned() noexcept
{
    // A borrowed pointer is only forgotten, never deleted. With both flags false and both pointers
    // null afterwards, a second call does nothing, so the destructor can follow any earlier
    // release.
    if (m_ownsData)
    {
        delete m_data;
        m_ownsData = false;
    }
    m_data = nullptr;
    if (m_ownsMetadata)
    {
        delete m_metadata;
        m_ownsMetadata = false;
    }
    m_metadata = nullptr;
}

void ETDataRequest::Install(Support::SqlTypeMetadata* metadata, bool ownsMetadata)
{
    // The new type and holder are made before anything is released, so a
    // failure leaves the request as it was.
    Support::AutoPtr<Support::SqlTypeMetadata> owned(ownsMetadata ? metadata : nullptr);
    // If this throws, owned deletes the new type on the way out when the request was to own it; a
    // borrowed type stays with its caller.
    Support::AutoPtr<Support::SqlData> data =
        Support::SqlDataFactory::GetInstance()->MakeNewSqlData(metadata);
    ReleaseOwned();
    m_metadata = metadata;
    m_ownsMetadata = ownsMetadata;
    // Detached once m_metadata holds the pointer; otherwise owned would delete the type at the end
    // of this scope and leave m_metadata dangling.
    owned.Detach();
    m_data = data.Detach();
    m_ownsData = true;
    m_offset = 0;
    m_maxSize = 0;
    m_useDefault = false;
}

void ETDataRequest::SetMetadata(Support::SqlTypeMetadata* metadata, bool ownCopy)
{
    if (nullptr == metadata)
    {
        throw SEInvalidArgumentException("SetMetadata", SOURCE_UNIT, __LINE__);
    }
    // A type this request owns cannot outlive its own release: copied.
    if (!ownCopy && !(m_ownsMetadata && (metadata == m_metadata)))
    {
        Install(metadata, false);
        return;
    }
    // The copy is complete before Install releases anything, so metadata may be the type this
    // request owns. SetMetadata(GetMetadata(), false) on an owning request therefore ends here,
    // with a fresh owned copy, despite the false.
    Install(CopyOf(*metadata).Detach(), true);
}

void ETDataRequest::SetType(int16_t sqlType)
{
    Install(Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, true, 0).Detach(),
            true);
}

void ETDataRequest::SetData(Support::SqlData* data)
{
    // Type, offset and maximum size stay as they were. The caller's holder must stay alive while
    // the request uses it, as ReleaseOwned will only drop the pointer.
    if (m_ownsData)
    {
        delete m_data;
        m_ownsData = false;
    }
    m_data = data;
}

bool ETDataRequest::WriteValue(const void* bytes, uint32_t length)
{
    // The holder's own type decides how to write, not m_metadata: after SetData the two can
    // differ.
    const Support::SqlTypeMetadata* type = m_data->GetMetadata();
    if (type->m_isBinary || type->IsCharacterOrWide())
    {
        return DSI::DSITypeUtilities::OutputBinaryData(bytes, length, m_data, m_offset, m_maxSize);
    }
    // The length is set first and then read back, and the smaller of the two bounds the copy. If 8
    // bytes are offered and the holder reports 4, 4 are copied; with a length of 0, bytes is not
    // touched and may be null.
    m_data->SetLength(length);
    const size_t count = std::min<size_t>(length, m_data->GetLength());
    if (0 != count)
    {
        std::memcpy(m_data->GetBuffer(), bytes, count);
    }
    return false;
}

bool ETDataRequest::ServeWholeValue(const Support::SqlData& value)
{
    if (value.IsNull())
    {
        // A NULL ends the read at once, whatever the offset: no bytes are written and none remain.
        m_data->SetNull(true);
        return false;
    }
    // Cleared explicitly, because a holder used for several rows may still carry the flag of an
    // earlier NULL.
    m_data->SetNull(false);
    const Support::SqlTypeMetadata& type = *value.GetMetadata();
    if (type.IsCharacterOrWide())
    {
        // The source's encoding goes along with its bytes here, which WriteValue has no argument
        // for.
        return DSI::DSITypeUtilities::OutputWCharData(value.GetBuffer(), value.GetLength(), type.m_encoding,
                                                      m_data, m_offset, m_maxSize);
    }
    m_data->SetTag(value.GetTag());
    return WriteValue(value.GetBuffer(), value.GetLength());
}

} // namespace SQLEngine
} // namespace Orvel
