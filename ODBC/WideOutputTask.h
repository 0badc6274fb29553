#pragma once

#include <cstdint>
#include <vector>

#include "ODBC/AsyncApiTask.h"

namespace Orvel {
namespace ODBC {

class Statement;

// The argument records of the two wide statement functions whose text
// outputs a task keeps until the poll that collects it.
struct DescribeColArguments
{
    SQLUSMALLINT m_column;
    SQLWCHAR* m_name;
    SQLSMALLINT m_bufferLength;
    SQLSMALLINT* m_nameLength;
    SQLSMALLINT* m_dataType;
    SQLULEN* m_columnSize;
    SQLSMALLINT* m_decimalDigits;
    SQLSMALLINT* m_nullable;
};

struct ColAttributeArguments
{
    SQLUSMALLINT m_column;
    SQLUSMALLINT m_field;
    SQLPOINTER m_characterValue;
    SQLSMALLINT m_bufferLength;
    SQLSMALLINT* m_stringLength;
    SQLLEN* m_numericValue;
};

// Common part of the wide tasks with text outputs: the task's own text
// buffer, and the copy of its text into the polling call's buffer.
class WideOutputTask : public AsyncApiTask
{
public:
    // Whether the column attribute is text (so that its value is a name).
    static bool IsCharacterAttribute(SQLUSMALLINT field);

protected:
    WideOutputTask(Statement& statement, uint64_t functionId, const char* className);

    // Gives the task a text buffer of the bytes when target is a buffer of
    // some room; answers the pointer the call is to write through.
    void* RedirectText(void* target, int64_t bytes);

    // Copies textBytes (the text, a NUL unit after it) of the task's buffer
    // into target, whose room is roomBytes, never more than the task's own
    // buffer holds and never half a character; answers whether it was cut.
    bool CopyText(int64_t textBytes, void* target, int64_t roomBytes);

    // Posts 01004 and turns 0 into 1 when the polling call's buffer was
    // smaller than the first call's (the call itself reported the rest).
    SQLRETURN AfterCut(SQLRETURN result, bool isCut, int64_t pollBufferLength, int64_t taskBufferLength);

    static bool CarriesOutputs(SQLRETURN result);

    Statement& m_statement;
    std::vector<uint8_t> m_text;
};

// SQLDescribeColW run as a task.
class SQLDescribeColTask : public WideOutputTask
{
public:
    SQLDescribeColTask(Statement& statement, const DescribeColArguments& arguments);

    SQLRETURN CollectResult(uint64_t pollFunctionId, const void* pollArguments) override;
    SQLRETURN CopyResultsToCaller(const DescribeColArguments& arguments);

protected:
    SQLRETURN Call() override;

private:
    DescribeColArguments m_arguments;
    SQLWCHAR* m_name;
    SQLSMALLINT m_nameLength;
    SQLSMALLINT m_dataType;
    SQLULEN m_columnSize;
    SQLSMALLINT m_decimalDigits;
    SQLSMALLINT m_nullable;
};

// SQLColAttributeW run as a task: only a text attribute is redirected.
class SQLColAttributeTask : public WideOutputTask
{
public:
    SQLColAttributeTask(Statement& statement, const ColAttributeArguments& arguments);

    SQLRETURN CollectResult(uint64_t pollFunctionId, const void* pollArguments) override;
    SQLRETURN CopyResultsToCaller(const ColAttributeArguments& arguments);

protected:
    SQLRETURN Call() override;

private:
    ColAttributeArguments m_arguments;
    bool m_isCharacter;
    SQLPOINTER m_value;
    SQLSMALLINT m_stringLength;
    SQLLEN m_numericValue;
};

} // namespace ODBC
} // namespace Orvel
