#pragma once

// Character and binary values handed to the application in pieces: the
// piece converters (same encoding, transcoding, converting through a
// SQL-to-C converter) and the retriever that chooses and drives them.

#include <cstdint>
#include <cstring>
#include <string>
#include <sql.h>
#include <sqlext.h>

#include "ODBC/SqlDataSource.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingConverter.h"
#include "Support/EncodingType.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"

namespace Orvel {
namespace ODBC {

class DataSource;
class PieceDataRetriever;

// Length and indicator buffers are SQLLEN arrays, read and written here as
// 64-bit values.
static_assert(sizeof(SQLLEN) == sizeof(int64_t), "SQLLEN is 64 bits");
static_assert(sizeof(SQLULEN) == sizeof(uint64_t), "SQLULEN is 64 bits");

// ODBC's "total length not known" for a length buffer.
constexpr int64_t LENGTH_NO_TOTAL = -4;
// ODBC's NULL mark for an indicator buffer.
constexpr int64_t INDICATOR_NULL_DATA = -1;

// Writes a length or indicator into an application buffer, which need not be
// aligned (row-wise arrays with any stride); a null pointer is left alone.
inline void StoreApplicationLength(int64_t* at, int64_t value) noexcept
{
    if (nullptr != at)
    {
        std::memcpy(static_cast<void*>(at), &value, sizeof(value));
    }
}

// The capacity of an application buffer: a negative length holds nothing.
inline int64_t ApplicationCapacity(int64_t bufferLength) noexcept
{
    return (bufferLength < 0) ? 0 : bufferLength;
}

// The bytes the target's buffer holds: its metadata's octet length (the
// descriptor's SQL_DESC_OCTET_LENGTH, SQLGetData's buffer length), which the
// converters read too; nothing without a buffer.
inline int64_t TargetCapacity(const Support::CDataWrapper& target) noexcept
{
    return (nullptr == target.GetTargetAddress()) ? 0 : ApplicationCapacity(target.Metadata->m_octetLength);
}

// Delivers one character or binary value into an application buffer a piece
// at a time: each call writes the next piece at the target's address and
// reports the lengths; it answers whether more remains. Made by its
// PieceDataRetriever for one C type and reused from value to value after a
// restart.
class PieceConverter
{
public:
    virtual ~PieceConverter() = default;

    PieceConverter(const PieceConverter&) = delete;
    PieceConverter& operator=(const PieceConverter&) = delete;

    // Writes the next piece; true when more of the value remains after it.
    virtual bool ConvertNextPiece(int64_t* length, int64_t* indicator) = 0;

    // Starts the value again from its first byte.
    void Restart()
    {
        m_offset = 0;
        m_moreData = true;
        if (m_needsReset)
        {
            Reset();
        }
    }

    void SetTarget(Support::CDataWrapper* target) noexcept { m_target = target; }
    Support::CDataWrapper* GetTarget() const noexcept { return m_target; }
    int16_t GetCType() const noexcept { return m_cType; }

    // How a converter delivers, without its general road, a whole value the
    // source peeks at SQLGetData's first call (PieceDataRetriever::RetrieveFirst).
    enum WholeFirst
    {
        NO_WHOLE_FIRST,
        WIDE_TEXT_WHOLE_FIRST, // a TranscodingPieceConverter of UTF-8 into a wide encoding
        BYTES_WHOLE_FIRST      // a ConvertingPieceConverter
    };
    WholeFirst GetWholeFirst() const noexcept { return m_wholeFirst; }
    bool HasMoreData() const noexcept { return m_moreData; }
    // Source bytes delivered so far.
    int64_t GetOffset() const noexcept { return m_offset; }

protected:
    // needsReset: the converter keeps conversion state that a restart must clear.
    PieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType, bool needsReset,
                   bool reportTotals);

    // Clears the conversion state kept between pieces.
    virtual void Reset() {}

    // A NULL value: at the first piece the target is marked NULL and the
    // indicator receives it (without an indicator "22002"); a value that
    // turns NULL after data was delivered is "InvalidSrcData".
    void DeliverNull(int64_t* indicator);

