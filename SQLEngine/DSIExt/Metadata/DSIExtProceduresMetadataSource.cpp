/*
 * Walks the procedures and reports one row for each. Move hands the stepping to the base class,
 * which leaves the procedure of the new row in m_procedure, and GetMetadata then answers the cells
 * of that row one tag at a time. The base class is offered each tag first, and the switch here
 * sees just the tags it declines. Move therefore has to succeed before cells are read, and
 * CloseCursor lets go of the procedure.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtProceduresMetadataSource.h"

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIErrors.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// PROCEDURE_TYPE: SQL_PT_UNKNOWN, SQL_PT_PROCEDURE, SQL_PT_FUNCTION.
constexpr int16_t PROCEDURE_TYPE_UNKNOWN = 0;
constexpr int16_t PROCEDURE_TYPE_PROCEDURE = 1;
constexpr int16_t PROCEDURE_TYPE_FUNCTION = 2;
// NUM_INPUT_PARAMS, NUM_OUTPUT_PARAMS and NUM_RESULT_SETS: not known.
constexpr int32_t COUNT_NOT_KNOWN = -1;

} // namespace

DSIExtProceduresMetadataSource::DSIExtProceduresMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                               AutoPtr<DSIExtMetadataHelper> metadataHelper,
                                                               DSIExtSqlDataEngine* dataEngine)
    : DSIExtPartiallyFilteredMetadataSource(restrictions, std::move(metadataHelper), TAG_PROCEDURE_NAME),
      m_dataEngine(dataEngine)
{
    // The pointer is checked once here, so Move can pass it on without a test of its own.
    if (nullptr == m_dataEngine)
    {
        throw SEInvalidArgumentException("DSIExtProceduresMetadataSource", "DSIExtProceduresMetadataSource",
                                         __LINE__);
    }
}

DSIExtProceduresMetadataSource::~DSIExtProceduresMetadataSource() = default;

void DSIExtProceduresMetadataSource::CloseCursor()
{
    m_procedure = nullptr;
}

bool DSIExtProceduresMetadataSource::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    return MoveToNextProcedure(m_dataEngine, "DSIExtProceduresMetadataSource", m_procedure);
}

bool DSIExtProceduresMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data,
                                                 int64_t offset, int64_t maxSize)
{
    bool isMore = false;
    // When the base class handles the tag, its isMore is the answer for this cell; otherwise
    // isMore is ignored.
    if (GetEntryMetadata(columnTag, data, offset, maxSize, isMore))
    {
        return isMore;
    }
    switch (columnTag)
    {
    case TAG_NUM_INPUT_PARAMS:
    case TAG_NUM_OUTPUT_PARAMS:
    case TAG_NUM_RESULT_SETS:
        return DSIMetadataCellValue::WriteInteger(COUNT_NOT_KNOWN, data);
    case TAG_PROCEDURE_TYPE:
        // The null test has to come before HasReturnValue, which needs a procedure. No procedure
        // gives 0, one with a return value gives 2, and one without gives 1.
        return DSIMetadataCellValue::WriteInteger(
            m_procedure.IsNull()
                ? PROCEDURE_TYPE_UNKNOWN
                : (m_procedure->HasReturnValue() ? PROCEDURE_TYPE_FUNCTION : PROCEDURE_TYPE_PROCEDURE),
            data);
    case TAG_REMARKS:
    case TAG_DATE_CREATED:
    case TAG_DATE_MODIFIED:
    case TAG_PROCEDURE_DEFINITION:
        data->SetNull(true);
        return false;
    default:
        RaiseInvalidColumnNumber(columnTag);
    }
}

} // namespace SQLEngine
} // namespace Orvel
