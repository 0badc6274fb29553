/*
 * Keeps the values of an IN condition as one key buffer per value, plus a list of the segments
 * those buffers give out. SetSegments fills both in step, and Clone reuses it with copy set, so
 * the new condition does not depend on the caller's bytes.
 */
#include "SQLEngine/DSIExt/DSIExtColumnInSetCondition.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtColumnInSetCondition.cpp";

} // namespace

DSIExtColumnInSetCondition::DSIExtColumnInSetCondition(SqlTypeMetadata* columnType)
    : DSIExtColumnCondition(DSIEXT_COLUMN_IN_SET), m_columnType(columnType)
{
    if (nullptr == columnType)
    {
        throw SEInvalidArgumentException("DSIExtColumnInSetCondition", SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<DSIExtColumnCondition> DSIExtColumnInSetCondition::Clone() const
{
    AutoPtr<DSIExtColumnInSetCondition> copy(new DSIExtColumnInSetCondition(m_columnType));
    copy->SetSegments(m_values, true);
    return AutoPtr<DSIExtColumnCondition>(copy.Detach());
}

void DSIExtColumnInSetCondition::SetSegments(const std::vector<DSIExtKeySegment>& values, bool copy)
{
    if (values.empty())
    {
        throw SEInvalidArgumentException("SetSegments", SOURCE_UNIT, __LINE__);
    }
    m_keyBuffers.Resize(values.size());
    m_values.clear();
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (nullptr == values[i].m_data)
        {
            throw SEInvalidArgumentException("SetSegments", SOURCE_UNIT, __LINE__);
        }
        DSIExtKeyBuffer*& buffer = m_keyBuffers[i];
        // An existing buffer is reused unless copied bytes are asked for and it merely borrows
        // them; one that owns its bytes serves both modes.
        if ((nullptr == buffer) || (copy && !buffer->OwnsBytes()))
        {
            AutoPtr<DSIExtKeyBuffer> made = DSIExtKeyBuffer::MakeNewKeyBuffer(m_columnType, copy);
            // The new buffer is made before the old one is deleted, so if making it throws, the
            // slot still holds a valid pointer.
            delete buffer;
            buffer = made.Detach();
        }
        buffer->SetData(values[i]);
        m_values.push_back(buffer->GetSegment());
    }
}

} // namespace SQLEngine
} // namespace Orvel