    // The end of a whole first delivery (DeliverWholeFirst) of consumed
    // source bytes as produced target bytes: the state DeliverWholeCopy
    // leaves a restarted converter in, the target's and the length's.
    void DeliveredWholeFirst(Support::CDataWrapper* target, int64_t consumed, int64_t produced,
                             int64_t* strLenOrInd)
    {
        m_target = target;
        m_offset = consumed;
        m_moreData = false;
        target->IsNull = false;
        target->OutputLength = produced;
        StoreApplicationLength(strLenOrInd, produced);
    }

    // The source's PeekWhole, without the virtual call for a result column.
    bool PeekWhole(int64_t maxBytes, const void*& bytes, int64_t& size)
    {
        return (nullptr != m_columnSource) ? m_columnSource->PeekWhole(maxBytes, bytes, size)
                                           : m_source.PeekWhole(maxBytes, bytes, size);
    }

    PieceDataRetriever& m_owner;
    DataSource& m_source;
    // The source when it is a result column; else null.
    ResultColumnSource* const m_columnSource;
    Support::CDataWrapper* m_target;
    int16_t m_cType;
    int64_t m_offset;
    bool m_moreData;
    bool m_needsReset;
    // Bound columns and output parameters report the whole length of a cut
    // value; SQLGetData reports "no total".
    bool m_reportTotals;
    // Set by the converters that have a whole first road, for a result column.
    WholeFirst m_wholeFirst = NO_WHOLE_FIRST;
};

} // namespace ODBC
} // namespace Orvel

namespace Orvel {
namespace ODBC {

// Text already in the target's encoding, copied piece by piece. Each piece
// holds whole characters of the encoding (never half a UTF-8 sequence, a
// surrogate pair or a code unit, so a wide buffer of an odd byte length
// takes whole code units) and a terminator of one code unit.
class SameEncodingPieceConverter : public PieceConverter
{
public:
    // width: the code-unit size of the encoding (1, 2 or 4 bytes).
    SameEncodingPieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType,
                               Support::EncodingType encoding, int32_t width, bool reportTotals);

    bool ConvertNextPiece(int64_t* length, int64_t* indicator) override;

private:
    // The bytes of the value from offset on.
    int64_t RemainingLength(int64_t offset);

    Support::EncodingType m_encoding;
    int32_t m_width;
    // The bytes of the value being delivered, counted at its first cut
    // piece; -1 before.
    int64_t m_valueLength = -1;
};

} // namespace ODBC
} // namespace Orvel

namespace Orvel {
namespace ODBC {

// Text in an encoding other than the target's, transcoded piece by piece:
// the source is read in chunks. The first piece of a bound value holds whole
// characters and a terminator. SQLGetData pieces fill the buffer less its
// terminator, splitting a character where they must: converted bytes that
// did not fit wait in the carry for the next piece.
class TranscodingPieceConverter final : public PieceConverter
{
public:
    // chunkSize: source bytes read at a time; countLimit: the most source
    // bytes read to count the length of a cut value (beyond it the length
    // is reported as not known).
    TranscodingPieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType,
                              Support::EncodingType sourceEncoding, Support::EncodingType targetEncoding,
                              int64_t chunkSize, int64_t countLimit, bool reportTotals);

    bool ConvertNextPiece(int64_t* length, int64_t* indicator) override;

