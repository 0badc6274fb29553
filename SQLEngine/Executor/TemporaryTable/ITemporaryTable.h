#pragma once

#include <cstdint>

#include "DSI/IResult.h"

namespace Orvel {
namespace SQLEngine {

// A result whose rows are appended by its owner and read back by position:
// the temporary storage the execution tree and the data extension share.
class ITemporaryTable : public DSI::IResult
{
public:
    ~ITemporaryTable() override = default;

    // Appends a row of NULL cells; with moveTo, cell writes then go to it.
    virtual void AppendRow(bool moveTo) = 0;
    // Writes the value (or NULL) into the current row from offset; true when
    // the value was clipped to the cell.
    virtual bool WriteData(uint16_t column, Support::SqlData* data, int64_t offset) = 0;
    // Reads the part of a long value that lies beyond the row's inline
    // prefix; true when more remains.
    virtual bool RetrieveLongData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) = 0;
    // Keeps what is needed to read a long value again: a bookmark of the
    // source row, or the whole value in a long-data cache.
    virtual void WriteLongData(uint16_t column, uint16_t sourceColumn, Support::SqlData* data, int64_t offset) = 0;
    // Whether the column only carries its values, so that a number no exact
    // record holds may be written into it (SqlData::AcceptLongNumbers) and
    // reads back whole; never for a column the table compares.
    virtual bool CarriesLongNumbers(uint16_t) { return false; }
};

} // namespace SQLEngine
} // namespace Orvel