    // SQLGetData's first call on the value: into target, strLenOrInd its
    // length and indicator, when the column peeks it whole, not NULL, and it
    // is copied whole: what the restarted converter's ConvertNextPiece gives
    // (without a warning). False otherwise, with nothing delivered and the
    // converter to restart. For WIDE_TEXT_WHOLE_FIRST converters.
    bool DeliverWholeFirst(Support::CDataWrapper* target, int64_t* strLenOrInd)
    {
        const void* peeked = nullptr;
        int64_t peekedSize = -1;
        Support::Utf8WideTranscoder::Outcome outcome;
        if (!m_columnSource->PeekWhole(m_chunkSize, peeked, peekedSize) || (peekedSize < 0) ||
            !Support::Utf8WideTranscoder::Copy(static_cast<const char*>(peeked), peekedSize,
                                               target->GetTargetAddress(), TargetCapacity(*target),
                                               m_targetEncoding, outcome) ||
            outcome.Truncated)
        {
            return false;
        }
        Reset();
        m_converted = true;
        DeliveredWholeFirst(target, peekedSize, static_cast<int64_t>(outcome.Written), strLenOrInd);
        return true;
    }

protected:
    void Reset() override
    {
        if (!m_isConverterClear)
        {
            m_converter->ClearPending();
            m_isConverterClear = true;
        }
        m_carry.clear();
        m_converted = false;
    }

private:
    // A SQLGetData piece: whole code units up to the buffer's room.
    bool ConvertSplittingPiece(int64_t* length, int64_t* indicator);
    // The first SQLGetData piece of a UTF-8 value into UTF-16LE or UTF-32LE
    // that was not copied from a peek (isPeeked: the peek gave the value but
    // the copy could not serve it): read into the holder, a whole,
    // well-formed value that fits the target is copied straight into it (the
    // code units the converter would give). Otherwise the chunk read waits
    // in the converter as ReadChunk leaves it and the answer is false; done
    // tells whether the piece was delivered (or the value was NULL), and
    // then the result is ConvertSplittingPiece's.
    bool CopyHeldValue(bool isPeeked, int64_t* length, int64_t* indicator, bool& done);
    // The end of a first piece for a value of count source bytes copied
    // whole: all of it delivered.
    bool DeliverWholeCopy(int64_t count, const Support::Utf8WideTranscoder::Outcome& outcome, int64_t* length,
                          int64_t* indicator);
    // Converts more of the value into the carry until it holds more than
    // room bytes or the value is converted; false for a NULL value.
    bool FillCarry(int64_t room, int64_t* indicator);

    enum ChunkRead
    {
        CHUNK_READ,
        CHUNK_END, // the value has no more bytes
        CHUNK_NULL // the value is NULL, delivered as such
    };
    // Reads the next chunk at the offset into the encoding converter.
    ChunkRead ReadChunk(int64_t* indicator);
    // The length of the whole converted value from the piece of produced
    // bytes on: converts the rest into a scratch buffer. The counted bytes
    // are not delivered afterwards (only the first piece of a bound value is).
    int64_t CountRemaining(int64_t produced);
    // Flushes into the current target until nothing waits; the bytes produced.
    int64_t FlushInto(char* scratch, int64_t scratchLength);
    static int32_t CheckedCount(int32_t count);

    Support::AutoPtr<Support::EncodingConverter> m_converter;
    int32_t m_targetWidth;
    Support::EncodingType m_targetEncoding;
    // UTF-8 into UTF-16LE or UTF-32LE: a whole value is copied without the
    // converter when it can be (ConvertNextPiece, CopyHeldValue).
    bool m_isUtf8ToWide;
    // The encoding converter has not been used since it was made or cleared
    // (a widened value does not use it): a restart need not clear it.
    bool m_isConverterClear = true;
    int64_t m_chunkSize;
    int64_t m_countLimit;
    // Converted bytes not yet delivered (SQLGetData pieces).
    std::string m_carry;
    // The whole value has passed through the converter.
    bool m_converted = false;
};

} // namespace ODBC
} // namespace Orvel

namespace Orvel {
namespace ODBC {

class HandleDiagnostics;

// A value delivered in pieces through a scalar SQL-to-C converter run over
// each piece of the source: binary data into binary buffers, binary data as
// hexadecimal text, character data into binary buffers. A piece is as many
// source bytes as the target holds converted.
class ConvertingPieceConverter final : public PieceConverter
{
public:
    ConvertingPieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType,
                             HandleDiagnostics* diagnostics, bool reportTotals);

    bool ConvertNextPiece(int64_t* length, int64_t* indicator) override;

    // SQLGetData's first call on the value: into target, strLenOrInd its
    // length and indicator, when the column peeks it whole, not NULL, and
    // the converter made for the target's length copies bytes: what the
    // restarted converter's ConvertNextPiece gives. False otherwise, with
    // nothing delivered and the converter to restart. For BYTES_WHOLE_FIRST
    // converters.
    bool DeliverWholeFirst(Support::CDataWrapper* target, int64_t* strLenOrInd)
    {
        // A byte copy reads at most the target's capacity.
        const int64_t capacity = TargetCapacity(*target);
        const void* peeked = nullptr;
        int64_t peekedSize = -1;
        if (!m_copiesBytes || (capacity != m_madeForLength) ||
            !m_columnSource->PeekWhole(capacity, peeked, peekedSize) || (peekedSize < 0) ||
            (UINT32_MAX < peekedSize))
        {
            return false;
        }
        if (0 < peekedSize)
        {
            std::memcpy(target->GetTargetAddress(), peeked, static_cast<size_t>(peekedSize));
        }
        m_lastLength = peekedSize;
        DeliveredWholeFirst(target, peekedSize, peekedSize, strLenOrInd);
        return true;
    }

protected:
    void Reset() override
    {
        m_lastLength = 0;
        m_midByte = false;
    }

private:
    // A binary value as hexadecimal text (unit: bytes per digit): each piece
    // fills the buffer less its terminator, splitting a byte's pair of digits
    // where it must; a buffer with room for no digit takes nothing and
    // reports the length still to come.
    bool ConvertNextHexPiece(int64_t unit, int64_t* length, int64_t* indicator);
    // Bytes of one hexadecimal digit in the target's text: its code unit.
    int64_t HexDigitWidth() const;
    // The whole value peeked (PeekWhole) as a holder attached to its bytes.
    Support::SqlData* AttachWholeChunk(const void* bytes, int64_t size);
    // A whole value of size bytes (>= 0) that fits the target, copied as
    // the byte-copying converter would copy it.
    bool DeliverWholeCopy(const void* bytes, int64_t size, int64_t* length, int64_t* indicator);

    HandleDiagnostics* m_diagnostics;
    // Attached to the bytes of the last whole value peeked.
    Support::AutoPtr<Support::SqlData> m_wholeChunk;
    Support::AutoPtr<Support::ISqlToCConverter> m_converter;
    // Describes the whole target buffer of the current piece.
    Support::CDataWrapper m_pieceTarget;
    int64_t m_lastLength;
    // The target length the converter was made for; -1 before the first.
    int64_t m_madeForLength;
    // The converter made copies the value's bytes as they are (into a
    // binary buffer): a whole value that fits is copied without it.
    bool m_copiesBytes = false;
    // The high digit of the byte at the offset has gone out in hex text.
    bool m_midByte = false;
};

} // namespace ODBC
} // namespace Orvel

namespace Orvel {
namespace ODBC {

class HandleDiagnostics;

// The text of a value that is not character data (an exact number) read
// through SQLGetData in pieces: the value is converted once, at its first
// piece, into held text of the target's encoding; each piece is the next
// code units of it, filling the buffer less its terminator, and reports the
// bytes still to come. Its pieces join to exactly the text a whole read
// gives.
class HeldTextPieceConverter final : public PieceConverter
{
public:
    HeldTextPieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType,
                           HandleDiagnostics* diagnostics);

    bool ConvertNextPiece(int64_t* length, int64_t* indicator) override;

protected:
    void Reset() override { m_isHeld = false; }

private:
    // Converts the value into m_text (its bytes, without a terminator):
    // errors leave as diagnostics.
    void Hold(Support::SqlData& value);

    HandleDiagnostics* m_diagnostics;
    Support::AutoPtr<Support::ISqlToCConverter> m_converter;
    // Describes m_text's buffer for the converter.
    Support::CDataWrapper m_heldTarget;
    // The buffer length the converter was made for; -1 before the first.
    int64_t m_madeForLength = -1;
    std::string m_text;
    int64_t m_width;
    bool m_isHeld = false;
};

} // namespace ODBC
} // namespace Orvel

namespace Orvel {
namespace Support {
class CDataWrapper;
class SqlTypeMetadata;
} // namespace Support

namespace ODBC {

class HandleDiagnostics;

// A character or binary value (a result column or an output parameter)
// delivered in pieces into a character or binary buffer: SQLGetData calls
// take one piece each; a bound column or an output parameter takes the first
// piece and reports the whole length. The piece converter follows the
// target's C type and the value's encoding.
class PieceDataRetriever
{
public:
    // number: the column or parameter number the diagnostics name.
    // reportTotals: bound columns and output parameters.
    PieceDataRetriever(Support::AutoPtr<DataSource> source, HandleDiagnostics* diagnostics, uint16_t number,
                       bool reportTotals);

    PieceDataRetriever(const PieceDataRetriever&) = delete;
    PieceDataRetriever& operator=(const PieceDataRetriever&) = delete;

    // Nothing for a null target; otherwise the piece converter is chosen
    // for the target's C type (SQL_C_DEFAULT resolved) and takes the target.
    void SetTarget(Support::CDataWrapper* target)
    {
        if (nullptr != target)
        {
            ChoosePieceConverter(target->Metadata->m_cType);
            m_converter->SetTarget(target);
        }
    }
    // Replaces the piece converter when it serves another C type.
    void ChoosePieceConverter(int16_t cType)
    {
        // An explicit C type the converter serves: nothing to resolve.
        if ((SQL_C_DEFAULT == cType) || m_converter.IsNull() || (m_converter->GetCType() != cType))
        {
            ResolveAndChoosePieceConverter(cType);
        }
    }
    void DropPieceConverter() { m_converter.Reset(); }
    PieceConverter* GetPieceConverter() const noexcept { return m_converter.Get(); }

    // The value starts again from its first byte (next row, next set, or a
    // new SQLGetData sequence).
    void Restart()
    {
        m_source->MarkDataPresent();
        if (!m_converter.IsNull())
        {
            m_converter->Restart();
        }
    }

    // The next piece for SQLGetData: a cut piece posts "01004".
    void RetrieveNext(int64_t* length, int64_t* indicator, int64_t row)
    {
        m_row = row;
        m_isBoundPiece = false;
        if (m_converter->ConvertNextPiece(length, indicator))
        {
            PostTruncationWarning();
        }
    }
    // SQLGetData's first call on the value of row 1, into target (not
    // null), strLenOrInd its length and indicator: SetTarget, Restart and
    // RetrieveNext in one call. A whole value the column peeks for the
    // converter of the target's C type goes straight to the converter's
    // whole first road; any other takes the general road.
    void RetrieveFirst(Support::CDataWrapper* target, int64_t* strLenOrInd)
    {
        m_row = 1;
        PieceConverter* const converter = m_converter.Get();
        if ((nullptr != converter) && (converter->GetCType() == target->Metadata->m_cType))
        {
            switch (converter->GetWholeFirst())
            {
            case PieceConverter::WIDE_TEXT_WHOLE_FIRST:
                if (static_cast<TranscodingPieceConverter*>(converter)->DeliverWholeFirst(target,
                                                                                           strLenOrInd))
                {
                    return;
                }
                break;
            case PieceConverter::BYTES_WHOLE_FIRST:
                if (static_cast<ConvertingPieceConverter*>(converter)->DeliverWholeFirst(target, strLenOrInd))
                {
                    return;
                }
                break;
            default:
                break;
            }
        }
        SetTarget(target);
        Restart();
        RetrieveNext(strLenOrInd, strLenOrInd, 1);
    }
    // The first piece of a bound column or output parameter: a cut piece
    // leaves as a DataWarningOrError warning for the row.
    void RetrieveBound(int64_t* length, int64_t* indicator, int64_t row);

    // A NULL value: -1 into the indicator, or "22002" without one.
    void DeliverNullIndicator(int64_t* indicator) const;

    DataSource& GetSource() noexcept { return *m_source; }
    uint16_t GetNumber() const noexcept { return m_number; }
    bool IsBoundPiece() const noexcept { return m_isBoundPiece; }
    int64_t GetRow() const noexcept { return m_row; }

    // The C type a target of cType receives from a value of the SQL type:
    // SQL_C_DEFAULT becomes the type's default C type.
    static int16_t ResolveCType(int16_t cType, const Support::SqlTypeMetadata& metadata)
    {
        return (SQL_C_DEFAULT != cType) ? cType : DefaultCType(metadata);
    }

private:
    static int16_t DefaultCType(const Support::SqlTypeMetadata& metadata);
    void PostTruncationWarning();
    // ChoosePieceConverter's road when the C type needs resolving or the
    // converter may serve another.
    void ResolveAndChoosePieceConverter(int16_t cType);
    Support::AutoPtr<PieceConverter> MakePieceConverter(int16_t cType);

    Support::AutoPtr<DataSource> m_source;
    HandleDiagnostics* m_diagnostics;
    int64_t m_row;
    uint16_t m_number;
    // "01004", built once: a fetch of many rows may post it for every cell.
    Support::ErrorException m_truncationWarning;
    Support::AutoPtr<PieceConverter> m_converter;
    bool m_reportTotals;
    // The piece being made is a bound column's or output parameter's.
    bool m_isBoundPiece = false;
};

// The "22002" outcome of a NULL value without an indicator buffer.
void RaiseNullWithoutIndicator(int64_t row, int32_t column);

} // namespace ODBC
} // namespace Orvel
